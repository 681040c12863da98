#pragma once
// The single-instance lock and hand-over channel on Linux: two abstract Unix sockets named for
// the user. The lock is bound for the life of the process; the listener accepts second launches
// on the GLib main loop. Peers of another user are refused on both sides (SO_PEERCRED).

#include <glib.h>

#include "platform/platform.hpp"

namespace hxqd::platform::gtk {

class InstanceSocket {
public:
    InstanceSocket() = default;
    ~InstanceSocket();
    InstanceSocket(const InstanceSocket&) = delete;
    InstanceSocket& operator=(const InstanceSocket&) = delete;

    InstanceClaim claim(const single_instance::InstanceNames& names, const single_instance::SecondLaunch& thisLaunch,
                        SecondLaunchCallback onSecondLaunch);

private:
    static gboolean onConnection(gint fd, GIOCondition condition, gpointer self);
    void serve(int client);

    int lockFd_ = -1;
    int listenFd_ = -1;
    unsigned watch_ = 0;
    SecondLaunchCallback onSecondLaunch_;
};

}  // namespace hxqd::platform::gtk
