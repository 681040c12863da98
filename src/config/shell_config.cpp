#include "config/shell_config.hpp"

#include "config/settings.hpp"

namespace hxqd::config {

WindowSettings launcherWindowSettings() {
    WindowSettings w;
    w.label = std::string(kLauncherLabel);
    w.address = "index.html?" + std::string(kLaunchQuery);
    w.title = std::string(settings::kProductName);
    w.width = 900;
    w.height = 700;
    w.center = true;
    w.resizable = false;
    w.transparent = true;
    w.decorations = false;
    w.shadow = false;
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
