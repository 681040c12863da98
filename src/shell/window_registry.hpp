#pragma once
// The shell's windows by label, each with its webviews by label (the window's own first, labelled
// as its window, then its child webviews in the order they were added). Labels are unique across
// windows and webviews alike.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/shell_operations.hpp"
#include "config/window_settings.hpp"
#include "shell/platform_delegate.hpp"

namespace hxqd::shell {

class WindowRegistry {
public:
    struct Webview {
        std::string label;
        NativeWebview* native;  // owned by its window
    };
    struct Window {
        config::WindowSettings settings;  // as it was made
        std::unique_ptr<NativeWindow> native;
        std::vector<Webview> webviews;  // the window's own first
    };
    struct Found {
        Window* window = nullptr;
        Webview* webview = nullptr;
        // Whether the webview is its window's own.
        bool isOwn() const { return window != nullptr && webview == &window->webviews.front(); }
    };

    // Whether a window or a webview already has the label.
    bool labelTaken(std::string_view label) const;
    // The window labelled as its settings say.
    Window& add(const config::WindowSettings& settings, std::unique_ptr<NativeWindow> native);
    void addChildWebview(Window& window, const std::string& label, NativeWebview& native);
    void removeChildWebview(Window& window, std::string_view label);
    // Takes the window out; null when no window has the label.
    std::unique_ptr<NativeWindow> remove(std::string_view label);

    Window* window(std::string_view label);
    Found webview(std::string_view label);
    bool empty() const { return windows_.empty(); }

    std::vector<std::string> windowLabels() const;
    std::vector<bridge::WebviewInfo> webviews() const;
    // The labels of a window's webviews, its own first.
    std::vector<std::string> webviewLabelsOf(std::string_view windowLabel) const;

private:
    std::map<std::string, Window, std::less<>> windows_;
};

}  // namespace hxqd::shell
