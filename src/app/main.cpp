// Process entry: registers the services, builds ShellContext on a start-up thread with an 8 MiB
// stack, then starts the application on the main thread.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/application.hpp"
#include "app/embedded_resources.hpp"
#include "app/shell_context.hpp"
#include "config/shell_config.hpp"
#include "platform/platform.hpp"

namespace {
constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
constexpr int kContextFailureStatus = 101;
}  // namespace

int main(int argc, char** argv) {
    using namespace hxqd;

    single_instance::SecondLaunch thisLaunch{platform::currentDirectory(), {argv, argv + argc},
                                             platform::launchActivationToken()};
    auto platform = platform::makePlatform();

    app::Application application(*platform);
    auto* platformRef = platform.get();
    application.registerService(app::makeSingleInstanceGuard(
        std::string(config::kIdentifier), std::move(thisLaunch),
        [platformRef](const single_instance::SecondLaunch& launch) { app::handleSecondLaunch(*platformRef, launch); }));
    application.registerService(app::makeFetchService());
    application.registerService(app::makeShellOpenService());
    application.registerService(app::makeOpenerService());

    std::unique_ptr<app::ShellContext> context;
    std::string contextError;
    const bool threadRan = platform::runOnThreadWithStack(kContextThreadStack, [&] {
        try {
            context = app::buildShellContext(embedded::frontEndAssets(), embedded::windowIconRgba());
        } catch (const std::exception& e) {
            contextError = e.what();
        }
    });
    if (!threadRan) {
        std::fputs("hxqd: unable to create thread with 8MiB stack\n", stderr);
        std::abort();
    }
    if (!context) {
        std::fprintf(stderr, "hxqd: the generated context failed during creation: %s\n", contextError.c_str());
        return kContextFailureStatus;
    }

    try {
        return application.start(*context);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hxqd: cannot start the application: %s\n", e.what());
        std::abort();
    }
}
