/*
 * Answers from the runtime type of the window's GDK surface, where GDK has Wayland support.
 */
#include "platform/gtk/windowing.hpp"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace hxqd::platform::gtk {

bool isOnWayland(GtkWindow* window) {
#ifdef GDK_WINDOWING_WAYLAND
    // Null until the window is realised, so earlier calls return false even on Wayland.
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    return surface != nullptr && GDK_IS_WAYLAND_WINDOW(surface);
#else
    (void)window;
    return false;
#endif
}

}  // namespace hxqd::platform::gtk
