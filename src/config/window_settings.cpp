/*
 * Produces window settings from two sources, a declared kind or a page's request. Both start from
 * the struct's defaults and overwrite them.
 */
#include "config/window_settings.hpp"

namespace hxqd::config {

WindowSettings windowSettingsOf(const WindowKind& kind, std::string_view productName) {
    constexpr std::string_view kProductNameMark = "{productName}";
    WindowSettings s;
    s.label = kind.label;
    s.title = kind.title;
    // Replaces the first mark alone; a title without one stays as declared.
    if (const auto at = s.title.find(kProductNameMark); at != std::string::npos)
        s.title.replace(at, kProductNameMark.size(), productName);
    s.width = kind.width;
    s.height = kind.height;
    // An empty theme leaves the optional unset, which means following the system.
    if (!kind.theme.empty()) s.theme = std::string(kind.theme);
    s.center = kind.center;
    s.resizable = kind.resizable;
    s.transparent = kind.transparent;
    s.decorations = kind.decorations;
    s.shadow = kind.shadow;
    s.alwaysOnTop = kind.alwaysOnTop;
    return s;
}

// Each test asks whether the option was given, not whether it is true: resizable given as false
// overrides the default true, while an absent one keeps it. Values are copied unchecked.
WindowSettings windowSettingsFromOptions(const std::string& label, const WindowOptions& options) {
    WindowSettings s;
    s.label = label;
    if (options.url) s.address = *options.url;
    if (options.width) s.width = *options.width;
    if (options.height) s.height = *options.height;
    if (options.theme) s.theme = *options.theme;
    if (options.title) s.title = *options.title;
    if (options.center) s.center = *options.center;
    if (options.resizable) s.resizable = *options.resizable;
    if (options.alwaysOnTop) s.alwaysOnTop = *options.alwaysOnTop;
    if (options.shadow) s.shadow = *options.shadow;
    if (options.transparent) s.transparent = *options.transparent;
    if (options.decorations) s.decorations = *options.decorations;
    return s;
}

}  // namespace hxqd::config
