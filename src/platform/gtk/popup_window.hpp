#pragma once
// Pop-ups: a page's window.open becomes a webview related to its opener (so window.name and
// opener, and with it opener.postMessage, keep working), shown in a window of its own with the
// requested geometry once the page is ready.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace hxqd::platform::gtk {

class GtkShell;

// Answers the opener's "create" signal with the new (not yet shown) webview.
GtkWidget* openPopup(GtkShell& shell, WebKitWebView* opener);

}  // namespace hxqd::platform::gtk
