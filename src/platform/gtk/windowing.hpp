#pragma once
// Which windowing system a window is on, where a desktop behaves differently (Wayland compositors
// place and size windows themselves and never report a window as minimised).

#include <gtk/gtk.h>

namespace hxqd::platform::gtk {

// Whether the window is realised on a Wayland display.
bool isOnWayland(GtkWindow* window);

}  // namespace hxqd::platform::gtk
