#pragma once
// ShellContext: the build-time constants the shell runs with, built once at startup and read-only
// afterwards.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "assets/asset_table.hpp"
#include "config/shell_config.hpp"
#include "permissions/permission_set.hpp"

namespace hxqd::config {

struct WindowIcon {
    int width = 0;
    int height = 0;
    std::string_view rgba;  // width * height * 4 bytes, rows from the top
};

struct ShellContext {
    config::ShellConfig config;
    const assets::AssetTable* assets = nullptr;
    std::unique_ptr<permissions::PermissionSet> permissions;
    WindowIcon defaultWindowIcon;
};

struct ContextError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Checks the generated constants as it assembles them; throws ContextError when one is unusable.
std::unique_ptr<ShellContext> buildShellContext(const assets::AssetTable& assets, std::string_view iconRgba);

}  // namespace hxqd::config
