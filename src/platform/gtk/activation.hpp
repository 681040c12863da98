#pragma once
// Raising a window for a second launch on desktops that prevent focus stealing: the desktop's
// start-up notification id (X11) or activation token (Wayland) of that launch is what allows it.

#include <gtk/gtk.h>

#include <string_view>

namespace hxqd::platform::gtk {

// Brings the window forward with the keyboard focus. With a token: on X11 with the launch's time
// (the "_TIME<n>" part of a start-up id) so the window manager sees a request newer than the
// player's last click elsewhere; on Wayland through the activation protocol. Without one, as
// for the current event.
void presentWithActivationToken(GtkWindow* window, std::string_view token);

// Ends the desktop's start-up notification for that launch (X11; nothing to do on Wayland).
void completeStartupNotification(std::string_view token);

}  // namespace hxqd::platform::gtk
