#pragma once
// What the in-process backend tests share: a backend of their own on a fresh profile (BackendTest),
// the GLib main loop run until something holds, scripts evaluated in a page, a check that the
// windows and webviews a test made are gone when it ends, and a local HTTP server that plays
// remote pages.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "assets/asset_table.hpp"
#include "config/shell_context.hpp"
#include "platform/gtk/gtk_platform_delegate.hpp"
#include "platform/gtk/gtk_native_window.hpp"
#include "shell/shell.hpp"

namespace hxqd::testing {

const assets::AssetTable& backendFixtureAssets();

// Runs the main loop until `done` holds or `timeout` has passed; false on the time-out. The loop
// sleeps until a source is ready (the awaited event, or the deadline), and `done` is asked again
// after each one.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(15));

// Runs the main loop for a while (for "nothing happens" checks).
void runFor(std::chrono::milliseconds duration);

// Evaluates `script` in the page's main world; its value as JSON text, or nothing when it threw.
std::optional<std::string> evaluate(WebKitWebView* view, const std::string& script);

// Whether the view has finished loading an address on which `predicate` holds.
bool loadedAddress(WebKitWebView* view, const std::function<bool(const std::string&)>& predicate);

// Waits until the view has finished loading an address on which `predicate` holds, waking on the
// view's load events; false on the time-out.
bool waitForLoad(WebKitWebView* view, const std::function<bool(const std::string&)>& predicate,
                 std::chrono::milliseconds timeout = std::chrono::seconds(15));

// One backend, as the program makes it (a Shell with the GTK delegate, prepared with the fixture
// front end), on a profile of its own: a data and cache folder no other backend of the run used,
// so no cookie or stored data carries over from another test.
class Backend {
public:
    Backend();
    // Closes the windows still open first.
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    shell::Shell& shell() { return *shell_; }
    platform::gtk::GtkPlatformDelegate& delegate();
    WebKitWebContext* webContext();
    // The window with that label (null when there is none).
    platform::gtk::GtkNativeWindow* window(std::string_view label);
    // The folder the profile keeps its data in.
    std::string profileDataFolder();
    // Destroys every window and waits until the shell has let them all go.
    void closeAllWindows();

private:
    std::unique_ptr<config::ShellContext> context_;
    std::unique_ptr<shell::Shell> shell_;
};

// Watches the top-level GtkWindows and the WebKitWebViews made while it exists (seen as they are
// realized or put in a container, or handed to track()), to tell which of them outlive their
// test. It learns of an object's end from data set on the object, freed only when the object is
// finalised: GLib clears weak pointers and GWeakRefs already when an object is disposed, which
// gtk_widget_destroy does to a window and its webviews whoever still holds them, so a check on
// those would pass with the leak it is there to find.
class LeakWatch {
public:
    LeakWatch();
    ~LeakWatch();
    LeakWatch(const LeakWatch&) = delete;
    LeakWatch& operator=(const LeakWatch&) = delete;

    // Watches a GtkWindow or WebKitWebView made some other way; its other objects are ignored.
    void track(gpointer object);
    // Destroys the watched top-level windows still open (pop-ups the shell does not know of).
    void destroyOpenWindows();
    // Runs the main loop until every watched object has been finalised or `timeout` has passed;
    // a description of each one still alive then.
    std::vector<std::string> survivors(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::size_t watched() const { return objects_.size(); }

private:
    struct Watched {
        GObject* object;  // cleared when the object is finalised
        std::string kind;
    };
    static gboolean onEmission(GSignalInvocationHint*, guint count, const GValue* values, gpointer self);
    static void onFinalised(gpointer slot);

    // Which watch the finalisation notice on an object belongs to.
    GQuark key_;
    std::list<Watched> objects_;  // stable addresses for the notices
    std::vector<std::pair<guint, gulong>> hooks_;
};

// A test with a backend of its own, made fresh for it on a new profile and ended after it: its
// windows closed, then a check that every window and webview the test made was finalised, and
// that the backend's web context went with the backend.
class BackendTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    shell::Shell& backend() { return backend_->shell(); }
    WebKitWebContext* backendWebContext() { return backend_->webContext(); }
    platform::gtk::GtkNativeWindow* windowForTesting(std::string_view label) { return backend_->window(label); }
    Backend& backendObject() { return *backend_; }
    LeakWatch& leaks() { return *leaks_; }
    void closeAllWindows() { backend_->closeAllWindows(); }

private:
    std::unique_ptr<LeakWatch> leaks_;
    std::unique_ptr<Backend> backend_;
};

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

}  // namespace hxqd::testing
