#pragma once
// ShellConfig: the values the shell is built with. Everything here is a build-time constant.

#include <string>
#include <string_view>
#include <vector>

#include "config/identity.hpp"
#include "config/window_kinds.hpp"
#include "config/window_settings.hpp"

namespace hxqd::config {

inline constexpr std::string_view kLaunchQuery =
    "ad_platform=wb&gameid=r58kqa2nvw3pe0zt9h00&referfrom=lcsingle_exe&account_id=Q7K&type=微端";

struct ShellConfig {
    std::string productName;
    std::string mainBinaryName;
    std::string version;
    std::string identifier;
    std::vector<WindowSettings> windows;
};

ShellConfig makeShellConfig();

// The launcher window (kLauncherLabel).
WindowSettings launcherWindowSettings();

}  // namespace hxqd::config
