#pragma once
// Which windowing system a window is on, where a desktop behaves differently (Wayland compositors
// place and size windows themselves and never report a window as minimised), and what a window
// can learn of the monitors: the one the player is using and its usable area.

#include <functional>

#include <gtk/gtk.h>

#include "windowing/window_fit.hpp"

namespace hxqd::platform::gtk {

// Whether the window is realised on a Wayland display.
bool isOnWayland(GtkWindow* window);
// Whether the program's display is a Wayland one (known before any window is realised).
bool displayIsWayland();
// Tells a Wayland compositor who draws a realised window's frame, after each change of the
// window's decorated state (no-op elsewhere, and on compositors that always leave it to clients).
void announceDecorations(GtkWindow* window);

// The monitor a new window opens on: the monitor of `near` when given (a window opened from
// another window goes where that one is), else the one holding the pointer (X11; a Wayland
// client cannot know), else the primary or first monitor. Null without any monitor.
GdkMonitor* monitorForNewWindow(GtkWindow* near);
// The monitor holding most of a realised window (or the nearest), null if none.
GdkMonitor* monitorOfWindow(GtkWindow* window);
// The monitor's usable area: without panels and docks (X11), or all of it (Wayland, where the
// compositor keeps its panels out of a window's way itself).
windowing::Rect workAreaOf(GdkMonitor* monitor);
// Calls `changed` whenever the desktop's usable areas change (a panel comes, goes or grows: X11's
// _NET_WORKAREA, which GDK reads afresh but announces with no signal). One watcher at a time: a
// later call replaces the earlier one, and an empty function stops the watching.
void watchWorkArea(std::function<void()> changed);

}  // namespace hxqd::platform::gtk
