#include "platform/posix/file_mask.hpp"

#include <sys/stat.h>

#include <atomic>

namespace hxqd::platform {
namespace {

// -1 until the mask was narrowed; read in forked children, so lock-free.
std::atomic<int> playerMask{-1};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void restrictNewFilesToUser() {
    const mode_t previous = umask(077);
    int expected = -1;
    playerMask.compare_exchange_strong(expected, static_cast<int>(previous));
}

void restorePlayerFileMask() {
    const int mask = playerMask.load();
    if (mask >= 0) umask(static_cast<mode_t>(mask));
}

}  // namespace hxqd::platform
