#include "platform/gtk/popup_window.hpp"

#include "config/front_end_origin.hpp"
#include "platform/gtk/gtk_shell.hpp"

namespace hxqd::platform::gtk {
namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

// Pop-ups are for other sites (provider sign-in). They share their opener's content manager, so
// they are kept off the front end's origin, where the bridge scripts would be injected.
gboolean refuseFrontEndOrigin(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri == nullptr || !config::isFrontEndAddress(uri)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction*, GtkShell* shell) { return openPopup(*shell, view); }

void onReadyToShow(WebKitWebView* view, gpointer) {
    GdkRectangle geometry{0, 0, 0, 0};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), geometry.width > 0 ? geometry.width : kDefaultWidth,
                                geometry.height > 0 ? geometry.height : kDefaultHeight);
    if (geometry.width > 0 && geometry.height > 0 && (geometry.x != 0 || geometry.y != 0)) {
        gtk_window_move(GTK_WINDOW(window), geometry.x, geometry.y);
    } else {
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));  // takes the floating view
    gtk_widget_show_all(window);
}

// window.close() in the pop-up.
void onClose(WebKitWebView* view, gpointer) {
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(window)) gtk_widget_destroy(window);
}

}  // namespace

GtkWidget* openPopup(GtkShell& shell, WebKitWebView* opener) {
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener,
                                              "is-controlled-by-automation",
                                              webkit_web_view_is_controlled_by_automation(opener), nullptr));
    g_signal_connect(view, "decide-policy", G_CALLBACK(refuseFrontEndOrigin), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(onCreate), &shell);
    g_signal_connect(view, "ready-to-show", G_CALLBACK(onReadyToShow), nullptr);
    g_signal_connect(view, "close", G_CALLBACK(onClose), nullptr);
    return GTK_WIDGET(view);
}

}  // namespace hxqd::platform::gtk
