#pragma once
// The process from entry to exit status: registers the services, builds ShellContext on a
// start-up thread with an 8 MiB stack, then starts the application on the main thread.

#include <functional>
#include <memory>

#include "config/shell_context.hpp"
#include "platform/platform.hpp"
#include "single_instance/handover_message.hpp"

namespace hxqd::app {

using DesktopFactory = std::function<std::unique_ptr<shell::Desktop>()>;
// Throws to report that the context cannot be built.
using ContextBuilder = std::function<std::unique_ptr<config::ShellContext>()>;

// Returns the exit status: that of the application, or 101 when the context could not be built.
// Aborts when the start-up thread or the application cannot be started.
int runProcess(const DesktopFactory& makeDesktop, single_instance::SecondLaunch thisLaunch,
               const ContextBuilder& buildContext);

}  // namespace hxqd::app
