#include "app/application.hpp"

namespace hxqd::app {

int Application::start(const ShellContext& context) {
    for (const auto& service : services_) {
        if (service.initialise(platform_) == StartupStep::EndProcess) return 0;
    }
    platform_.prepare(context);
    for (const auto& window : context.config.windows) {
        if (window.createAtStartup) platform_.createWindow(window);
    }
    platform_.runEventLoop();
    return 0;
}

void handleSecondLaunch(platform::Platform& platform, const single_instance::SecondLaunch& launch) {
    platform.focusWindow("login", launch.activationToken);
    platform.focusWindow("webview", launch.activationToken);
    if (!launch.activationToken.empty()) platform.completeLaunch(launch.activationToken);
}

}  // namespace hxqd::app
