#include "platform/gtk/game_page.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/gtk/display.hpp"

namespace hxqd::platform::gtk {

WebKitWebsitePolicies* gamePageWebsitePolicies() {
    static WebKitWebsitePolicies* const policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    return policies;
}

void enableGamePageFeatures(WebKitSettings* settings) {
    static constexpr std::string_view kFeatures[] = {"StorageAPI",   "StorageAPIEstimate",       "FileSystem",
                                                     "AccessHandle", "FileSystemWritableStream", "AllowWebGLInWorkers"};
    g_autoptr(WebKitFeatureList) all = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(all, i);
        const std::string_view name = webkit_feature_get_identifier(feature);
        if (std::find(std::begin(kFeatures), std::end(kFeatures), name) != std::end(kFeatures)) {
            webkit_settings_set_feature_enabled(settings, feature, TRUE);
        }
    }
}

namespace {

// The size of the monitor the window is on, or -1 × -1 if there is none.
GdkRectangle screenOf(GtkWindow* window) {
    GdkRectangle screen{-1, -1, -1, -1};
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    GdkMonitor* monitor =
        surface != nullptr ? gdk_display_get_monitor_at_window(gdk_window_get_display(surface), surface) : nullptr;
    if (monitor != nullptr) gdk_monitor_get_geometry(monitor, &screen);
    return screen;
}

}  // namespace

GamePage::GamePage(WebKitWebView* view) : view_(view) {
    g_signal_connect(view_, "context-menu", G_CALLBACK(onContextMenu), this);
    g_signal_connect(view_, "notify::zoom-level", G_CALLBACK(onZoomLevel), this);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(onHistoryButton), this);
    g_signal_connect(view_, "button-release-event", G_CALLBACK(onHistoryButton), this);
    g_signal_connect(view_, "hierarchy-changed", G_CALLBACK(onHierarchyChanged), this);
    g_signal_connect(view_, "map", G_CALLBACK(onMap), this);
    g_signal_connect(view_, "enter-fullscreen", G_CALLBACK(onEnterFullscreen), this);
    g_signal_connect(view_, "leave-fullscreen", G_CALLBACK(onLeaveFullscreen), this);
}

GamePage::~GamePage() {
    stopFullscreenAgain();
    g_signal_handlers_disconnect_by_data(view_, this);
    watchWindow(nullptr);
}

GtkWindow* GamePage::window() const {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
    return gtk_widget_is_toplevel(toplevel) && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

void GamePage::watchWindow(GtkWindow* window) {
    if (window == watchedWindow_) return;
    if (watchedWindow_ != nullptr) {
        g_signal_handlers_disconnect_by_data(watchedWindow_, this);
        g_object_remove_weak_pointer(G_OBJECT(watchedWindow_), reinterpret_cast<gpointer*>(&watchedWindow_));
    }
    watchedWindow_ = window;
    if (watchedWindow_ == nullptr) return;
    g_object_add_weak_pointer(G_OBJECT(watchedWindow_), reinterpret_cast<gpointer*>(&watchedWindow_));
    g_signal_connect(watchedWindow_, "notify::is-active", G_CALLBACK(onWindowActive), this);
    g_signal_connect(watchedWindow_, "window-state-event", G_CALLBACK(onWindowState), this);
    g_signal_connect(watchedWindow_, "configure-event", G_CALLBACK(onConfigure), this);
}

// The webview's own menu (back, reload, …) has no place over a game. The page's "contextmenu"
// event has been dispatched already, so a game with a menu of its own still gets the click.
gboolean GamePage::onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, GamePage*) {
    return TRUE;
}

// Games lay themselves out for their window: whatever zooms the page (Ctrl+wheel, Ctrl+plus or
// minus) is undone, while the page still gets those keys and wheel turns.
void GamePage::onZoomLevel(WebKitWebView*, GParamSpec*, GamePage* self) { self->keepZoom(); }

void GamePage::keepZoom() {
    if (webkit_web_view_get_zoom_level(view_) != wantedZoom()) webkit_web_view_set_zoom_level(view_, wantedZoom());
}

void GamePage::setWindowZoom(double zoom) {
    windowZoom_ = zoom;
    keepZoom();
}

