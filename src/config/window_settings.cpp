#include "config/window_settings.hpp"

namespace hxqd::config {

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
