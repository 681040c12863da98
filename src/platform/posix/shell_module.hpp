#pragma once
// The shell proper (toolkit, web context, windows and the embedded front end) is a module installed
// with the program and loaded only by a launch that runs an instance, so a second launch never
// loads GTK or WebKitGTK. The program finds the module from its own path, never through a search
// path: in the build folder beside the executable, installed in <libdir>/hxqd.

#include "platform/posix/launch_claim.hpp"
#include "single_instance/handover_message.hpp"

namespace hxqd::platform::posix {

// What the program hands to the module.
struct ShellLaunch {
    single_instance::SecondLaunch thisLaunch;
    LaunchClaim claim;
};

// The module's one exported function: runs the instance and returns the process's exit status.
inline constexpr char kShellEntry[] = "hxqd_shell_main";
using ShellEntry = int (*)(ShellLaunch* launch);

// The exit status when the module cannot be found or loaded (the reason goes to stderr).
inline constexpr int kShellMissingStatus = 127;

// Loads the module and runs its entry.
int runShellModule(ShellLaunch& launch);

}  // namespace hxqd::platform::posix