// The mouse's back and forward buttons (X buttons 8 and 9) would take the player off the game;
// the page gets no event for them anyway, so they stop here.
gboolean GamePage::onHistoryButton(GtkWidget*, GdkEventButton* event, GamePage*) {
    constexpr guint kBack = 8, kForward = 9;
    return event->button == kBack || event->button == kForward ? TRUE : FALSE;
}

void GamePage::onHierarchyChanged(GtkWidget*, GtkWidget*, GamePage* self) { self->watchWindow(self->window()); }

// Shown in a window the player is looking at: the game gets the keys from the start.
void GamePage::onMap(GtkWidget*, GamePage* self) {
    if (self->watchedWindow_ != nullptr && gtk_window_is_active(self->watchedWindow_)) self->takeFocus();
}

void GamePage::onWindowActive(GtkWindow* window, GParamSpec*, GamePage* self) {
    if (gtk_window_is_active(window)) self->takeFocus();
}

void GamePage::takeFocus() {
    if (!gtk_widget_has_focus(GTK_WIDGET(view_))) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

// The window is made to fit the screen before the webview asks for fullscreen (which it does
// after this handler). On X11 the window keeps a fixed size, now the screen's: the window manager
// fullscreens a fixed window only to its size, and one made resizable for the while keeps the
// resize handle on its frame after it is given back. On Wayland the window is resizable for the
// while and the compositor sizes it.
gboolean GamePage::onEnterFullscreen(WebKitWebView*, GamePage* self) {
    self->fillWindow();
    return FALSE;
}

// The webview asks its window out of fullscreen after this handler: the window's size and size
// hints go to the window manager first, so that it gives the window back at its own size.
gboolean GamePage::onLeaveFullscreen(WebKitWebView*, GamePage* self) {
    self->restorePlacement();
    return FALSE;
}

gboolean GamePage::onWindowState(GtkWidget*, GdkEventWindowState* event, GamePage* self) {
    const bool changed = (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    const bool fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    if (changed && fullscreen) self->windowFullscreen_ = true;
    // Only a window seen fullscreen since the game last asked for it: the end of an earlier
    // fullscreen, reported late, must not undo the one the game has just asked for.
    if (changed && !fullscreen && self->windowFullscreen_) {
        self->windowFullscreen_ = false;
        // Also when the window manager ended it; and asked again now that the manager has taken
        // the window out of fullscreen, which it may have done under the screen-sized hints.
        self->restorePlacement();
        self->askForPlacement();
    }
    return FALSE;
}

// Until the window is back at its place and size (or a few seconds have passed), every change the
// window manager makes is answered with the window's own place and size again.
gboolean GamePage::onConfigure(GtkWidget*, GdkEventConfigure*, GamePage* self) {
    if (!self->givingBack_) return FALSE;
    if (g_get_monotonic_time() > self->givingBackUntil_) {
        self->givingBack_.reset();
        return FALSE;
    }
    self->askForPlacement();
    return FALSE;
}

void GamePage::askForPlacement() {
    GtkWindow* window = this->window();
    if (!givingBack_ || window == nullptr) return;
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(window, &x, &y);
    gtk_window_get_size(window, &width, &height);
    const GdkRectangle& wanted = *givingBack_;
    if (x == wanted.x && y == wanted.y && width == wanted.width && height == wanted.height) {
        givingBack_.reset();
        return;
    }
    gtk_window_resize(window, wanted.width, wanted.height);
    gtk_window_move(window, wanted.x, wanted.y);
}

void GamePage::onAfterPaint(GdkFrameClock*, GamePage* self) {
    self->stopFullscreenAgain();
    GtkWindow* window = self->window();
    if (window != nullptr && self->beforeFullscreen_) gtk_window_fullscreen(window);
}

void GamePage::stopFullscreenAgain() {
    if (fullscreenAgainClock_ == nullptr) return;
    g_signal_handler_disconnect(fullscreenAgainClock_, fullscreenAgainHandler_);
    g_object_remove_weak_pointer(G_OBJECT(fullscreenAgainClock_), reinterpret_cast<gpointer*>(&fullscreenAgainClock_));
    fullscreenAgainClock_ = nullptr;
}

GamePage::WidgetBox GamePage::WidgetBox::of(GtkWidget* widget) {
    WidgetBox box{};
    box.marginStart = gtk_widget_get_margin_start(widget);
    box.marginTop = gtk_widget_get_margin_top(widget);
    box.halign = gtk_widget_get_halign(widget);
    box.valign = gtk_widget_get_valign(widget);
    gtk_widget_get_size_request(widget, &box.width, &box.height);
    return box;
}

void GamePage::WidgetBox::applyTo(GtkWidget* widget) const {
    gtk_widget_set_size_request(widget, width, height);
    gtk_widget_set_halign(widget, halign);
    gtk_widget_set_valign(widget, valign);
    gtk_widget_set_margin_start(widget, marginStart);
    gtk_widget_set_margin_top(widget, marginTop);
}

void GamePage::fillWindow() {
    GtkWindow* window = this->window();
    GtkWidget* view = GTK_WIDGET(view_);
    GtkWidget* overlay = gtk_widget_get_parent(view);
    if (window == nullptr || overlay == nullptr) return;
    givingBack_.reset();
    windowFullscreen_ = false;
    if (!beforeFullscreen_) {
        Placement before{};
        gtk_window_get_position(window, &before.windowX, &before.windowY);
        gtk_window_get_size(window, &before.windowWidth, &before.windowHeight);
        gtk_widget_get_size_request(overlay, &before.overlayWidth, &before.overlayHeight);
        before.resizable = gtk_window_get_resizable(window);
        before.game = WidgetBox::of(view);
        beforeFullscreen_ = before;
    }
    // The game fills the monitor at its own layout, unzoomed.
    keepZoom();
    // A Wayland compositor gives a fullscreen window the output's size, and ends a client whose
    // window is larger than that (a screen-sized fixed window with the title bar GTK draws is, for
    // a moment); a fixed window it leaves at its size.
    if (isOnWayland(window)) {
        gtk_window_set_resizable(window, TRUE);
        gtk_widget_set_size_request(overlay, -1, -1);
        // The compositor sizes a fullscreen window within the size limits it has; the window's
        // new limits reach it with the next frame, after the webview's request: asked again then.
        GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window));
        if (clock != nullptr && fullscreenAgainClock_ == nullptr) {
            fullscreenAgainHandler_ = g_signal_connect(clock, "after-paint", G_CALLBACK(onAfterPaint), this);
            fullscreenAgainClock_ = clock;
            g_object_add_weak_pointer(G_OBJECT(clock), reinterpret_cast<gpointer*>(&fullscreenAgainClock_));
        }
    } else {
        const GdkRectangle screen = screenOf(window);
        gtk_widget_set_size_request(overlay, screen.width, screen.height);
    }
    WidgetBox{0, 0, GTK_ALIGN_FILL, GTK_ALIGN_FILL, -1, -1}.applyTo(view);
}

