#include "platform/posix/launch_claim.hpp"

#include <unistd.h>

#include <glib.h>

namespace hxqd::platform::posix {

LaunchClaim claimInstance(const single_instance::InstanceNames& names, const single_instance::SecondLaunch& launch) {
    using namespace hxqd::single_instance;
    // GLib's runtime folder is $XDG_RUNTIME_DIR, or the user's cache folder when that is not set.
    auto folder =
        openInstanceFolder(g_get_user_runtime_dir(), g_get_user_cache_dir(), names, static_cast<unsigned>(getuid()));
    LaunchClaim claim;
    claim.outcome = claim.lock->claim(std::move(folder), names, encodeMessage(kHandoverTag, encodePayload(launch)));
    return claim;
}

}  // namespace hxqd::platform::posix
