/*
 * Assembles the shell's configuration from compile-time constants, with the launcher as its one
 * declared window.
 */
#include "config/shell_config.hpp"

#include "config/settings.hpp"

namespace hxqd::config {

WindowSettings launcherWindowSettings() {
    WindowSettings w = windowSettingsOf(kLauncherKind, settings::kProductName);
    // Replaces the default address; having no scheme, it counts as relative to the page origin.
    w.address = "index.html?" + std::string(kLaunchQuery);
    return w;
}

ShellConfig makeShellConfig() {
    ShellConfig c;
    c.productName = std::string(settings::kProductName);
    c.mainBinaryName = "hxqd";
    c.version = std::string(kVersion);
    c.identifier = std::string(kIdentifier);
    c.windows = {launcherWindowSettings()};
    return c;
}

}  // namespace hxqd::config
