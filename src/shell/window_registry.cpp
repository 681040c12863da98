/*
 * Stores windows in a map by label and finds a webview by walking every window's list. Each list
 * starts with the window's own webview, and both isOwn and removeChildWebview depend on that
 * position. Native windows are owned here but webviews are plain pointers, so an entry has to be
 * removed along with its native webview. Adding does not test for duplicates; callers must do so
 * first.
 */
#include "shell/window_registry.hpp"

#include <algorithm>

namespace hxqd::shell {

bool WindowRegistry::labelTaken(std::string_view label) const {
    for (const auto& [windowLabel, window] : windows_) {
        for (const auto& webview : window.webviews) {
            if (webview.label == label) return true;
        }
    }
    return windows_.contains(label);
}

WindowRegistry::Window& WindowRegistry::add(const config::WindowSettings& settings,
                                            std::unique_ptr<NativeWindow> native) {
    // Taken before the move below empties native. The window object itself does not move, so the
    // reference stays good.
    NativeWebview& own = native->ownWebview();
    // An existing label would return its old entry, and the lines below would replace that window.
    auto& window = windows_[settings.label];
    window.settings = settings;
    window.native = std::move(native);
    window.webviews = {{settings.label, &own}};
    return window;
}

void WindowRegistry::addChildWebview(Window& window, const std::string& label, NativeWebview& native) {
    window.webviews.push_back({label, &native});
}

void WindowRegistry::removeChildWebview(Window& window, std::string_view label) {
    // The window's own webview goes only with its window.
    const auto child = std::find_if(window.webviews.begin() + 1, window.webviews.end(),
                                    [&](const Webview& webview) { return webview.label == label; });
    // The search began at the second entry, so the own webview's label, like an unknown one, finds
    // nothing and is ignored.
    if (child != window.webviews.end()) window.webviews.erase(child);
}

std::unique_ptr<NativeWindow> WindowRegistry::remove(std::string_view label) {
    const auto it = windows_.find(label);
    if (it == windows_.end()) return nullptr;
    // Ownership is taken out before the erase, which would otherwise destroy the native window.
    // Pointers to the erased entry become invalid.
    auto native = std::move(it->second.native);
    windows_.erase(it);
    return native;
}

WindowRegistry::Window* WindowRegistry::window(std::string_view label) {
    const auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : &it->second;
}

// The result points into the registry: adding or removing a child of that window can invalidate
// the webview pointer.
WindowRegistry::Found WindowRegistry::webview(std::string_view label) {
    for (auto& [_, window] : windows_) {
        for (auto& webview : window.webviews) {
            if (webview.label == label) return {&window, &webview};
        }
    }
    return {};
}

std::vector<std::string> WindowRegistry::windowLabels() const {
    std::vector<std::string> labels;
    for (const auto& [label, _] : windows_) labels.push_back(label);
    return labels;
}

std::vector<bridge::WebviewInfo> WindowRegistry::webviews() const {
    std::vector<bridge::WebviewInfo> result;
    for (const auto& [label, window] : windows_) {
        for (const auto& webview : window.webviews) result.push_back({webview.label, label});
    }
    return result;
}

std::vector<std::string> WindowRegistry::webviewLabelsOf(std::string_view windowLabel) const {
    std::vector<std::string> labels;
    if (const auto it = windows_.find(windowLabel); it != windows_.end()) {
        for (const auto& webview : it->second.webviews) labels.push_back(webview.label);
    }
    return labels;
}

}  // namespace hxqd::shell
