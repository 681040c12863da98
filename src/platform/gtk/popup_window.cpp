#include "platform/gtk/popup_window.hpp"

#include "config/address_title.hpp"
#include "config/front_end_origin.hpp"
#include "shell/navigation_policy.hpp"
#include "platform/gtk/download_guard.hpp"
#include "platform/gtk/game_threads.hpp"
#include "platform/gtk/page_geometry_guard.hpp"
#include "platform/gtk/remote_page_limits.hpp"
#include "platform/gtk/display.hpp"
#include "shell/page_rules.hpp"

namespace hxqd::platform::gtk {
namespace {

int openPopups = 0;

constexpr char kGestureSpentKey[] = "hxqd-gesture-spent";
// An isolated world of the opener's page, which the page cannot see, for the shell's one script.
constexpr char kGestureWorld[] = "hxqd-pop-up-gesture";

// WebKit lets every window.open of a click's handler count as the click's: the first pop-up spends
// the gesture until the handler has returned. A script sent to the opener's page now runs only
// after it (the page runs one task at a time), so its answer frees the opener's next gesture.
bool gestureSpent(WebKitWebView* opener) { return g_object_get_data(G_OBJECT(opener), kGestureSpentKey) != nullptr; }

void spendGesture(WebKitWebView* opener) {
    g_object_set_data(G_OBJECT(opener), kGestureSpentKey, GINT_TO_POINTER(1));
    webkit_web_view_evaluate_javascript(
        opener, "0", -1, kGestureWorld, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            g_autoptr(JSCValue) value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            g_object_set_data(source, kGestureSpentKey, nullptr);
        },
        nullptr);
}

// Where a pop-up may not go: the front end's origin, and addresses with user information, which
// only ever serve to make an address read like another site's.
bool refusedInPopup(const char* uri) {
    return uri != nullptr && (!shell::remoteViewMayShow(uri) || config::hasUserInfo(uri));
}

// A pop-up view is made with g_object_new, so it gets a content manager of its own (only
// webkit_web_view_new_with_related_view would share the opener's): the bridge is never in it. It
// is kept off the front end's origin all the same, and it saves no files.
gboolean decidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        // A pop-up of a threaded game page shares its web context, whose processes all have shared
        // memory: only pages that are cross-origin isolated themselves are shown there.
        const bool mayShow = !webkit_response_policy_decision_is_main_frame_main_resource(response) ||
                             !runsGameThreads(view) ||
                             responseAsksForIsolation(webkit_response_policy_decision_get_response(response));
        if (mayShow && !isDownloadResponse(response)) return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!refusedInPopup(uri)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
    return openPopup(view, action, false);
}

windowing::Rect workAreaFor(GtkWidget* opener) {
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* window = opener ? gtk_widget_get_window(gtk_widget_get_toplevel(opener)) : nullptr;
    GdkMonitor* monitor = window ? gdk_display_get_monitor_at_window(display, window) : nullptr;
    if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return {0, 0, shell::kDefaultPopupSize.width, shell::kDefaultPopupSize.height};
    return workAreaOf(monitor);
}

// The pop-up's title is its page's origin, so the player always sees which site a window shows.
void showAddressInTitle(WebKitWebView* view, GParamSpec*, gpointer) {
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    const char* uri = webkit_web_view_get_uri(view);
    if (GTK_IS_WINDOW(window))
        gtk_window_set_title(GTK_WINDOW(window), config::titleForAddress(uri ? uri : "").c_str());
}

void onReadyToShow(WebKitWebView* view, GtkWidget* opener) {
    GdkRectangle requested{0, 0, 0, 0};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &requested);
    const bool placed = requested.width > 0 && requested.height > 0 && (requested.x != 0 || requested.y != 0);
    const windowing::Rect geometry =
        shell::popupGeometry({requested.x, requested.y, requested.width, requested.height}, workAreaFor(opener));

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    keepPagesFromMovingWindow(GTK_WINDOW(window));
    gtk_window_set_default_size(GTK_WINDOW(window), geometry.width, geometry.height);
    if (placed) {
        gtk_window_move(GTK_WINDOW(window), geometry.x, geometry.y);
    } else {
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));  // takes the floating view
    showAddressInTitle(view, nullptr, nullptr);
    g_signal_connect(view, "notify::uri", G_CALLBACK(showAddressInTitle), nullptr);
    gtk_widget_show_all(window);
}

// window.close() in the pop-up.
void onClose(WebKitWebView* view, gpointer) {
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(window)) gtk_widget_destroy(window);
}

}  // namespace

GtkWidget* openPopup(WebKitWebView* opener, WebKitNavigationAction* action, bool trustedOpener) {
    const char* uri = action ? webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)) : nullptr;
    const shell::PopupRequest request{
        .openPopups = openPopups,
        .fromFrontEnd = trustedOpener,
        .userGesture = action != nullptr && webkit_navigation_action_is_user_gesture(action),
        .gestureSpent = gestureSpent(opener),
        .addressHasUserInfo = uri != nullptr && config::hasUserInfo(uri),
    };
    if (!shell::popupMayOpen(request)) return nullptr;
    if (!trustedOpener) spendGesture(opener);
    auto* view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "is-controlled-by-automation",
                                     webkit_web_view_is_controlled_by_automation(opener), nullptr));
    // Counted for as long as the view lives, shown or not.
    ++openPopups;
    g_object_weak_ref(
        G_OBJECT(view), [](gpointer, GObject*) { --openPopups; }, nullptr);
    g_signal_connect(view, "decide-policy", G_CALLBACK(decidePolicy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(onCreate), nullptr);
    g_signal_connect_data(
        view, "ready-to-show", G_CALLBACK(onReadyToShow), g_object_ref(opener),
        [](gpointer held, GClosure*) { g_object_unref(held); }, GConnectFlags(0));
    g_signal_connect(view, "close", G_CALLBACK(onClose), nullptr);
    limitRemotePages(view, FullscreenRule::Refused);
    return GTK_WIDGET(view);
}

}  // namespace hxqd::platform::gtk
