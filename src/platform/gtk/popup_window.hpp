#pragma once
// Pop-ups: a page's window.open becomes a webview related to its opener (so window.name and
// opener, and with it opener.postMessage, keep working), shown in a window of its own once the
// page is ready. Pop-ups are for other sites (provider sign-in, a game's own links): they open only
// on the player's gesture, one per gesture (the front end's own page excepted), never more than a
// few at once, inside the screen's work area, with their page's origin in the title; they never
// go to an address with user information.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace hxqd::platform::gtk {

// At most this many pop-ups are open at once; later window.open calls get no window.
inline constexpr int kMaxOpenPopups = 4;

// Answers the opener's "create" signal with the new (not yet shown) webview, or nullptr when the
// pop-up is refused. `trustedOpener`: the opener is the front end's own page.
GtkWidget* openPopup(WebKitWebView* opener, WebKitNavigationAction* action, bool trustedOpener);

// Places a requested pop-up geometry inside the work area: larger than the area shrinks to it,
// then the window moves so that all of it lies inside. Sizes of 0 mean "not given".
GdkRectangle clampToWorkArea(GdkRectangle requested, GdkRectangle workArea, int defaultWidth, int defaultHeight);

}  // namespace hxqd::platform::gtk
