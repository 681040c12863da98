#include "platform/gtk/gtk_shell.hpp"

#include <stdexcept>

#include "config/shell_context.hpp"
#include "config/build_options.hpp"
#include "config/front_end_origin.hpp"
#include "config/navigation_policy.hpp"
#include "config/shell_config.hpp"
#include "platform/gtk/activation.hpp"
#include "platform/gtk/default_handler.hpp"
#include "platform/gtk/web_context.hpp"
#include "platform/gtk/windowing.hpp"

namespace hxqd::platform {

std::unique_ptr<Platform> makePlatform(posix::LaunchClaim claim) {
    // The windows' class (WM_CLASS on X11, the app id on Wayland) is the identifier, which names
    // the installed desktop entry: desktops match the windows to it (icon, start-up notification).
    const std::string identifier(config::kIdentifier);
    g_set_prgname(identifier.c_str());
    gtk_init(nullptr, nullptr);
    gdk_set_program_class(identifier.c_str());  // after gtk_init, which sets its own
    return std::make_unique<gtk::GtkShell>(std::move(claim));
}

}  // namespace hxqd::platform

namespace hxqd::platform::gtk {
namespace {

using bridge::OperationResult;

GdkPixbuf* iconPixbuf(const config::WindowIcon& icon) {
    GBytes* bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
    g_bytes_unref(bytes);
    return pixbuf;
}

}  // namespace

GtkShell::GtkShell(posix::LaunchClaim claim) : instanceSocket_(std::move(claim)) {}

GtkShell::~GtkShell() {
    if (refitSource_ != 0) g_source_remove(refitSource_);
    if (GdkScreen* screen = gdk_screen_get_default()) g_signal_handlers_disconnect_by_data(screen, this);
    windows_.clear();
    if (webContext_ != nullptr) g_object_unref(webContext_);
}

InstanceClaim GtkShell::claimSingleInstance(const single_instance::InstanceNames& /*names*/,
                                            const single_instance::SecondLaunch& /*thisLaunch*/,
                                            SecondLaunchCallback onSecondLaunch) {
    return instanceSocket_.listen(std::move(onSecondLaunch));
}

void GtkShell::prepare(const config::ShellContext& context) {
    context_ = &context;
    webContext_ = makeWebContext({context.config.identifier, context.config.mainBinaryName, context.package.version},
                                 *context.assets, *this);
    dispatcher_ = std::make_unique<bridge::Dispatcher>(*this, *context.permissions);
    watchMonitors();
    GdkPixbuf* icon = iconPixbuf(context.defaultWindowIcon);
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
}

void GtkShell::createWindow(const config::WindowSettings& settings) { createWindow(settings, nullptr); }

void GtkShell::createWindow(const config::WindowSettings& settings, GtkWindow* openedFrom) {
    if (findWindow(settings.label) != nullptr) {
        throw std::runtime_error("a window with label `" + settings.label + "` already exists");
    }
    auto window = std::make_unique<ShellWindow>(*this, settings, openedFrom);
    auto* created = window.get();
    windows_.emplace(settings.label, std::move(window));
    created->show();
}

void GtkShell::focusWindow(std::string_view label, std::string_view activationToken) {
    if (auto* window = findWindow(label)) window->focusIfVisible(activationToken);
}

void GtkShell::completeLaunch(std::string_view activationToken) { completeStartupNotification(activationToken); }

void GtkShell::runEventLoop() {
    if (windows_.empty()) return;
    loopRunning_ = true;
    gtk_main();
    loopRunning_ = false;
}

ShellWindow* GtkShell::findWindow(std::string_view label) {
    const auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

std::pair<ShellWindow*, PageView*> GtkShell::findView(std::string_view label) {
    for (auto& [_, window] : windows_) {
        for (auto& view : window->views()) {
            if (view->label() == label) return {window.get(), view.get()};
        }
    }
    return {nullptr, nullptr};
}

std::vector<std::string> GtkShell::windowLabels() {
    std::vector<std::string> labels;
    for (const auto& [label, _] : windows_) labels.push_back(label);
    return labels;
}

std::vector<bridge::WebviewInfo> GtkShell::webviews() {
    std::vector<bridge::WebviewInfo> result;
    for (const auto& [label, window] : windows_) {
        for (const auto& view : window->views()) result.push_back({view->label(), label});
    }
    return result;
}

void GtkShell::windowOperation(operations::Operation op, const std::string& label, const bridge::Requester&,
                               bridge::Completion done) {
    auto* window = findWindow(label);
    if (window == nullptr) {
        done(OperationResult::failure("window not found: " + label));
        return;
    }
    done(window->operation(op));
}

void GtkShell::createWindow(const std::string& label, const bridge::WindowOptions& options,
                            const bridge::Requester& from, bridge::Completion done) {
    if (findWindow(label) != nullptr || findView(label).second != nullptr) {
        done(OperationResult::failure("a window with label `" + label + "` already exists"));
        return;
    }
    ShellWindow* opener = findWindow(from.windowLabel);
    createWindow(config::windowSettingsFromOptions(label, options), opener ? opener->gtkWindow() : nullptr);
    done(OperationResult::success());
}

void GtkShell::createChildWebview(const std::string& windowLabel, const std::string& label,
                                  const bridge::ChildWebviewOptions& options, bridge::Completion done) {
    auto* window = findWindow(windowLabel);
    if (window == nullptr) {
        done(OperationResult::failure("window not found: " + windowLabel));
        return;
    }
    if (findView(label).second != nullptr || findWindow(label) != nullptr) {
        done(OperationResult::failure("a webview with label `" + label + "` already exists"));
        return;
    }
    if (!config::remoteViewMayShow(config::resolvePageAddress(options.url))) {
        done(OperationResult::failure("a child webview cannot show the front end's pages: " + options.url));
        return;
    }
    const bool devtools = options.devtools && build::kDeveloperTools;
    window->addChildView(std::make_unique<PageView>(*this, PageKind::Child, windowLabel, label, devtools), options);
    done(OperationResult::success());
}

void GtkShell::setWebviewSize(const std::string& label, bridge::Size physical, bridge::Completion done) {
    auto [window, view] = findView(label);
    if (view == nullptr) {
        done(OperationResult::failure("webview not found: " + label));
        return;
    }
    if (view->kind() == PageKind::WindowMain) {
        // A window's own webview always fills its window.
        done(OperationResult::success());
        return;
    }
    window->setChildSize(label, physical);
    done(OperationResult::success());
}

void GtkShell::closeWebview(const std::string& label, bridge::Completion done) {
    auto [window, view] = findView(label);
    if (view == nullptr) {
        done(OperationResult::failure("webview not found: " + label));
        return;
    }
    if (view->kind() == PageKind::WindowMain) {
        window->destroy();  // a window's own webview goes with its window
    } else {
        window->removeChildView(label);
    }
    done(OperationResult::success());
}

void GtkShell::setWebviewVisible(const std::string& label, bool visible, bridge::Completion done) {
    auto [_, view] = findView(label);
    if (view == nullptr) {
        done(OperationResult::failure("webview not found: " + label));
        return;
    }
    // Only the view's widget changes, for a window's own webview too: its window stays as it is
    // (hiding windows is window.hide). A hidden view opts out of gtk_widget_show_all, so showing
    // its window again (window.show) leaves it hidden until webview.show.
    GtkWidget* widget = view->widget();
    gtk_widget_set_no_show_all(widget, visible ? FALSE : TRUE);
    if (visible) gtk_widget_show(widget);
    else gtk_widget_hide(widget);
    done(OperationResult::success());
}

void GtkShell::toggleDevtools(const bridge::Requester& from, bridge::Completion done) {
    auto [_, view] = findView(from.webviewLabel);
    if (view == nullptr || !view->toggleInspector()) {
        done(OperationResult::failure("developer tools are not available in this build"));
        return;
    }
    done(OperationResult::success());
}

void GtkShell::openWithDefaultHandler(const std::string& url, bridge::Completion done) {
    std::string problem;
    if (openInDefaultHandler(url, problem)) {
        done(OperationResult::success());
    } else {
        done(OperationResult::failure("cannot open the address: " + problem));
    }
}

void GtkShell::navigateWebview(const bridge::Requester& from, const std::string& url, bridge::Completion done) {
    auto [_, view] = findView(from.webviewLabel);
    if (view == nullptr || !view->navigateAtPageRequest(url)) {
        done(OperationResult::failure("Not allowed to navigate to " + url));
        return;
    }
    done(OperationResult::success());
}

void GtkShell::windowShowsPage(std::string_view windowLabel, bool frontEndPage) {
    if (auto* window = findWindow(windowLabel)) window->showFrontEndPage(frontEndPage);
}

void GtkShell::pageCannotRecover(std::string_view webviewLabel) {
    // A child webview's window still has its own page, which can close it.
    auto [window, view] = findView(webviewLabel);
    if (window != nullptr && view == &window->mainView()) window->showCrashNotice(context_->config.productName);
}

void GtkShell::notifyWindow(std::string_view windowLabel, std::string_view event, const nlohmann::json& payload) {
    if (!dispatcher_) return;
    for (const auto& delivery : dispatcher_->notify(windowLabel, event, payload)) {
        if (auto [_, view] = findView(delivery.webviewLabel); view != nullptr) view->evaluateInBridgeWorld(delivery.script);
    }
}

void GtkShell::windowDestroyed(const std::string& label) {
    const auto it = windows_.find(label);
    if (it == windows_.end()) return;
    for (const auto& view : it->second->views()) dispatcher_->dropPage(view->label());
    // The window is mid-destruction inside a GTK signal: free our side once the signal is done.
    auto* finished = it->second.release();
    windows_.erase(it);
    g_idle_add_full(G_PRIORITY_HIGH_IDLE,
                    [](gpointer data) {
                        delete static_cast<ShellWindow*>(data);
                        return G_SOURCE_REMOVE;
                    },
                    finished, nullptr);
    endLoopIfNoWindowsLeft();
}

void GtkShell::endLoopIfNoWindowsLeft() {
    // Pop-ups do not keep the program alive: they end with the last labelled window.
    if (windows_.empty() && loopRunning_) gtk_main_quit();
}

void GtkShell::watchMonitors() {
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr) return;
    const auto changed = +[](GdkScreen*, GtkShell* self) { self->refitWindowsSoon(); };
    g_signal_connect(screen, "monitors-changed", G_CALLBACK(changed), this);
    g_signal_connect(screen, "size-changed", G_CALLBACK(changed), this);
    watchWorkArea([this] { refitWindowsSoon(); });
}

void GtkShell::refitWindowsSoon() {
    // Monitors come and go in several steps: fitted once they have settled.
    constexpr guint kSettleMs = 150;
    if (refitSource_ != 0) g_source_remove(refitSource_);
    refitSource_ = g_timeout_add(kSettleMs,
                                 [](gpointer data) {
                                     auto* self = static_cast<GtkShell*>(data);
                                     self->refitSource_ = 0;
                                     for (auto& [_, window] : self->windows_) window->refit();
                                     return G_SOURCE_REMOVE;
                                 },
                                 this);
}

std::string GtkShell::systemTheme() const {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark ? "dark" : "light";
}

WebKitWebView* GtkShell::launcherViewForAutomation() {
    // The first browsing context a WebDriver session asks for is the launcher's page; later ones
    // are fresh windows of their own.
    if (!automationViewHandedOut_) {
        if (auto* window = findWindow(config::kLauncherLabel)) {
            automationViewHandedOut_ = true;
            return window->mainView().webView();
        }
    }
    static int counter = 0;
    const std::string label = "automation-" + std::to_string(++counter);
    config::WindowSettings settings;
    settings.label = label;
    createWindow(settings);
    return findWindow(label)->mainView().webView();
}

}  // namespace hxqd::platform::gtk
