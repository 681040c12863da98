#pragma once
// The application: its registered services and the start sequence (initialise the services in
// order, create the configured windows, run the event loop).

#include <vector>

#include "app/services.hpp"
#include "config/shell_context.hpp"
#include "shell/desktop.hpp"

namespace hxqd::app {

class Application {
public:
    explicit Application(shell::Desktop& platform) : platform_(platform) {}

    void registerService(Service service) { services_.push_back(std::move(service)); }

    // Returns the process's exit status.
    int start(const config::ShellContext& context);

private:
    shell::Desktop& platform_;
    std::vector<Service> services_;
};

// SecondLaunchHandler: brings the launcher, then the game window, forward; ignores the arguments.
void handleSecondLaunch(shell::Desktop& platform, const single_instance::SecondLaunch& launch);

}  // namespace hxqd::app
