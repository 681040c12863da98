/*
 * Builds the desktop, registers the services, builds the context on its own thread and starts the
 * application on the calling one. The context is complete before any service's step runs, because
 * the steps run only inside start.
 */
#include "app/process.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/application.hpp"
#include "app/services.hpp"
#include "config/shell_config.hpp"

namespace hxqd::app {
namespace {
constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
constexpr int kContextFailureStatus = 101;
}  // namespace

int runProcess(const DesktopFactory& makeDesktop, single_instance::SecondLaunch thisLaunch,
               const ContextBuilder& buildContext) {
    // Declared before the platform, so it is destroyed after it: the platform's windows, web
    // context and bridge dispatcher point into the context until the platform has gone.
    std::unique_ptr<config::ShellContext> context;
    auto platform = makeDesktop();

    Application application(*platform);
    // The handler holds a plain pointer; the platform is declared before the application and so
    // outlives it.
    auto* platformRef = platform.get();
    application.registerService(makeSingleInstanceGuard(
        std::string(config::kIdentifier), std::move(thisLaunch),
        [platformRef](const single_instance::SecondLaunch& launch) { handleSecondLaunch(*platformRef, launch); }));
    application.registerService(makeFetchService());
    application.registerService(makeShellOpenService());
    application.registerService(makeOpenerService());

    std::string contextError;
    const bool threadRan = platform::runOnThreadWithStack(kContextThreadStack, [&] {
        try {
            // An exception cannot pass from this thread to the caller, so its text travels in
            // contextError. Both variables are read straight after the call, which must therefore
            // return only once the lambda is done.
            context = buildContext();
        } catch (const std::exception& e) {
            contextError = e.what();
        }
    });
    if (!threadRan) {
        std::fputs("hxqd: unable to create thread with 8MiB stack\n", stderr);
        std::abort();
    }
    // This also catches a builder that returns null without throwing; the message then ends empty.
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

}  // namespace hxqd::app
