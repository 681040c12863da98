#pragma once
// What a page may ask a new window or child webview to be (the bridge decodes it from the page's
// request); anything not given takes the shell's default (config/window_settings.hpp).

#include <optional>
#include <string>

#include "windowing/geometry.hpp"

namespace hxqd::config {

using windowing::Size;

// Settings of a window created at run time; anything not given takes the shell's default.
struct WindowOptions {
    std::optional<std::string> url;  // relative to the front-end origin, or absolute
    std::optional<int> width, height;
    std::optional<std::string> theme;  // "dark" or "light"
    std::optional<std::string> title;
    std::optional<bool> center, resizable, alwaysOnTop, shadow, transparent, decorations;
};

struct ChildWebviewOptions {
    std::string url;
    double x = 0, y = 0, width = 0, height = 0;  // logical pixels, relative to the window
    bool devtools = false;
};

}  // namespace hxqd::config
