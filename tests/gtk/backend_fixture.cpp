#include "backend_fixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/shell_context.hpp"
#include "platform/posix/launch_claim.hpp"

namespace hxqd::testing {
namespace {

const std::string kIcon(128 * 128 * 4, '\x40');

struct Backend {
    std::unique_ptr<config::ShellContext> context = config::buildShellContext(backendFixtureAssets(), kIcon);
    shell::Shell shell{std::make_unique<platform::gtk::GtkPlatformDelegate>(platform::posix::LaunchClaim{})};
    Backend() { shell.prepare(*context); }
};

Backend& theBackend() {
    static Backend* backend = new Backend();  // lives as long as the process, as in the program
    return *backend;
}

}  // namespace

shell::Shell& backend() { return theBackend().shell; }

WebKitWebContext* backendWebContext() {
    return static_cast<platform::gtk::GtkPlatformDelegate&>(backend().delegate()).webContext();
}

platform::gtk::ShellWindow* windowForTesting(std::string_view label) {
    // Every native window of the GTK backend is a ShellWindow.
    return static_cast<platform::gtk::ShellWindow*>(backend().nativeWindow(label));
}

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
    return true;
}

void runFor(std::chrono::milliseconds duration) {
    runUntil([] { return false; }, duration);
}

std::optional<std::string> evaluate(WebKitWebView* view, const std::string& script) {
    struct Outcome {
        bool finished = false;
        std::optional<std::string> json;
    } outcome;
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* out = static_cast<Outcome*>(data);
            g_autoptr(GError) error = nullptr;
            g_autoptr(JSCValue) value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (value != nullptr) {
                g_autofree char* json = jsc_value_to_json(value, 0);
                out->json = json != nullptr ? json : "undefined";
            }
            out->finished = true;
        },
        &outcome);
    if (!runUntil([&] { return outcome.finished; })) return std::nullopt;
    return outcome.json;
}

bool loadedAddress(WebKitWebView* view, const std::function<bool(const std::string&)>& predicate) {
    const char* uri = webkit_web_view_get_uri(view);
    return !webkit_web_view_is_loading(view) && uri != nullptr && predicate(uri);
}

RemotePages::RemotePages() {
    server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server_, nullptr, onRequest, this, nullptr);
    g_autoptr(GError) error = nullptr;
    if (!soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error))
        throw std::runtime_error(std::string("cannot start the remote pages' server: ") + error->message);
    GSList* uris = soup_server_get_uris(server_);
    g_autofree char* text = g_uri_to_string(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    origin_ = text;
    if (!origin_.empty() && origin_.back() == '/') origin_.pop_back();
}

RemotePages::~RemotePages() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
}

void RemotePages::add(const std::string& path, const std::string& html) { pages_[path] = html; }

void RemotePages::addAttachment(const std::string& path, const std::string& body) { attachments_[path] = body; }

std::string RemotePages::address(const std::string& path) const { return origin_ + path; }

int RemotePages::requestsFor(const std::string& path) const {
    const auto found = requests_.find(path);
    return found == requests_.end() ? 0 : found->second;
}

void RemotePages::onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
    auto* self = static_cast<RemotePages*>(data);
    ++self->requests_[path];
    if (const auto file = self->attachments_.find(path); file != self->attachments_.end()) {
        soup_server_message_set_status(message, 200, nullptr);
        soup_message_headers_replace(soup_server_message_get_response_headers(message), "Content-Disposition",
                                     "attachment; filename=\"client.bin\"");
        soup_server_message_set_response(message, "application/octet-stream", SOUP_MEMORY_COPY, file->second.data(),
                                         file->second.size());
        return;
    }
    const auto page = self->pages_.find(path);
    if (page == self->pages_.end()) {
        soup_server_message_set_status(message, 404, nullptr);
        return;
    }
    soup_server_message_set_status(message, 200, nullptr);
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, page->second.data(),
                                     page->second.size());
}

void closeAllWindows() {
    for (const auto& label : backend().windowLabels()) {
        if (auto* window = windowForTesting(label)) window->destroy();
    }
    runUntil([] { return backend().windowLabels().empty(); });
}

}  // namespace hxqd::testing
