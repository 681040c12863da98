#pragma once
// The services the shell registers at startup, in this order: SingleInstanceGuard, FetchService,
// ShellOpenService, OpenerService. Each has a start-up step that runs, in registration order, when
// the application starts. The link scripts that ShellOpenService and OpenerService contribute to
// every page are part of the page scripts (src/page_scripts).

#include <functional>
#include <string>
#include <vector>

#include "shell/desktop.hpp"

namespace hxqd::app {

enum class StartupStep { Continue, EndProcess };

struct Service {
    std::function<StartupStep(shell::Desktop&)> initialise;
};

Service makeSingleInstanceGuard(std::string identifier, single_instance::SecondLaunch thisLaunch,
                                shell::SecondLaunchCallback secondLaunchHandler);
Service makeFetchService();
Service makeShellOpenService();
Service makeOpenerService();

}  // namespace hxqd::app
