// Process entry: the program takes no options; its arguments only travel to a running instance.
// A launch first claims the single instance, before anything heavy is loaded: a second launch hands
// over and ends here; a launch that runs the instance loads the shell module and runs it.

#include <utility>

#include "config/shell_config.hpp"
#include "platform/platform.hpp"
#include "platform/posix/shell_module.hpp"
#include "single_instance/instance_names.hpp"

int main(int argc, char** argv) {
    using namespace hxqd;
    // The desktop's activation token is read before the toolkit starts and takes it away.
    single_instance::SecondLaunch thisLaunch{
        platform::currentDirectory(), {argv, argv + argc}, platform::launchActivationToken()};
    auto claim = platform::posix::claimInstance(single_instance::deriveInstanceNames(config::kIdentifier), thisLaunch);
    if (claim.outcome == shell::InstanceClaim::HandedOver) return 0;
    platform::posix::ShellLaunch launch{std::move(thisLaunch), std::move(claim)};
    return platform::posix::runShellModule(launch);
}
