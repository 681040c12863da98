#pragma once
// The narrow interface through which the portable start-up code reaches the desktop: the
// single-instance claim and hand-over, windows by label and the event loop. The portable shell
// (shell::Shell) implements it with a desktop backend's delegate; nothing that uses it includes a
// toolkit header.

#include <functional>
#include <string_view>

#include "config/window_settings.hpp"
#include "single_instance/handover_message.hpp"
#include "single_instance/instance_names.hpp"

namespace hxqd::config {
struct ShellContext;
}

namespace hxqd::shell {

enum class InstanceClaim {
    Primary,      // this process holds the lock and listens for later launches
    HandedOver,   // a running instance took this launch over; end with status 0
    Independent,  // no hand-over (nobody answered in time, or no private place for the lock):
                  // run side by side
};

using SecondLaunchCallback = std::function<void(const single_instance::SecondLaunch&)>;

class Desktop {
public:
    virtual ~Desktop() = default;

    // The single-instance claim of this launch, which the process made before it loaded the
    // toolkit (platform/posix/launch_claim.hpp) for `names` and `thisLaunch`; as the instance
    // (Primary), it starts answering later launches with `onSecondLaunch`.
    virtual InstanceClaim claimSingleInstance(const single_instance::InstanceNames& names,
                                              const single_instance::SecondLaunch& thisLaunch,
                                              SecondLaunchCallback onSecondLaunch) = 0;

    // Takes the context the windows are served from and checked against.
    virtual void prepare(const config::ShellContext& context) = 0;

    // Creates a window with its webview; throws std::runtime_error when it cannot.
    virtual void createWindow(const config::WindowSettings& settings) = 0;

    // Gives a window the keyboard focus when it is visible, not minimized and not already the
    // active window; never restores or shows it. Unknown labels are ignored. A desktop that
    // prevents focus stealing needs the second launch's activation token (may be empty).
    virtual void focusWindow(std::string_view label, std::string_view activationToken) = 0;

    // Tells the desktop that the launch with this token is done (ends its busy cursor).
    virtual void completeLaunch(std::string_view /*activationToken*/) {}

    // Runs until the last window is gone.
    virtual void runEventLoop() = 0;
};

}  // namespace hxqd::shell
