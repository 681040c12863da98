/*
 * Raises a window with the token of the launch that asked for it, choosing the route by the
 * window's GDK backend at run time. Wayland gets the token itself, X11 gets the time read out of
 * it, and the remaining cases use the current event's time.
 */
#include "platform/gtk/activation.hpp"

#include <charconv>
#include <string>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace hxqd::platform::gtk {
namespace {

// The X server time a start-up id carries after "_TIME", or GDK_CURRENT_TIME.
guint32 launchTime(std::string_view token) {
    // For "app_TIME4521" the digits are "4521"; searching from the end passes over an earlier
    // "_TIME" in the id.
    const auto at = token.rfind("_TIME");
    if (at == std::string_view::npos) return GDK_CURRENT_TIME;
    const std::string_view digits = token.substr(at + 5);
    guint32 time = GDK_CURRENT_TIME;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
    // Trailing characters or a number beyond 32 bits count as no time at all.
    return error == std::errc() && end == digits.data() + digits.size() ? time : GDK_CURRENT_TIME;
}

}  // namespace

void presentWithActivationToken(GtkWindow* window, std::string_view token) {
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
    if (token.empty() || gdkWindow == nullptr) {
        gtk_window_present_with_time(window, gtk_get_current_event_time());
        return;
    }
    const std::string id(token);
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_WINDOW(gdkWindow)) {
        // GDK hands the display's pending token to the compositor on the next focus request.
        gdk_wayland_display_set_startup_notification_id(gdk_window_get_display(gdkWindow), id.c_str());
        gtk_window_present(window);
        return;
    }
#endif
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_WINDOW(gdkWindow)) {
        const guint32 time = launchTime(token);
        // An id without a usable time, "_TIME0" included since GDK_CURRENT_TIME is 0, falls
        // through to the last call.
        if (time != GDK_CURRENT_TIME) {
            gdk_x11_window_set_user_time(gdkWindow, time);
            gtk_window_present_with_time(window, time);
            return;
        }
    }
#endif
    gtk_window_present_with_time(window, gtk_get_current_event_time());
}

void completeStartupNotification(std::string_view token) {
    if (token.empty()) return;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) gdk_notify_startup_complete_with_id(std::string(token).c_str());
#endif
}

}  // namespace hxqd::platform::gtk
