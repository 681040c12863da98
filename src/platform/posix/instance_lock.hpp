#pragma once
// The single-instance lock and hand-over on POSIX systems, as files in a folder only this user can
// reach (single_instance/instance_folder.hpp):
// - the lock is a file held with flock() for the life of the instance; the system drops the lock
//   when the instance ends, however it ends, so a killed instance never leaves it taken;
// - the hand-over listener is a Unix socket that only the lock's holder binds. A socket file found
//   there by a new holder was left by an instance that is gone, and is replaced; a live instance's
//   socket is never touched, since that instance still holds the lock;
// - a launch that finds the lock taken connects to the listener and sends its hand-over message,
//   every wait bounded (single_instance/handover_policy.hpp).
// Both sides refuse a peer of another user (SO_PEERCRED).
// Socket addresses go through /proc/self/fd/<folder> when it is there: short whatever the folder's
// path, and always the folder that was checked.

#include <string>
#include <string_view>

#include "shell/desktop.hpp"
#include "platform/posix/unique_fd.hpp"
#include "single_instance/handover_policy.hpp"
#include "single_instance/instance_names.hpp"

namespace hxqd::platform::posix {

// The folder for the single-instance files, opened: `runtimeFolder` when it is private to `uid`,
// else `<cacheFolder>/<names.fallbackFolder>` (made 0700 when missing, closed again when it is
// this user's but open to others). Empty when neither will do.
struct InstanceFolder {
    UniqueFd fd;
    std::string path;
    explicit operator bool() const { return static_cast<bool>(fd); }
};
InstanceFolder openInstanceFolder(const std::string& runtimeFolder, const std::string& cacheFolder,
                                  const single_instance::InstanceNames& names, unsigned uid);

// Whether the other end of a connected Unix socket runs as `uid`.
bool peerIsUser(int socketFd, unsigned uid);

class InstanceLock {
public:
    InstanceLock() = default;
    // A primary instance removes its socket file while it still holds the lock, then lets the lock go.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock and listens (Primary), or hands `message` over to the instance that holds it
    // (HandedOver), or gives up on single-instance behaviour for this launch (Independent).
    shell::InstanceClaim claim(InstanceFolder folder, const single_instance::InstanceNames& names,
                               std::string_view message, const single_instance::HandoverBudget& budget = {});

    // The non-blocking listening socket of a primary instance; -1 when it has none (not primary,
    // or the socket could not be made: later launches then run independently).
    int listenerFd() const { return listener_.get(); }

private:
    enum class LockState { Taken, HeldElsewhere, Unusable };
    LockState tryLock(const single_instance::InstanceNames& names);
    void listen(const single_instance::InstanceNames& names);

    InstanceFolder folder_;
    UniqueFd lock_;
    UniqueFd listenerFolder_;
    std::string listenerName_;
    UniqueFd listener_;
};

}  // namespace hxqd::platform::posix
