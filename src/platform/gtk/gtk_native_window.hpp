#pragma once
// One labelled top-level window: a GtkWindow holding an overlay with the window's own webview and
// any child webviews (each given exactly its box). It applies WindowSettings,
// carries out what the shell tells it, reports how it stands, and reports close requests and size
// changes.
// A fixed-size window that does not fit its monitor's usable area is shrunk to fit, with every
// webview in it zoomed by the same factor, so that its pages keep their designed CSS size.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>

#include "bridge/shell_operations.hpp"
#include "config/window_settings.hpp"
#include "platform/gtk/page_view.hpp"
#include "platform/gtk/unreported_minimise.hpp"
#include "shell/platform_delegate.hpp"
#include "windowing/window_fit.hpp"

namespace hxqd::platform::gtk {

class GtkPlatformDelegate;

class GtkNativeWindow final : public shell::NativeWindow {
public:
    // `openedFrom`: the window whose page asked for this one; it opens on that window's monitor.
    GtkNativeWindow(GtkPlatformDelegate& delegate, const config::WindowSettings& settings,
                    GtkWindow* openedFrom = nullptr);
    ~GtkNativeWindow() override;
    GtkNativeWindow(const GtkNativeWindow&) = delete;
    GtkNativeWindow& operator=(const GtkNativeWindow&) = delete;

    const std::string& label() const { return settings_.label; }
    GtkWindow* gtkWindow() const { return window_; }

    PageView& mainView() { return *views_.front(); }
    const std::vector<std::unique_ptr<PageView>>& views() const { return views_; }
    shell::NativeWebview& ownWebview() override { return mainView(); }
    shell::NativeWebview& addChildWebview(const std::string& label, const bridge::ChildWebviewOptions& placement,
                                          bool devtools) override;
    void setChildWebviewSize(std::string_view label, bridge::Size physical) override;
    void removeChildWebview(std::string_view label) override;

    void show() override;
    // The window's own webview shows a front-end page (the window as configured) or a remote page,
    // which gets the system frame, an opaque background and the page's origin as its title, so
    // that the player can see, move and close the window and knows which site it shows.
    void showFrontEndPage(bool frontEndPage) override;
    void showAgain() override;
    void hide() override;
    void minimize() override;
    void setMaximized(bool maximized) override;
    void present(std::string_view activationToken) override;
    bool startDragging() override;
    // The window's own page keeps crashing: the window gets its system frame and shows a native
    // notice over its pages, whose close button makes the same close request as the title bar.
    void showCrashNotice(std::string_view productName) override;
    // A close request, as from the title bar: the shell decides whether the window goes.
    void requestClose();
    void destroy() override;

    shell::WindowState state() const override;
    std::string title() const override;
    // The display's scale times the window's zoom.
    double scaleFactor() const override;
    bridge::Size innerSize() const override;
    std::optional<bridge::Size> outerSize() const override;
    std::optional<windowing::Point> outerPosition() const override;
    std::optional<windowing::Point> innerPosition() const override;
    // The monitors or their usable areas changed: the window is fitted to the monitor it is on
    // (the nearest remaining one) again and brought wholly onto its usable area.
    void refit();

private:
    enum class Placing { Centre, KeepInside, Stay };
    // A child webview's box in its window's CSS pixels (as its page asked for it).
    struct ChildBox {
        double x, y, width, height;
    };
    static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, GtkNativeWindow* self);
    static void onSizeAllocate(GtkWidget*, GdkRectangle*, GtkNativeWindow* self);
    static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, GtkNativeWindow* self);
    static void onActiveChanged(GtkWindow* window, GParamSpec*, GtkNativeWindow* self);
    static gboolean onButtonPress(GtkWidget*, GdkEventButton* event, GtkNativeWindow* self);
    static gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, GtkNativeWindow* self);
    void watchPointer(GtkWidget* view);
    // Puts a child webview's widget into the window's overlay, where its box says.
    void placeChildWidget(PageView& view);
    static void onDestroy(GtkWidget*, GtkNativeWindow* self);
    static void onRealize(GtkWidget*, GtkNativeWindow* self);
    static gboolean onMapEvent(GtkWidget*, GdkEvent*, GtkNativeWindow* self);
    static gboolean onConfigure(GtkWidget*, GdkEventConfigure*, GtkNativeWindow* self);

    double displayScale() const;
    // The window manager's frame round the content: measured once the window is on the screen,
    // until then the last one measured (or a usual title bar).
    windowing::FrameExtents frameExtents() const;
    void fitTo(GdkMonitor* monitor, Placing placing);
    void applyFit(const windowing::Fit& fit);
    void scheduleSizeCheck();
    // Gives each child webview exactly its box, scaled by the window's zoom.
    static gboolean onChildPosition(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, GtkNativeWindow* self);

    // The frame's rectangle in logical pixels; nothing while the window is not on the screen.
    std::optional<GdkRectangle> outerFrame() const;
    bool isMinimized() const;
    static void onChildPlaced(GtkWidget*, GdkRectangle*, GtkNativeWindow* self);
    static void onChildShownOrHidden(GtkWidget*, GParamSpec*, GtkNativeWindow* self);
    void scheduleCoverCheck();
    // Takes the window's own webview out of the window while a child webview covers it all.
    void updateMainViewCover();
    bool isMaximized() const;

    GtkPlatformDelegate& delegate_;
    config::WindowSettings settings_;
    GtkWindow* window_ = nullptr;
    GtkOverlay* overlay_ = nullptr;
    std::vector<std::unique_ptr<PageView>> views_;  // the window's own webview first
    GdkWindowState state_ = GdkWindowState(0);
    std::unique_ptr<UnreportedMinimise> minimise_;  // Wayland's minimise, which GDK never hears of
    std::optional<bridge::Size> lastReportedSize_;
    windowing::Size designed_;
    windowing::Fit fit_;
    windowing::FrameExtents frameUsed_;
    bool placed_ = false;  // placed on its monitor once it was on the screen
    std::map<std::string, ChildBox, std::less<>> childBoxes_;
    // The primary-button press the window's webviews received and that is still held: window
    // dragging starts from it.
    struct Press {
        guint button;
        gint rootX, rootY;
        guint32 time;
    };
    std::optional<Press> lastPress_;
    bool destroyed_ = false;
    bool crashNoticeShown_ = false;
    guint coverCheck_ = 0;  // the pending check of whether a child covers the window's own webview
    guint sizeCheck_ = 0;   // the pending check that a shown window took its new fitted size
    int sizeChecksLeft_ = 0;
};

}  // namespace hxqd::platform::gtk
