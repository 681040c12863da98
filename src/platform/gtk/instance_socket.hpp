#pragma once
// The single-instance lock and hand-over channel on Linux: files in the user's runtime folder (or
// the program's private fallback folder), taken or handed over by the launch before the toolkit
// was loaded (posix::claimInstance) and kept here for the life of the instance. The listener
// accepts second launches on the GLib main loop and reads each without blocking, so a stalled one
// never holds up the windows. Peers of another user are refused on both sides
// (SO_PEERCRED).

#include <glib.h>

#include <memory>
#include <vector>

#include "shell/desktop.hpp"
#include "platform/posix/launch_claim.hpp"

namespace hxqd::platform::gtk {

class InstanceSocket {
public:
    explicit InstanceSocket(posix::LaunchClaim claim);
    ~InstanceSocket();
    InstanceSocket(const InstanceSocket&) = delete;
    InstanceSocket& operator=(const InstanceSocket&) = delete;

    // The launch's claim; as the instance, starts accepting later launches on the event loop.
    shell::InstanceClaim listen(shell::SecondLaunchCallback onSecondLaunch);

private:
    struct Connection;

    static gboolean onConnection(gint fd, GIOCondition condition, gpointer self);
    static gboolean onReadable(gint fd, GIOCondition condition, gpointer connection);
    static gboolean onStalled(gpointer connection);
    void drop(Connection* connection);

    posix::LaunchClaim claim_;
    unsigned watch_ = 0;
    shell::SecondLaunchCallback onSecondLaunch_;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace hxqd::platform::gtk
