#pragma once
// What makes a webview a place to play a game page (the game window's child webview): sound and
// media that start with the game, the keyboard focus whenever its window is active, no browser
// furniture over the game (context menu, zoom, going back by the mouse's back button; the webview
// itself goes back on no key), and fullscreen that fills the screen with the game and gives the
// window back exactly as it was.

#include <optional>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace hxqd::platform::gtk {

// The website policies a game page's view is created with: the player started the game, so its
// media and Web Audio may start without a further gesture. Shared by every game page; lives as
// long as the process.
WebKitWebsitePolicies* gamePageWebsitePolicies();

class GamePage {
public:
    explicit GamePage(WebKitWebView* view);
    ~GamePage();
    GamePage(const GamePage&) = delete;
    GamePage& operator=(const GamePage&) = delete;

private:
    // Where the view and its window were before fullscreen, to give them back exactly.
    struct Placement {
        int windowX, windowY;
        gboolean resizable;
        int overlayWidth, overlayHeight;  // the overlay's size request
        int marginStart, marginTop;
        GtkAlign halign, valign;
        int viewWidth, viewHeight;  // the view's size request
    };

    static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, GamePage*);
    static void onZoomLevel(WebKitWebView* view, GParamSpec*, GamePage*);
    static gboolean onHistoryButton(GtkWidget*, GdkEventButton* event, GamePage*);
    static void onHierarchyChanged(GtkWidget*, GtkWidget* previousToplevel, GamePage* self);
    static void onMap(GtkWidget*, GamePage* self);
    static void onWindowActive(GtkWindow* window, GParamSpec*, GamePage* self);
    static gboolean onEnterFullscreen(WebKitWebView*, GamePage* self);
    static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, GamePage* self);

    GtkWindow* window() const;
    void watchWindow(GtkWindow* window);
    void takeFocus();
    void fillWindow();
    void restorePlacement();

    WebKitWebView* view_;
    GtkWindow* watchedWindow_ = nullptr;
    std::optional<Placement> beforeFullscreen_;
    guint restoreSource_ = 0;  // the pending restore after leaving fullscreen
};

}  // namespace hxqd::platform::gtk
