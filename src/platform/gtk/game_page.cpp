#include "platform/gtk/game_page.hpp"

namespace hxqd::platform::gtk {

WebKitWebsitePolicies* gamePageWebsitePolicies() {
    static WebKitWebsitePolicies* const policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    return policies;
}

GamePage::GamePage(WebKitWebView* view) : view_(view) {
    g_signal_connect(view_, "context-menu", G_CALLBACK(onContextMenu), this);
    g_signal_connect(view_, "notify::zoom-level", G_CALLBACK(onZoomLevel), this);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(onHistoryButton), this);
    g_signal_connect(view_, "button-release-event", G_CALLBACK(onHistoryButton), this);
    g_signal_connect(view_, "hierarchy-changed", G_CALLBACK(onHierarchyChanged), this);
    g_signal_connect(view_, "map", G_CALLBACK(onMap), this);
    g_signal_connect(view_, "enter-fullscreen", G_CALLBACK(onEnterFullscreen), this);
}

GamePage::~GamePage() {
    if (restoreSource_ != 0) g_source_remove(restoreSource_);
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
}

// The webview's own menu (back, reload, …) has no place over a game. The page's "contextmenu"
// event has been dispatched already, so a game with a menu of its own still gets the click.
gboolean GamePage::onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, GamePage*) {
    return TRUE;
}

// Games lay themselves out for their window: whatever zooms the page (Ctrl+wheel, Ctrl+plus or
// minus) is undone, while the page still gets those keys and wheel turns.
void GamePage::onZoomLevel(WebKitWebView* view, GParamSpec*, GamePage*) {
    if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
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
// after this handler): a window that cannot be resized would keep its size on a bare screen.
gboolean GamePage::onEnterFullscreen(WebKitWebView*, GamePage* self) {
    self->fillWindow();
    return FALSE;
}

gboolean GamePage::onWindowState(GtkWidget*, GdkEventWindowState* event, GamePage* self) {
    // Out of fullscreen, whoever ended it (Escape, the page, the window manager): back to the box.
    const bool left = (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) != 0 &&
                      (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) == 0;
    // Once the window manager is done with the change: size hints set while it is still taking the
    // window out of fullscreen are not all applied to its frame.
    if (left && self->restoreSource_ == 0) {
        self->restoreSource_ = g_idle_add([](gpointer data) {
            auto* page = static_cast<GamePage*>(data);
            page->restoreSource_ = 0;
            page->restorePlacement();
            return G_SOURCE_REMOVE;
        }, self);
    }
    return FALSE;
}

void GamePage::fillWindow() {
    GtkWindow* window = this->window();
    GtkWidget* view = GTK_WIDGET(view_);
    GtkWidget* overlay = gtk_widget_get_parent(view);
    if (window == nullptr || overlay == nullptr) return;
    if (!beforeFullscreen_) {
        Placement before{};
        gtk_window_get_position(window, &before.windowX, &before.windowY);
        before.resizable = gtk_window_get_resizable(window);
        gtk_widget_get_size_request(overlay, &before.overlayWidth, &before.overlayHeight);
        before.marginStart = gtk_widget_get_margin_start(view);
        before.marginTop = gtk_widget_get_margin_top(view);
        before.halign = gtk_widget_get_halign(view);
        before.valign = gtk_widget_get_valign(view);
        gtk_widget_get_size_request(view, &before.viewWidth, &before.viewHeight);
        beforeFullscreen_ = before;
    }
    gtk_window_set_resizable(window, TRUE);
    gtk_widget_set_size_request(overlay, -1, -1);
    gtk_widget_set_margin_start(view, 0);
    gtk_widget_set_margin_top(view, 0);
    gtk_widget_set_halign(view, GTK_ALIGN_FILL);
    gtk_widget_set_valign(view, GTK_ALIGN_FILL);
    gtk_widget_set_size_request(view, -1, -1);
}

void GamePage::restorePlacement() {
    if (!beforeFullscreen_) return;
    const Placement before = *beforeFullscreen_;
    beforeFullscreen_.reset();
    GtkWindow* window = this->window();
    GtkWidget* view = GTK_WIDGET(view_);
    GtkWidget* overlay = gtk_widget_get_parent(view);
    if (window == nullptr || overlay == nullptr) return;
    gtk_widget_set_size_request(view, before.viewWidth, before.viewHeight);
    gtk_widget_set_halign(view, before.halign);
    gtk_widget_set_valign(view, before.valign);
    gtk_widget_set_margin_start(view, before.marginStart);
    gtk_widget_set_margin_top(view, before.marginTop);
    gtk_widget_set_size_request(overlay, before.overlayWidth, before.overlayHeight);
    gtk_window_set_resizable(window, before.resizable);
    gtk_window_move(window, before.windowX, before.windowY);
}

}  // namespace hxqd::platform::gtk
