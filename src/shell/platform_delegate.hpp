#pragma once
// The seam between the portable shell (shell::Shell) and one desktop's backend. The Shell keeps
// the windows by label and every rule about them; a backend implements PlatformDelegate (and the
// native windows and webviews it makes) and reports what happens on the desktop through
// ShellEvents. Every call runs on the main thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/dispatcher.hpp"
#include "bridge/shell_operations.hpp"
#include "config/window_settings.hpp"
#include "shell/desktop.hpp"

namespace hxqd::config {
struct ShellContext;
}

namespace hxqd::shell {

// One webview: a window's own, or a child webview added to a window later.
class NativeWebview {
public:
    virtual ~NativeWebview() = default;

    // Shows or hides only the webview; its page runs on, and showing its window again does not
    // show it.
    virtual void setVisible(bool visible) = 0;
    // False when this webview has no developer tools.
    virtual bool toggleDevtools() = 0;
    // The page asked to be taken to `address`; false when its window may not go there.
    virtual bool navigateAtPageRequest(const std::string& address) = 0;
    // Runs a script in the page bridge's isolated world of the current page.
    virtual void evaluateInBridgeWorld(const std::string& script) = 0;
};

// How a window stands on the desktop at the moment it is asked.
struct WindowState {
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
    bool focused = false;  // the active window, with the keyboard focus
    bool decorated = false;
    bool resizable = false;
    bool closable = false;
    bool enabled = false;
};

// One labelled top-level window with its own webview (labelled as the window). It carries out
// what it is told and reports how it stands; the Shell decides which of the pages' requests are
// carried out and answers them.
class NativeWindow {
public:
    virtual ~NativeWindow() = default;

    virtual NativeWebview& ownWebview() = 0;
    // Adds a child webview showing `options.url` in the box the options give.
    virtual NativeWebview& addChildWebview(const std::string& label, const bridge::ChildWebviewOptions& options,
                                           bool devtools) = 0;
    virtual void setChildWebviewSize(std::string_view label, bridge::Size physical) = 0;
    virtual void removeChildWebview(std::string_view label) = 0;

    // Shows the window for the first time, as its settings say, and raises it.
    virtual void show() = 0;
    // Shows a hidden window again, where it was.
    virtual void showAgain() = 0;
    virtual void hide() = 0;
    virtual void minimize() = 0;
    virtual void setMaximized(bool maximized) = 0;
    // Raises the window and gives it the keyboard focus (with the launch's activation token when
    // a second launch asks for it).
    virtual void present(std::string_view activationToken) = 0;
    // Moves the window with the pointer from the primary-button press its pages received and that
    // is still held; false when there is none.
    virtual bool startDragging() = 0;
    // Closes the window at once; the delegate then reports ShellEvents::windowClosed.
    virtual void destroy() = 0;

    virtual WindowState state() const = 0;
    virtual std::string title() const = 0;
    // Device pixels per CSS pixel of the window's pages.
    virtual double scaleFactor() const = 0;
    // The content's size, without the frame (physical pixels).
    virtual bridge::Size innerSize() const = 0;
    // Frame included; nothing while the window is not on the screen.
    virtual std::optional<bridge::Size> outerSize() const = 0;
    // The frame's top-left corner (physical pixels); nothing while the window is not on the screen.
    virtual std::optional<windowing::Point> outerPosition() const = 0;
    // The content's top-left corner; nothing while the window is not on the screen.
    virtual std::optional<windowing::Point> innerPosition() const = 0;

    // The window's own webview shows a front-end page (the window as configured) or a remote one
    // (the system frame, an opaque background, the page's origin as title).
    virtual void showFrontEndPage(bool frontEndPage) = 0;
    // The window's own page keeps crashing: a native notice over it, whose close button makes
    // the same close request as the title bar.
    virtual void showCrashNotice(std::string_view productName) = 0;
};

// What a backend reports to the Shell.
class ShellEvents {
public:
    virtual ~ShellEvents() = default;

    // A message posted by a page's bridge relay, with the labels of the webview it came through.
    virtual void pageMessage(const bridge::Requester& from, std::string_view pageAddress, std::string_view message,
                             bridge::Dispatcher::Reply reply) = 0;
    // A webview's page has gone (a new one committed, or its web process ended).
    virtual void pageGone(std::string_view webviewLabel) = 0;
    // A window's own webview committed a page: a front-end page or a remote one.
    virtual void pageShown(std::string_view windowLabel, bool frontEndPage) = 0;
    // A webview's page keeps crashing and is not loaded again.
    virtual void pageCannotRecover(std::string_view webviewLabel) = 0;
    // The window's inner size changed (physical pixels).
    virtual void windowResized(std::string_view windowLabel, bridge::Size physical) = 0;
    // The player asked to close the window (title bar, notice). True: its pages decide and the
    // window stays; false: the backend closes it.
    virtual bool closeRequested(std::string_view windowLabel) = 0;
    // The window is gone from the desktop; reported once, from inside its destruction.
    virtual void windowClosed(std::string_view windowLabel) = 0;
    // The window whose own webview a WebDriver session gets as a new browsing context.
    virtual NativeWindow& windowForAutomation() = 0;
};

// One per desktop: makes the native windows, runs the event loop, and reaches the desktop.
class PlatformDelegate {
public:
    virtual ~PlatformDelegate() = default;

    // As Desktop::claimSingleInstance.
    virtual InstanceClaim claimSingleInstance(const single_instance::InstanceNames& names,
                                              const single_instance::SecondLaunch& thisLaunch,
                                              SecondLaunchCallback onSecondLaunch) = 0;
    // Before any window: what pages are served from (the context outlives the delegate's
    // windows) and where events go.
    virtual void prepare(const config::ShellContext& context, ShellEvents& events) = 0;
    // A window with its own webview loading `settings.address`, not yet shown; it opens on the
    // monitor of `openedFrom` when given. Throws std::runtime_error when it cannot.
    virtual std::unique_ptr<NativeWindow> createWindow(const config::WindowSettings& settings,
                                                       NativeWindow* openedFrom) = 0;
    // A window that reported windowClosed, no longer in the Shell: freed once the desktop is done
    // with it.
    virtual void releaseWindow(std::unique_ptr<NativeWindow> window) = 0;
    // Hands an address to the desktop's default handler; false with the reason in `problem`.
    virtual bool openWithDefaultHandler(const std::string& address, std::string& problem) = 0;
    // The desktop's colour scheme for windows that do not set a theme: "light" or "dark".
    virtual std::string systemTheme() const = 0;
    // Tells the desktop that the launch with this token is done.
    virtual void completeLaunch(std::string_view activationToken) = 0;
    // Runs the event loop until quitEventLoop.
    virtual void runEventLoop() = 0;
    virtual void quitEventLoop() = 0;
};

}  // namespace hxqd::shell
