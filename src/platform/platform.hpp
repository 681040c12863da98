#pragma once
// The narrow interface through which the portable startup code reaches the desktop: the
// single-instance lock and hand-over, windows by label and the event loop. The portable shell
// (src/shell) implements it with a desktop backend's delegate (src/platform/gtk); nothing above
// this line includes a toolkit header.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/window_settings.hpp"
#include "single_instance/handover_message.hpp"
#include "single_instance/instance_names.hpp"

namespace hxqd::config {
struct ShellContext;
}

namespace hxqd::platform {

namespace posix {
struct LaunchClaim;
}

enum class InstanceClaim {
    Primary,      // this process holds the lock and listens for later launches
    HandedOver,   // a running instance took this launch over; end with status 0
    Independent,  // no hand-over (nobody answered in time, or no private place for the lock):
                  // run side by side
};

using SecondLaunchCallback = std::function<void(const single_instance::SecondLaunch&)>;

class Platform {
public:
    virtual ~Platform() = default;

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

// The backend's platform with the launch's single-instance claim; initialises the toolkit. The
// command line is not given to the toolkit: the program takes no options.
std::unique_ptr<Platform> makePlatform(posix::LaunchClaim claim);

// Runs `work` on a new thread with the given stack size and waits for it. False when the thread
// cannot be created.
bool runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& work);

// The process's working directory, as text.
std::string currentDirectory();

// The start-up notification id (X11) or activation token (Wayland) the desktop started this
// process with, or empty. Read before the toolkit starts, which takes it from the environment.
std::string launchActivationToken();

}  // namespace hxqd::platform
