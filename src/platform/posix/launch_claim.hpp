#pragma once
// The single-instance claim every launch makes first, before the toolkit is loaded: a second
// launch hands over and ends having loaded only the C++ runtime and GLib, and a first launch keeps
// the lock and its listener for the backend, which answers later launches from its event loop.

#include <memory>

#include "shell/desktop.hpp"
#include "platform/posix/instance_lock.hpp"

namespace hxqd::platform::posix {

struct LaunchClaim {
    shell::InstanceClaim outcome = shell::InstanceClaim::Independent;
    // Holds the lock and the listening socket while this launch is the instance (Primary).
    std::unique_ptr<InstanceLock> lock = std::make_unique<InstanceLock>();
};

// Takes the lock in the user's runtime folder (or the private fallback folder), or hands `launch`
// over to the instance that holds it.
LaunchClaim claimInstance(const single_instance::InstanceNames& names, const single_instance::SecondLaunch& launch);

}  // namespace hxqd::platform::posix
