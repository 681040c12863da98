#pragma once
// The GTK 3 / WebKitGTK backend's side of the shell: makes the native windows (GtkNativeWindow) and
// their webviews for the portable shell::Shell, owns the one web context (custom scheme,
// persistent profile), answers later launches, fits the windows again when the monitors change,
// and runs GTK's main loop.

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/instance_socket.hpp"
#include "shell/platform_delegate.hpp"

namespace hxqd::platform::gtk {

class GtkNativeWindow;

class GtkPlatformDelegate final : public shell::PlatformDelegate {
public:
    explicit GtkPlatformDelegate(posix::LaunchClaim claim);
    ~GtkPlatformDelegate() override;

    shell::InstanceClaim claimSingleInstance(const single_instance::InstanceNames& names,
                                             const single_instance::SecondLaunch& thisLaunch,
                                             shell::SecondLaunchCallback onSecondLaunch) override;
    void prepare(const config::ShellContext& context, shell::ShellEvents& events) override;
    std::unique_ptr<shell::NativeWindow> createWindow(const config::WindowSettings& settings,
                                                      shell::NativeWindow* openedFrom) override;
    void releaseWindow(std::unique_ptr<shell::NativeWindow> window) override;
    bool openWithDefaultHandler(const std::string& address, std::string& problem) override;
    std::string systemTheme() const override;
    void completeLaunch(std::string_view activationToken) override;
    void runEventLoop() override;
    void quitEventLoop() override;

    // For windows and webviews.
    WebKitWebContext* webContext() const { return webContext_.get(); }
    // The context of cross-origin-isolated game pages (game_threads.hpp), made when first asked
    // for; null when it cannot be had.
    WebKitWebContext* gameThreadsContext();
    shell::ShellEvents& events() { return *events_; }
    // The webview a WebDriver session gets for a new browsing context.
    WebKitWebView* viewForAutomation();

private:
    // Every window is fitted again when the monitors or their usable areas change.
    void watchMonitors();
    void refitWindowsSoon();

    shell::ShellEvents* events_ = nullptr;
    GObjectPtr<WebKitWebContext> webContext_;
    GObjectPtr<WebKitWebContext> gameThreadsContext_;
    bool gameThreadsContextTried_ = false;
    InstanceSocket instanceSocket_;
    // The windows made and not yet released, for fitting them again.
    std::set<GtkNativeWindow*> windows_;
    guint refitSource_ = 0;
};

}  // namespace hxqd::platform::gtk
