#pragma once
// The single-instance lock and hand-over channel on Linux: files in the user's runtime folder (or
// the program's private fallback folder), taken and handed over by posix::InstanceLock. The
// listener accepts second launches on the GLib main loop and reads each without blocking, so a
// stalled one never holds up the windows. Peers of another user are refused on both sides
// (SO_PEERCRED).

#include <glib.h>

#include <memory>
#include <vector>

#include "platform/platform.hpp"
#include "platform/posix/instance_lock.hpp"

namespace hxqd::platform::gtk {

class InstanceSocket {
public:
    InstanceSocket();
    ~InstanceSocket();
    InstanceSocket(const InstanceSocket&) = delete;
    InstanceSocket& operator=(const InstanceSocket&) = delete;

    InstanceClaim claim(const single_instance::InstanceNames& names, const single_instance::SecondLaunch& thisLaunch,
                        SecondLaunchCallback onSecondLaunch);

private:
    struct Connection;

    static gboolean onConnection(gint fd, GIOCondition condition, gpointer self);
    static gboolean onReadable(gint fd, GIOCondition condition, gpointer connection);
    static gboolean onStalled(gpointer connection);
    void drop(Connection* connection);

    posix::InstanceLock lock_;
    unsigned watch_ = 0;
    SecondLaunchCallback onSecondLaunch_;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace hxqd::platform::gtk
