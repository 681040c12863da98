#include "platform/gtk/remote_page_limits.hpp"

namespace hxqd::platform::gtk {
namespace {

// Handled, so WebKit never runs its print dialog; the page's print() returns at once.
gboolean refusePrint(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }

// The load goes on as one without credentials would end: nothing is asked, sent or stored.
gboolean refuseAuthentication(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
    webkit_authentication_request_cancel(request);
    return TRUE;
}

// Handled, so the window stays as it is. WebKit would still show the element fullscreen inside the
// view, with the page believing it is: the view's settings keep the page from asking at all.
gboolean refuseFullscreen(WebKitWebView*, gpointer) { return TRUE; }

}  // namespace

void limitRemotePages(WebKitWebView* view, FullscreenRule fullscreen) {
    g_signal_connect(view, "print", G_CALLBACK(refusePrint), nullptr);
    g_signal_connect(view, "authenticate", G_CALLBACK(refuseAuthentication), nullptr);
    if (fullscreen == FullscreenRule::Allowed) return;
    // The page's requestFullscreen() fails and document.fullscreenElement stays null. Each view has
    // settings of its own (a pop-up's are not its opener's), so the game page keeps its fullscreen.
    webkit_settings_set_enable_fullscreen(webkit_web_view_get_settings(view), FALSE);
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(refuseFullscreen), nullptr);
}

}  // namespace hxqd::platform::gtk
