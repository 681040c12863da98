#pragma once
// The settings of one window. The defaults are what a window created at run time gets for every
// option its creator leaves out.

#include <optional>
#include <string>

#include "config/window_kinds.hpp"
#include "config/window_options.hpp"

namespace hxqd::config {

inline constexpr std::string_view kPlaceholderTitle = "hxqd";

struct WindowSettings {
    std::string label;
    std::string address = "index.html";  // relative to the page origin, or absolute
    std::string title{kPlaceholderTitle};
    int width = 800;  // logical pixels
    int height = 600;
    bool center = false;
    bool resizable = true;
    bool transparent = false;
    bool decorations = true;
    bool shadow = true;
    bool alwaysOnTop = false;
    std::optional<std::string> theme;  // "dark" or "light"; none follows the system
};

// Settings of a window of a declared kind; `productName` stands in its title where the
// declaration says so.
WindowSettings windowSettingsOf(const WindowKind& kind, std::string_view productName);

// Settings of a window a page asks for; options it leaves out take the defaults above.
WindowSettings windowSettingsFromOptions(const std::string& label, const WindowOptions& options);

}  // namespace hxqd::config
