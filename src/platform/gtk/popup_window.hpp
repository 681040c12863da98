#pragma once
// Pop-ups: a page's window.open becomes a webview related to its opener (so window.name and
// opener, and with it opener.postMessage, keep working), shown in a window of its own once the
// page is ready, with their page's origin in the title. When one may open and where its window goes
// are the shell's rules (shell/page_rules.hpp).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace hxqd::platform::gtk {

// Answers the opener's "create" signal with the new (not yet shown) webview, or nullptr when the
// pop-up is refused. `trustedOpener`: the opener is the front end's own page.
GtkWidget* openPopup(WebKitWebView* opener, WebKitNavigationAction* action, bool trustedOpener);

}  // namespace hxqd::platform::gtk
