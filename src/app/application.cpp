/*
 * Runs each service's start-up step, then the windows and the event loop, and passes a second
 * launch on to the windows.
 */
#include "app/application.hpp"

#include "config/window_kinds.hpp"

namespace hxqd::app {

int Application::start(const config::ShellContext& context) {
    for (const auto& service : services_) {
        // Ending here comes before prepare, so no window is created and the status is 0.
        if (service.initialise(platform_) == StartupStep::EndProcess) return 0;
    }
    platform_.prepare(context);
    for (const auto& window : context.config.windows) platform_.createWindow(window);
    platform_.runEventLoop();
    return 0;
}

void handleSecondLaunch(shell::Desktop& platform, const single_instance::SecondLaunch& launch) {
    for (const auto& kind : config::kWindowKinds) {
        if (kind.focusedOnSecondLaunch) platform.focusWindow(kind.label, launch.activationToken);
    }
    // Without a token the windows are still focused.
    if (!launch.activationToken.empty()) platform.completeLaunch(launch.activationToken);
}

}  // namespace hxqd::app
