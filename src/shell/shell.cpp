/*
 * Turns requests from start-up code and pages into calls on native windows, and native events back
 * into page messages. A page request typically looks its label up in windows_, fails through its
 * completion when nothing is found, acts on the native object and then completes with success.
 * prepare has to run before page traffic, because it makes the dispatcher that pageMessage,
 * pageGone, closeWebview and windowClosed use without a null test. Closing takes two steps: a
 * request only destroys the native window, and its registry entry stays until windowClosed is
 * reported.
 */
#include "shell/shell.hpp"

#include <stdexcept>

#include "bridge/protocol.hpp"
#include "config/build_options.hpp"
#include "config/front_end_origin.hpp"
#include "config/window_kinds.hpp"
#include "shell/navigation_policy.hpp"
#include "config/shell_context.hpp"
#include "permissions/permission_set.hpp"

namespace hxqd::shell {
namespace {

using bridge::OperationResult;

// A size of 800 by 600 becomes {"width":800,"height":600}. The size queries and the resize event
// share this form, so a change here reaches pages by both routes.
nlohmann::json sizeJson(bridge::Size size) { return {{"width", size.width}, {"height", size.height}}; }

}  // namespace

Shell::Shell(std::unique_ptr<PlatformDelegate> delegate) : delegate_(std::move(delegate)) {}

Shell::~Shell() = default;

InstanceClaim Shell::claimSingleInstance(const single_instance::InstanceNames& names,
                                         const single_instance::SecondLaunch& thisLaunch,
                                         SecondLaunchCallback onSecondLaunch) {
    return delegate_->claimSingleInstance(names, thisLaunch, std::move(onSecondLaunch));
}

void Shell::prepare(const config::ShellContext& context) {
    // Only the address is kept, and pageCannotRecover reads through it later, so the context must
    // outlive this shell's use of it.
    context_ = &context;
    // The delegate receives this shell while dispatcher_ is still null. closeRequested and
    // notifyWindow allow for that; the page events need the dispatcher made on the next line.
    delegate_->prepare(context, *this);
    dispatcher_ = std::make_unique<bridge::Dispatcher>(*this, *context.permissions);
}

void Shell::createWindow(const config::WindowSettings& settings) { createWindow(settings, nullptr); }

NativeWindow& Shell::createWindow(const config::WindowSettings& settings, NativeWindow* openedFrom) {
    // This looks at window labels only. The page-request overload has already run the wider
    // labelTaken test, which covers child webviews too, and reports a duplicate through its
    // completion, not by throwing.
    if (windows_.window(settings.label) != nullptr) {
        throw std::runtime_error("a window with label `" + settings.label + "` already exists");
    }
    // Registering comes before showing, so that an event raised while the window appears can
    // already find it by its label.
    auto& window = windows_.add(settings, delegate_->createWindow(settings, openedFrom));
    window.native->show();
    return *window.native;
}

void Shell::focusWindow(std::string_view label, std::string_view activationToken) {
    // An unknown label is ignored without an error.
    if (auto* window = windows_.window(label)) focusIfVisible(*window->native, activationToken);
}

void Shell::focusIfVisible(NativeWindow& window, std::string_view activationToken) {
    // The one focus rule: a hidden or minimized window is left as the player left it, and the
    // active window is not raised again.
    const WindowState state = window.state();
    if (state.visible && !state.minimized && !state.focused) window.present(activationToken);
}

void Shell::completeLaunch(std::string_view activationToken) { delegate_->completeLaunch(activationToken); }

void Shell::runEventLoop() {
    if (windows_.empty()) return;
    // windowClosed reads this flag. If the last window closes before the loop starts, no quit is
    // requested, and the empty test above makes this method return at once.
    loopRunning_ = true;
    delegate_->runEventLoop();
    loopRunning_ = false;
}

std::vector<std::string> Shell::windowLabels() { return windows_.windowLabels(); }

std::vector<bridge::WebviewInfo> Shell::webviews() { return windows_.webviews(); }

void Shell::windowOperation(operations::Operation op, const std::string& label, const bridge::Requester&,
                            bridge::Completion done) {
    // The completion runs exactly once on either path, before this method returns.
    auto* window = windows_.window(label);
    if (window == nullptr) {
        done(OperationResult::failure("window not found: " + label));
        return;
    }
    done(performWindowOperation(op, *window));
}

// Returns the outcome instead of completing the request, which leaves windowOperation a single
// place to call the completion for all the cases below.
OperationResult Shell::performWindowOperation(operations::Operation op, WindowRegistry::Window& window) {
    using enum operations::Operation;
    NativeWindow& native = *window.native;
    const config::WindowSettings& settings = window.settings;
    // Operations with nothing to report succeed with a JSON null; queries pass their value.
    const auto done = [](nlohmann::json value = nullptr) { return OperationResult::success(std::move(value)); };
    const auto point = [](windowing::Point at) { return nlohmann::json{{"x", at.x}, {"y", at.y}}; };
    constexpr std::string_view kNotOnScreen = "the window is not on screen";

    switch (op) {
        case WindowClose:
            // Success here means that the request was delivered, not that the window is gone: a
            // page subscribed to close requests may keep it open.
            requestClose(native, settings.label);
            return done();
        case WindowDestroy:
            // Unlike a close request, this asks no page first.
            native.destroy();
            return done();
        case WindowSetFocus:
            // There is no activation token to pass on from a page request. The answer is success
            // even when the focus rule leaves the window alone.
            focusIfVisible(native, {});
            return done();
        case WindowShow:
            native.showAgain();
            return done();
        case WindowHide:
            native.hide();
            return done();
        case WindowMinimize:
            native.minimize();
            return done();
        // Maximizing applies to resizable windows only: the fixed-size game windows keep their size.
        case WindowMaximize:
        case WindowUnmaximize:
        case WindowToggleMaximize:
            if (settings.resizable) {
                // Maximize always gives true and unmaximize always false. Toggle gives the
                // opposite of the present state: on a maximized window both halves are false, so
                // the window is restored.
                native.setMaximized(op == WindowMaximize || (op == WindowToggleMaximize && !native.state().maximized));
            }
            // A fixed-size window also answers success, although nothing was changed.
            return done();
        case WindowStartDragging:
            if (!native.startDragging()) return OperationResult::failure("no mouse button is pressed on the window");
            return done();
        case WindowIsVisible:
            return done(native.state().visible);
        case WindowIsMinimized:
            return done(native.state().minimized);
        case WindowIsMaximized:
            return done(native.state().maximized);
        case WindowIsFullscreen:
            return done(native.state().fullscreen);
        case WindowIsFocused:
            return done(native.state().focused);
        case WindowIsDecorated:
            return done(native.state().decorated);
        case WindowIsResizable:
            return done(native.state().resizable);
        case WindowIsClosable:
            return done(native.state().closable);
        case WindowIsEnabled:
            return done(native.state().enabled);
        case WindowIsMaximizable:
            // Answers from the same setting that guards the maximize operations above, so the two
            // must change together.
            return done(settings.resizable);
        case WindowIsMinimizable:
            return done(true);
        case WindowIsAlwaysOnTop:
            return done(settings.alwaysOnTop);
        case WindowTitle:
            return done(native.title());
        case WindowTheme:
            // A theme set for the window wins over the system's. The system theme is asked for in
            // either case, since the argument is evaluated before value_or chooses.
            return done(settings.theme.value_or(delegate_->systemTheme()));
        case WindowScaleFactor:
            return done(native.scaleFactor());
        case WindowInnerSize:
            return done(sizeJson(native.innerSize()));
        case WindowOuterSize: {
            // An empty optional becomes a failure, so pages never receive a made-up size. The two
            // position queries below treat a missing value the same way.
            const auto size = native.outerSize();
            return size ? done(sizeJson(*size)) : OperationResult::failure(std::string(kNotOnScreen));
        }
        case WindowOuterPosition: {
            const auto at = native.outerPosition();
            return at ? done(point(*at)) : OperationResult::failure(std::string(kNotOnScreen));
        }
        case WindowInnerPosition: {
            const auto at = native.innerPosition();
            return at ? done(point(*at)) : OperationResult::failure(std::string(kNotOnScreen));
        }
        default:
            // Granted so that pages learn it is missing rather than forbidden (the current monitor).
            return OperationResult::failure(permissions::commandNotFound(operations::nameOf(op)));
    }
}

void Shell::createWindow(const std::string& label, const bridge::WindowOptions& options, const bridge::Requester& from,
                         bridge::Completion done) {
    // Windows and child webviews share one set of labels, so a child webview called "chat" also
    // blocks a new window called "chat".
    if (windows_.labelTaken(label)) {
        done(OperationResult::failure("a window with label `" + label + "` already exists"));
        return;
    }
    // The opener is the window that holds the requesting page. If it is no longer registered, the
    // new window is made without one.
    auto* opener = windows_.window(from.windowLabel);
    createWindow(config::windowSettingsFromOptions(label, options), opener ? opener->native.get() : nullptr);
    done(OperationResult::success());
}

void Shell::createChildWebview(const std::string& windowLabel, const std::string& label,
                               const bridge::ChildWebviewOptions& options, bridge::Completion done) {
    // The window, the label and the address are all checked before anything native is made, so a
    // refused request leaves nothing to undo.
    auto* window = windows_.window(windowLabel);
    if (window == nullptr) {
        done(OperationResult::failure("window not found: " + windowLabel));
        return;
    }
    if (windows_.labelTaken(label)) {
        done(OperationResult::failure("a webview with label `" + label + "` already exists"));
        return;
    }
    // The rule is applied to the resolved address, not to the text as the page wrote it.
    if (!shell::remoteViewMayShow(config::resolvePageAddress(options.url))) {
        done(OperationResult::failure("a child webview cannot show the front end's pages: " + options.url));
        return;
    }
    // Both the page and the build must agree: a page asking for the tools in a build without them
    // gets false.
    const bool devtools = options.devtools && build::kDeveloperTools;
    // The native webview is made first, because the registry stores a pointer to the object that
    // this call returns.
    windows_.addChildWebview(*window, label, window->native->addChildWebview(label, options, devtools));
    done(OperationResult::success());
}

void Shell::setWebviewSize(const std::string& label, bridge::Size physical, bridge::Completion done) {
    const auto found = windows_.webview(label);
    if (found.webview == nullptr) {
        done(OperationResult::failure("webview not found: " + label));
        return;
    }
    // A window's own webview always fills its window.
    if (!found.isOwn()) found.window->native->setChildWebviewSize(label, physical);
    // Success is also the answer for a window's own webview, whose requested size was ignored.
    done(OperationResult::success());
}

void Shell::closeWebview(const std::string& label, bridge::Completion done) {
    const auto found = windows_.webview(label);
    if (found.webview == nullptr) {
        done(OperationResult::failure("webview not found: " + label));
        return;
    }
    if (found.isOwn()) {
        // No registry or dispatcher clean-up is done here: windowClosed does it for the window's
        // own page and its children together.
        found.window->native->destroy();  // a window's own webview goes with its window
    } else {
        // After these calls found.webview must not be used, because its registry entry has been
        // erased. The window stays registered, so found.window remains valid.
        found.window->native->removeChildWebview(label);
        windows_.removeChildWebview(*found.window, label);
        dispatcher_->dropPage(label);
    }
    done(OperationResult::success());
}

void Shell::setWebviewVisible(const std::string& label, bool visible, bridge::Completion done) {
    const auto found = windows_.webview(label);
    if (found.webview == nullptr) {
        done(OperationResult::failure("webview not found: " + label));
        return;
    }
    // Only the webview changes, a window's own too: its window stays as it is (hiding windows is
    // window.hide).
    found.webview->native->setVisible(visible);
    done(OperationResult::success());
}

void Shell::toggleDevtools(const bridge::Requester& from, bridge::Completion done) {
    const auto found = windows_.webview(from.webviewLabel);
    // A requester whose webview is gone and a webview that declines get the same failure.
    if (found.webview == nullptr || !found.webview->native->toggleDevtools()) {
        done(OperationResult::failure("developer tools are not available in this build"));
        return;
    }
    done(OperationResult::success());
}

void Shell::navigateWebview(const bridge::Requester& from, const std::string& url, bridge::Completion done) {
    const auto found = windows_.webview(from.webviewLabel);
    // The native webview decides whether the page may go to the address; a false answer is turned
    // into the refusal text here.
    if (found.webview == nullptr || !found.webview->native->navigateAtPageRequest(url)) {
        done(OperationResult::failure("Not allowed to navigate to " + url));
        return;
    }
    done(OperationResult::success());
}

void Shell::openWithDefaultHandler(const std::string& url, bridge::Completion done) {
    std::string problem;
    // The delegate describes a failure in problem, which is read only when the call returns false.
    if (delegate_->openWithDefaultHandler(url, problem)) {
        done(OperationResult::success());
    } else {
        done(OperationResult::failure("cannot open the address: " + problem));
    }
}

void Shell::pageMessage(const bridge::Requester& from, std::string_view pageAddress, std::string_view message,
                        bridge::Dispatcher::Reply reply) {
    dispatcher_->handle(from, pageAddress, message, std::move(reply));
}

void Shell::pageGone(std::string_view webviewLabel) { dispatcher_->dropPage(webviewLabel); }

void Shell::pageShown(std::string_view windowLabel, bool frontEndPage) {
    // A report for a window that is no longer registered is dropped.
    if (auto* window = windows_.window(windowLabel)) window->native->showFrontEndPage(frontEndPage);
}

void Shell::pageCannotRecover(std::string_view webviewLabel) {
    // A child webview's window still has its own page, which can close it.
    const auto found = windows_.webview(webviewLabel);
    // An unknown label has no window, so isOwn is false and no separate null test is needed.
    if (found.isOwn()) found.window->native->showCrashNotice(context_->config.productName);
}

void Shell::windowResized(std::string_view windowLabel, bridge::Size physical) {
    notifyWindow(windowLabel, bridge::kWindowResized, sizeJson(physical));
}

// True means that a subscribed page has been told and now decides, so the caller must keep the
// window. False, also given before prepare has made the dispatcher, lets the caller close it.
bool Shell::closeRequested(std::string_view windowLabel) {
    if (!dispatcher_ || !dispatcher_->hasSubscribers(windowLabel, bridge::kWindowCloseRequested)) return false;
    notifyWindow(windowLabel, bridge::kWindowCloseRequested, nullptr);
    return true;
}

void Shell::requestClose(NativeWindow& window, std::string_view label) {
    if (!closeRequested(label)) window.destroy();
}

void Shell::windowClosed(std::string_view windowLabel) {
    // The labels are copied first, because removing the window erases its webview list. A window
    // "main" with a child "chat" yields both names, and both pages are dropped below.
    const auto labels = windows_.webviewLabelsOf(windowLabel);
    auto native = windows_.remove(windowLabel);
    // A repeated report for the same window finds no entry and stops here, so the window is
    // released only once.
    if (!native) return;
    for (const auto& label : labels) dispatcher_->dropPage(label);
    // The window is mid-destruction on the desktop: the delegate frees it once that is done.
    delegate_->releaseWindow(std::move(native));
    // Pop-ups do not keep the program alive: it ends with the last labelled window.
    if (windows_.empty() && loopRunning_) delegate_->quitEventLoop();
}

NativeWindow& Shell::windowForAutomation() {
    // The first browsing context a WebDriver session asks for is the launcher's page; later ones
    // are fresh windows of their own.
    if (!automationLauncherHandedOut_) {
        if (auto* launcher = windows_.window(config::kLauncherLabel)) {
            // The flag is set only once the launcher has been found. A request made before it
            // exists gets a fresh window, and the launcher can still be handed out later.
            automationLauncherHandedOut_ = true;
            return *launcher->native;
        }
    }
    config::WindowSettings settings;
    // The counter is raised before use and never lowered, so the labels run automation-1,
    // automation-2 and so on, and a closed window's label is not given out again.
    settings.label = "automation-" + std::to_string(++automationWindows_);
    return createWindow(settings, nullptr);
}

void Shell::notifyWindow(std::string_view windowLabel, std::string_view event, const nlohmann::json& payload) {
    if (!dispatcher_) return;
    for (const auto& delivery : dispatcher_->notify(windowLabel, event, payload)) {
        // Each delivery names its webview, which is looked up again here so that a script for one
        // no longer registered is skipped.
        if (auto found = windows_.webview(delivery.webviewLabel); found.webview != nullptr) {
            found.webview->native->evaluateInBridgeWorld(delivery.script);
        }
    }
}

// The pointer is borrowed. It stays valid only while the window is registered, since windowClosed
// hands the ownership to the delegate.
NativeWindow* Shell::nativeWindow(std::string_view label) {
    auto* window = windows_.window(label);
    return window ? window->native.get() : nullptr;
}

}  // namespace hxqd::shell
