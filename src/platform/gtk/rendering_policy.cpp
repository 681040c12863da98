/*
 * Picks WebKit's hardware acceleration policy for a webview's settings object.
 */
#include "platform/gtk/rendering_policy.hpp"

namespace hxqd::platform::gtk {

void applyRenderingPolicy(WebKitSettings* settings, PageKind kind) {
    switch (kind) {
        case PageKind::WindowMain:
            webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
            break;
        // Writes nothing, so a policy set earlier on these settings stays.
        case PageKind::Child:
            break;  // the game page: WebKit's default, GL included
    }
}

void applyTransparentPageRendering(WebKitSettings* settings) {
    // Has to come after applyRenderingPolicy, whose WindowMain case would overwrite this with
    // NEVER.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
}

}  // namespace hxqd::platform::gtk
