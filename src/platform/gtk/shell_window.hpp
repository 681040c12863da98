#pragma once
// One labelled top-level window: a GtkWindow holding an overlay with the window's own webview and
// any child webviews (placed by margins, sized by size request). It applies WindowSettings,
// answers the window operations pages ask for, and reports close requests and size changes.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>

#include "bridge/shell_operations.hpp"
#include "config/window_settings.hpp"
#include "platform/gtk/page_view.hpp"

namespace hxqd::platform::gtk {

class GtkShell;

class ShellWindow {
public:
    ShellWindow(GtkShell& shell, const config::WindowSettings& settings);
    ~ShellWindow();
    ShellWindow(const ShellWindow&) = delete;
    ShellWindow& operator=(const ShellWindow&) = delete;

    const std::string& label() const { return settings_.label; }
    GtkWindow* gtkWindow() const { return window_; }

    PageView& mainView() { return *views_.front(); }
    const std::vector<std::unique_ptr<PageView>>& views() const { return views_; }
    void addChildView(std::unique_ptr<PageView> view, const bridge::ChildWebviewOptions& placement);
    bool setChildSize(std::string_view label, bridge::Size physical);
    bool removeChildView(std::string_view label);

    void show();
    // The window's own webview shows a front-end page (the window as configured) or a remote page,
    // which gets the system frame, an opaque background and the page's origin as its title, so
    // that the player can see, move and close the window and knows which site it shows.
    void showFrontEndPage(bool frontEndPage);
    // Focus rule: only a visible, not minimized window that is not already active is focused.
    void focusIfVisible(std::string_view activationToken = {});
    // The window's own page keeps crashing: the window gets its system frame and shows a native
    // notice over its pages, whose close button makes the same close request as the title bar.
    void showCrashNotice(std::string_view productName);
    // A close request, as from the title bar: subscribers decide, otherwise the window goes.
    void requestClose();
    void destroy();

    // A window operation (operations::isWindowOperation) on this window.
    bridge::OperationResult operation(operations::Operation op);

    double scaleFactor() const;
    bridge::Size innerPhysicalSize() const;

private:
    static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, ShellWindow* self);
    static void onSizeAllocate(GtkWidget*, GdkRectangle*, ShellWindow* self);
    static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, ShellWindow* self);
    static void onActiveChanged(GtkWindow* window, GParamSpec*, ShellWindow* self);
    static gboolean onButtonPress(GtkWidget*, GdkEventButton* event, ShellWindow* self);
    static gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, ShellWindow* self);
    void watchPointer(GtkWidget* view);
    static void onDestroy(GtkWidget*, ShellWindow* self);
    static void onRealize(GtkWidget*, ShellWindow* self);

    // Sends "window:close-requested" when a page subscribed to it; false when none did.
    bool offerCloseToSubscribers();
    bool startDragging();
    bool isMinimized() const;
    void setMinimizedUnreported(bool minimized);
    static void onChildPlaced(GtkWidget*, GdkRectangle*, ShellWindow* self);
    static void onChildShownOrHidden(GtkWidget*, GParamSpec*, ShellWindow* self);
    void scheduleCoverCheck();
    // Takes the window's own webview out of the window while a child webview covers it all.
    void updateMainViewCover();
    bool isMaximized() const;

    GtkShell& shell_;
    config::WindowSettings settings_;
    GtkWindow* window_ = nullptr;
    GtkOverlay* overlay_ = nullptr;
    std::vector<std::unique_ptr<PageView>> views_;  // the window's own webview first
    GdkWindowState state_ = GdkWindowState(0);
    // Wayland compositors never tell a client that its window is minimized, so GDK never reports
    // it there: the window counts as minimized from the program's own request until it has the
    // keyboard focus again (the player brought it back) or is hidden.
    bool minimizedUnreported_ = false;
    std::optional<bridge::Size> lastReportedSize_;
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
};

}  // namespace hxqd::platform::gtk
