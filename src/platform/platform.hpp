#pragma once
// What a backend gives the start-up code besides its desktop (shell/desktop.hpp): making it, and
// the process-level helpers the start-up code needs before any window.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/desktop.hpp"

namespace hxqd::platform {

namespace posix {
struct LaunchClaim;
}

// The backend's desktop with the launch's single-instance claim; initialises the toolkit. The
// command line is not given to the toolkit: the program takes no options.
std::unique_ptr<shell::Desktop> makeDesktop(posix::LaunchClaim claim);

// Runs `work` on a new thread with the given stack size and waits for it. False when the thread
// cannot be created.
bool runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& work);

// The process's working directory, as text.
std::string currentDirectory();

// The start-up notification id (X11) or activation token (Wayland) the desktop started this
// process with, or empty. Read before the toolkit starts, which takes it from the environment.
std::string launchActivationToken();

}  // namespace hxqd::platform
