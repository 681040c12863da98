#pragma once
// The window and webview operations that page requests reach. The bridge dispatcher decodes and
// checks a request, then calls one of these; the portable shell (src/shell) implements them with
// a desktop backend's windows. Every call runs on the main thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/window_options.hpp"
#include "operations/operation_table.hpp"
#include "permissions/permission_set.hpp"

namespace hxqd::bridge {

// Completion of an operation: a JSON result, or a failure text for the page.
struct OperationResult {
    bool ok = true;
    nlohmann::json value;  // result when ok
    std::string error;     // failure text when !ok

    static OperationResult success(nlohmann::json v = nullptr) { return {true, std::move(v), {}}; }
    static OperationResult failure(std::string text) { return {false, nullptr, std::move(text)}; }
};
using Completion = std::function<void(OperationResult)>;

// What pages ask windows and child webviews to be; the backend and the window settings share them.
using config::ChildWebviewOptions;
using config::Size;
using config::WindowOptions;

struct WebviewInfo {
    std::string label;
    std::string windowLabel;
};

// Who sent a request: labels of the page's window and webview, and whether that webview is the
// window's own or a child webview (whose pages are granted nothing, whatever their address).
struct Requester {
    std::string windowLabel;
    std::string webviewLabel;
    permissions::ViewKind view = permissions::ViewKind::WindowOwn;
};

class ShellOperations {
public:
    virtual ~ShellOperations() = default;

    virtual std::vector<std::string> windowLabels() = 0;
    virtual std::vector<WebviewInfo> webviews() = 0;

    // A window operation (operations::isWindowOperation) on the window `label`. A failure text
    // names the problem (unknown label, ...); the backend answers "Command <name> not found" for
    // the ones it does not offer.
    virtual void windowOperation(operations::Operation op, const std::string& label, const Requester& from,
                                 Completion done) = 0;

    // `from` asked for the window; it opens on the monitor of `from`'s window.
    virtual void createWindow(const std::string& label, const WindowOptions& options, const Requester& from,
                              Completion done) = 0;
    virtual void createChildWebview(const std::string& windowLabel, const std::string& label,
                                    const ChildWebviewOptions& options, Completion done) = 0;
    virtual void setWebviewSize(const std::string& label, Size physical, Completion done) = 0;
    virtual void closeWebview(const std::string& label, Completion done) = 0;
    // Shows or hides a webview; its page keeps running while hidden, and showing its window again
    // does not show a webview that was hidden.
    virtual void setWebviewVisible(const std::string& label, bool visible, Completion done) = 0;
    virtual void toggleDevtools(const Requester& from, Completion done) = 0;

    // The requesting page asks to be taken to `url` in its own webview; refused (with a text) where
    // its window may not go.
    virtual void navigateWebview(const Requester& from, const std::string& url, Completion done) = 0;

    // Hands an address to the desktop's default handler (already checked against its scope).
    virtual void openWithDefaultHandler(const std::string& url, Completion done) = 0;
};

}  // namespace hxqd::bridge
