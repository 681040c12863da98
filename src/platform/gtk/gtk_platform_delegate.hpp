#pragma once
// The GTK 3 / WebKitGTK backend: implements the startup platform interface and the shell
// operations that page requests reach. Owns the web context (custom scheme, persistent profile),
// the windows by label and the page bridge's dispatcher.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "bridge/dispatcher.hpp"
#include "bridge/shell_operations.hpp"
#include "platform/gtk/instance_socket.hpp"
#include "platform/gtk/shell_window.hpp"
#include "platform/platform.hpp"

namespace hxqd::platform::gtk {

class GtkShell final : public Platform, public bridge::ShellOperations {
public:
    explicit GtkShell(posix::LaunchClaim claim);
    ~GtkShell() override;

    // Platform
    InstanceClaim claimSingleInstance(const single_instance::InstanceNames& names,
                                      const single_instance::SecondLaunch& thisLaunch,
                                      SecondLaunchCallback onSecondLaunch) override;
    void prepare(const config::ShellContext& context) override;
    void createWindow(const config::WindowSettings& settings) override;
    void focusWindow(std::string_view label, std::string_view activationToken) override;
    void completeLaunch(std::string_view activationToken) override;
    void runEventLoop() override;

    // ShellOperations
    std::vector<std::string> windowLabels() override;
    std::vector<bridge::WebviewInfo> webviews() override;
    void windowOperation(operations::Operation op, const std::string& label, const bridge::Requester& from,
                         bridge::Completion done) override;
    void createWindow(const std::string& label, const bridge::WindowOptions& options, const bridge::Requester& from,
                      bridge::Completion done) override;
    void createChildWebview(const std::string& windowLabel, const std::string& label,
                            const bridge::ChildWebviewOptions& options, bridge::Completion done) override;
    void setWebviewSize(const std::string& label, bridge::Size physical, bridge::Completion done) override;
    void closeWebview(const std::string& label, bridge::Completion done) override;
    void setWebviewVisible(const std::string& label, bool visible, bridge::Completion done) override;
    void toggleDevtools(const bridge::Requester& from, bridge::Completion done) override;
    void openWithDefaultHandler(const std::string& url, bridge::Completion done) override;
    void navigateWebview(const bridge::Requester& from, const std::string& url, bridge::Completion done) override;

    // For windows and webviews.
    WebKitWebContext* webContext() const { return webContext_; }
    bridge::Dispatcher& dispatcher() { return *dispatcher_; }
    void notifyWindow(std::string_view windowLabel, std::string_view event, const nlohmann::json& payload);
    void windowDestroyed(const std::string& label);
    // A window's own webview now shows a front-end page, or a remote one (the account portal).
    void windowShowsPage(std::string_view windowLabel, bool frontEndPage);
    // The webview's page keeps crashing and is not loaded again: a window whose own page it was
    // tells the player so, with a way to close it.
    void pageCannotRecover(std::string_view webviewLabel);
    std::string systemTheme() const;
    // The first window's webview, for a WebDriver session that asks for a browsing context.
    WebKitWebView* launcherViewForAutomation();

    // The window with that label, for the in-process backend tests.
    ShellWindow* windowForTesting(std::string_view label) { return findWindow(label); }

private:
    ShellWindow* findWindow(std::string_view label);
    void createWindow(const config::WindowSettings& settings, GtkWindow* openedFrom);
    // Every window is fitted again when the monitors or their usable areas change.
    void watchMonitors();
    void refitWindowsSoon();
    std::pair<ShellWindow*, PageView*> findView(std::string_view label);
    void endLoopIfNoWindowsLeft();

    const config::ShellContext* context_ = nullptr;
    WebKitWebContext* webContext_ = nullptr;
    std::unique_ptr<bridge::Dispatcher> dispatcher_;
    InstanceSocket instanceSocket_;
    std::map<std::string, std::unique_ptr<ShellWindow>, std::less<>> windows_;
    bool loopRunning_ = false;
    bool automationViewHandedOut_ = false;
    guint refitSource_ = 0;
};

}  // namespace hxqd::platform::gtk
