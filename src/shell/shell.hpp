#pragma once
// The portable shell: what the start-up code reaches as the platform, and what page requests
// reach as the shell's operations. It keeps the windows by label, wires the page bridge's
// dispatcher, and decides the rules about windows (unique labels, what a child webview may show,
// close requests, when the program ends); a PlatformDelegate makes the native windows and
// webviews and reports back what happens to them.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/dispatcher.hpp"
#include "bridge/shell_operations.hpp"
#include "shell/desktop.hpp"
#include "shell/platform_delegate.hpp"
#include "shell/window_registry.hpp"

namespace hxqd::shell {

class Shell final : public Desktop, public bridge::ShellOperations, public ShellEvents {
public:
    explicit Shell(std::unique_ptr<PlatformDelegate> delegate);
    ~Shell() override;
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Desktop
    InstanceClaim claimSingleInstance(const single_instance::InstanceNames& names,
                                      const single_instance::SecondLaunch& thisLaunch,
                                      SecondLaunchCallback onSecondLaunch) override;
    void prepare(const config::ShellContext& context) override;
    // Throws when a window already has the label.
    void createWindow(const config::WindowSettings& settings) override;
    void focusWindow(std::string_view label, std::string_view activationToken) override;
    void completeLaunch(std::string_view activationToken) override;
    // Runs until the last labelled window is gone; at once when there is none.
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
    void navigateWebview(const bridge::Requester& from, const std::string& url, bridge::Completion done) override;
    void openWithDefaultHandler(const std::string& url, bridge::Completion done) override;

    // ShellEvents
    void pageMessage(const bridge::Requester& from, std::string_view pageAddress, std::string_view message,
                     bridge::Dispatcher::Reply reply) override;
    void pageGone(std::string_view webviewLabel) override;
    void pageShown(std::string_view windowLabel, bool frontEndPage) override;
    void pageCannotRecover(std::string_view webviewLabel) override;
    void windowResized(std::string_view windowLabel, bridge::Size physical) override;
    bool closeRequested(std::string_view windowLabel) override;
    void windowClosed(std::string_view windowLabel) override;
    NativeWindow& windowForAutomation() override;

    // The native window with that label, or null (for the backend's own tests).
    NativeWindow* nativeWindow(std::string_view label);
    PlatformDelegate& delegate() { return *delegate_; }

private:
    NativeWindow& createWindow(const config::WindowSettings& settings, NativeWindow* openedFrom);
    bridge::OperationResult performWindowOperation(operations::Operation op, WindowRegistry::Window& window);
    static void focusIfVisible(NativeWindow& window, std::string_view activationToken);
    // A close request, as from the title bar: subscribed pages decide, otherwise the window goes.
    void requestClose(NativeWindow& window, std::string_view label);
    void notifyWindow(std::string_view windowLabel, std::string_view event, const nlohmann::json& payload);

    // Declared first, so that it is destroyed last: the windows are the delegate's making.
    std::unique_ptr<PlatformDelegate> delegate_;
    const config::ShellContext* context_ = nullptr;
    std::unique_ptr<bridge::Dispatcher> dispatcher_;
    WindowRegistry windows_;
    bool loopRunning_ = false;
    bool automationLauncherHandedOut_ = false;
    int automationWindows_ = 0;
};

}  // namespace hxqd::shell