void GamePage::restorePlacement() {
    stopFullscreenAgain();
    if (!beforeFullscreen_) return;
    const Placement before = *beforeFullscreen_;
    beforeFullscreen_.reset();
    keepZoom();
    GtkWindow* window = this->window();
    GtkWidget* view = GTK_WIDGET(view_);
    GtkWidget* overlay = gtk_widget_get_parent(view);
    if (window == nullptr || overlay == nullptr) return;
    before.game.applyTo(view);
    gtk_widget_set_size_request(overlay, before.overlayWidth, before.overlayHeight);
    gtk_window_set_resizable(window, before.resizable);
    // A Wayland compositor places the window and gives it back a size itself.
    if (isOnWayland(window)) return;
    // A window that cannot be resized keeps the size it last had (the screen's) unless told.
    gtk_window_resize(window, before.windowWidth, before.windowHeight);
    gtk_window_move(window, before.windowX, before.windowY);
    gtk_container_check_resize(GTK_CONTAINER(window));
    constexpr gint64 kGivingBackUs = 3 * G_USEC_PER_SEC;
    givingBack_ = GdkRectangle{before.windowX, before.windowY, before.windowWidth, before.windowHeight};
    givingBackUntil_ = g_get_monotonic_time() + kGivingBackUs;
}

}  // namespace hxqd::platform::gtk
