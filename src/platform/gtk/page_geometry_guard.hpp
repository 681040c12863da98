#pragma once
// Pages never move or resize the window they are shown in: windows move only by the player (the
// window manager, drag regions) and by the shell's own operations. WebKit hands a page's
// moveTo/moveBy/resizeTo/resizeBy to the shell as its view's window properties, which the shell
// never applies; but a view driven by automation has WebKit move and resize the top-level window
// itself, waiting for the window manager's answer in a nested main loop. A new place or size that
// reaches the window while such a loop runs is the page's, and is put back.

#include <gtk/gtk.h>

namespace hxqd::platform::gtk {

// Keeps `window` where the player and the shell put it; lives as long as the window.
void keepPagesFromMovingWindow(GtkWindow* window);

}  // namespace hxqd::platform::gtk
