// Process entry: the program takes no options; its arguments only travel to a running instance.

#include "app/embedded_resources.hpp"
#include "app/process.hpp"
#include "platform/platform.hpp"

int main(int argc, char** argv) {
    using namespace hxqd;
    // The desktop's activation token is read before the toolkit starts and takes it away.
    return app::runProcess(platform::makePlatform,
                           {platform::currentDirectory(), {argv, argv + argc}, platform::launchActivationToken()}, [] {
        return app::buildShellContext(embedded::frontEndAssets(), embedded::windowIconRgba());
    });
}
