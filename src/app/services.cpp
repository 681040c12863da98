#include "app/services.hpp"

namespace hxqd::app {

Service makeSingleInstanceGuard(std::string identifier, single_instance::SecondLaunch thisLaunch,
                                shell::SecondLaunchCallback secondLaunchHandler) {
    return {[identifier = std::move(identifier), thisLaunch = std::move(thisLaunch),
             handler = std::move(secondLaunchHandler)](shell::Desktop& platform) {
        const auto names = single_instance::deriveInstanceNames(identifier);
        const auto claim = platform.claimSingleInstance(names, thisLaunch, handler);
        return claim == shell::InstanceClaim::HandedOver ? StartupStep::EndProcess : StartupStep::Continue;
    }};
}

// The permission set grants the fetch operations, but no page of this system uses them and the
// dispatcher answers them as not found: the service has no start-up work and no page script.
Service makeFetchService() {
    return {[](shell::Desktop&) { return StartupStep::Continue; }};
}

Service makeShellOpenService() {
    return {[](shell::Desktop&) { return StartupStep::Continue; }};
}

// Link opening on click is on: the opener link script is among the scripts of every front-end page.
Service makeOpenerService() {
    return {[](shell::Desktop&) { return StartupStep::Continue; }};
}

}  // namespace hxqd::app
