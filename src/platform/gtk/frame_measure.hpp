#pragma once
// How big the frame round a window's content is. GTK has no call for it: on X11 the window
// manager draws the frame outside the window, and GDK reports only the outer rectangle once the
// window is mapped; on Wayland GTK draws the title bar and the shadow inside the window's own
// surface, and a window not yet laid out has no allocation to tell. Until a window is measured,
// the last frame measured on the display stands in (the window manager draws every window of the
// program alike), and before any, a usual title bar.

#include <optional>

#include <gtk/gtk.h>

#include "windowing/window_fit.hpp"

namespace hxqd::platform::gtk {

// The frame round `content`, the window's one child; none for an undecorated window. Nothing when
// the window manager reports a frame that cannot be (a window being reframed): the caller keeps
// the frame it used last.
std::optional<windowing::FrameExtents> measureFrame(GtkWindow* window, GtkWidget* content);

}  // namespace hxqd::platform::gtk
