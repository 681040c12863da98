#pragma once
// What makes a webview a place to play a game page (the game window's child webview): sound and
// media that start with the game, the keyboard focus whenever its window is active, no browser
// furniture over the game (context menu, zoom, going back by the mouse's back button; the webview
// itself goes back on no key), and fullscreen that fills the screen with the game and gives the
// window back exactly as it was. Its zoom is its window's (a window shrunk to fit its monitor
// shows the game at its designed CSS size, smaller); fullscreen shows it unzoomed.

#include <optional>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace hxqd::platform::gtk {

// The website policies a game page's view is created with: the player started the game, so its
// media and Web Audio may start without a further gesture. Shared by every game page; lives as
// long as the process.
WebKitWebsitePolicies* gamePageWebsitePolicies();

// What WebKit has but leaves off, and a Chromium webview gives a game page: navigator.storage
// (estimate, persist, the origin-private file system with writable streams and sync access
// handles) and WebGL in workers (OffscreenCanvas drawn by a worker).
void enableGamePageFeatures(WebKitSettings* settings);

class GamePage {
public:
    explicit GamePage(WebKitWebView* view);
    ~GamePage();
    GamePage(const GamePage&) = delete;
    GamePage& operator=(const GamePage&) = delete;

    void setWindowZoom(double zoom);

private:
    // Where a widget sits in the window's overlay.
    struct WidgetBox {
        int marginStart, marginTop;
        GtkAlign halign, valign;
        int width, height;  // its size request
        static WidgetBox of(GtkWidget* widget);
        void applyTo(GtkWidget* widget) const;
    };
    // Where the game view and its window were before fullscreen, to give them back exactly.
    struct Placement {
        int windowX, windowY, windowWidth, windowHeight;
        gboolean resizable;
        int overlayWidth, overlayHeight;  // the overlay's size request
        WidgetBox game;
    };

    static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, GamePage*);
    static void onZoomLevel(WebKitWebView* view, GParamSpec*, GamePage*);
    static gboolean onHistoryButton(GtkWidget*, GdkEventButton* event, GamePage*);
    static void onHierarchyChanged(GtkWidget*, GtkWidget* previousToplevel, GamePage* self);
    static void onMap(GtkWidget*, GamePage* self);
    static void onWindowActive(GtkWindow* window, GParamSpec*, GamePage* self);
    static gboolean onEnterFullscreen(WebKitWebView*, GamePage* self);
    static gboolean onLeaveFullscreen(WebKitWebView*, GamePage* self);
    static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, GamePage* self);
    static gboolean onConfigure(GtkWidget*, GdkEventConfigure*, GamePage* self);
    static void onAfterPaint(GdkFrameClock* clock, GamePage* self);

    GtkWindow* window() const;
    void watchWindow(GtkWindow* window);
    void takeFocus();
    void fillWindow();
    void restorePlacement();
    void askForPlacement();
    void stopFullscreenAgain();
    double wantedZoom() const { return beforeFullscreen_ ? 1.0 : windowZoom_; }
    void keepZoom();

    WebKitWebView* view_;
    double windowZoom_ = 1.0;
    GtkWindow* watchedWindow_ = nullptr;
    std::optional<Placement> beforeFullscreen_;
    bool windowFullscreen_ = false;  // the window was seen fullscreen since the game asked for it
    // Wayland: fullscreen asked again after the window's next frame (clock held weakly).
    GdkFrameClock* fullscreenAgainClock_ = nullptr;
    gulong fullscreenAgainHandler_ = 0;
    std::optional<GdkRectangle> givingBack_;  // the window's place and size after fullscreen, until it has them
    gint64 givingBackUntil_ = 0;
};

}  // namespace hxqd::platform::gtk
