#include "platform/gtk/display.hpp"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace hxqd::platform::gtk {

bool isOnWayland(GtkWindow* window) {
#ifdef GDK_WINDOWING_WAYLAND
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    return surface != nullptr && GDK_IS_WAYLAND_WINDOW(surface);
#else
    (void)window;
    return false;
#endif
}

bool displayIsWayland() {
#ifdef GDK_WINDOWING_WAYLAND
    GdkDisplay* display = gdk_display_get_default();
    return display != nullptr && GDK_IS_WAYLAND_DISPLAY(display);
#else
    return false;
#endif
}

void announceDecorations(GtkWindow* window) {
#ifdef GDK_WINDOWING_WAYLAND
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    if (surface == nullptr || !GDK_IS_WAYLAND_WINDOW(surface)) return;
    // GTK 3 asks a compositor that offers to draw frames (KDE's server-decoration protocol: KWin,
    // sway) to frame every window without a title bar of GTK's own, frameless ones included. A
    // frameless window draws its own artwork and must stay frameless. GTK settles on drawing a
    // title bar when it realises the window (the "csd" style class): a window decorated only
    // later has none of GTK's and gets the compositor's, to be moved and closed with.
    const bool gtkDrawsFrame =
        gtk_style_context_has_class(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_CLASS_CSD);
    if (!gtk_window_get_decorated(window) || gtkDrawsFrame) {
        gdk_wayland_window_announce_csd(surface);
    } else {
        gdk_wayland_window_announce_ssd(surface);
    }
#else
    (void)window;
#endif
}

GdkMonitor* monitorOfWindow(GtkWindow* window) {
    GdkWindow* surface = window != nullptr ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
    if (surface == nullptr) return nullptr;
    return gdk_display_get_monitor_at_window(gdk_window_get_display(surface), surface);
}

GdkMonitor* monitorForNewWindow(GtkWindow* near) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return nullptr;
    if (GdkMonitor* monitor = monitorOfWindow(near)) return monitor;
    if (!displayIsWayland()) {
        GdkSeat* seat = gdk_display_get_default_seat(display);
        GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
        if (pointer != nullptr) {
            int x = 0, y = 0;
            gdk_device_get_position(pointer, nullptr, &x, &y);
            if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y)) return monitor;
        }
    }
    if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) return primary;
    return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

windowing::Rect workAreaOf(GdkMonitor* monitor) {
    GdkRectangle area{0, 0, 0, 0};
    gdk_monitor_get_workarea(monitor, &area);
    return {area.x, area.y, area.width, area.height};
}

void watchWorkArea(std::function<void()> changed) {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
    static std::function<void()> notify;
    static Atom workArea = None;
    notify = std::move(changed);
    if (workArea != None) return;  // the root window's filter is in place
    workArea = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WORKAREA");
    GdkWindow* root = gdk_get_default_root_window();
    gdk_window_set_events(root, GdkEventMask(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(
        root,
        [](GdkXEvent* xevent, GdkEvent*, gpointer) {
            const auto* event = static_cast<XEvent*>(xevent);
            if (event->type == PropertyNotify && event->xproperty.atom == workArea && notify) notify();
            return GDK_FILTER_CONTINUE;
        },
        nullptr);
#else
    (void)changed;
#endif
}

}  // namespace hxqd::platform::gtk
