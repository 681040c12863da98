#pragma once
// What the in-process backend tests share: one backend for the whole run (the program has one web
// context per process too), the GLib main loop run until something holds, scripts evaluated in a
// page, and a local HTTP server that plays remote pages.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "assets/asset_table.hpp"
#include "platform/gtk/gtk_platform_delegate.hpp"
#include "platform/gtk/shell_window.hpp"
#include "shell/shell.hpp"

namespace hxqd::testing {

const assets::AssetTable& backendFixtureAssets();

// The shell with the GTK backend, prepared with the fixture front end; made on first use.
shell::Shell& backend();
// The backend's web context, and its window with that label (null when there is none).
WebKitWebContext* backendWebContext();
platform::gtk::ShellWindow* windowForTesting(std::string_view label);

// Runs the main loop until `done` holds or `timeout` has passed; false on the time-out.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(15));

// Runs the main loop for a while (for "nothing happens" checks).
void runFor(std::chrono::milliseconds duration);

// Evaluates `script` in the page's main world; its value as JSON text, or nothing when it threw.
std::optional<std::string> evaluate(WebKitWebView* view, const std::string& script);

// Whether the view has finished loading an address on which `predicate` holds.
bool loadedAddress(WebKitWebView* view, const std::function<bool(const std::string&)>& predicate);

// Remote pages on 127.0.0.1: each path answers its HTML, and every request is counted.
class RemotePages {
public:
    RemotePages();
    ~RemotePages();
    RemotePages(const RemotePages&) = delete;
    RemotePages& operator=(const RemotePages&) = delete;

    void add(const std::string& path, const std::string& html);
    // A file the browser would save: "Content-Disposition: attachment".
    void addAttachment(const std::string& path, const std::string& body);
    std::string address(const std::string& path) const;
    int requestsFor(const std::string& path) const;

private:
    static void onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);

    SoupServer* server_ = nullptr;
    std::string origin_;
    std::map<std::string, std::string> pages_;
    std::map<std::string, std::string> attachments_;
    std::map<std::string, int> requests_;
};

// Closes every window the test left open.
void closeAllWindows();

}  // namespace hxqd::testing
