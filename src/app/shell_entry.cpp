// The shell module's entry (src/platform/posix/shell_module.hpp): runs the instance that the
// program's launch claimed, with the GTK/WebKitGTK backend and the embedded front end.

#include "app/embedded_resources.hpp"
#include "app/process.hpp"
#include "platform/posix/shell_module.hpp"

extern "C" __attribute__((visibility("default"))) int hxqd_shell_main(hxqd::platform::posix::ShellLaunch* launch) {
    using namespace hxqd;
    return app::runProcess(
        [launch] { return platform::makeDesktop(std::move(launch->claim)); }, std::move(launch->thisLaunch),
        [] { return config::buildShellContext(embedded::frontEndAssets(), embedded::windowIconRgba()); });
}
