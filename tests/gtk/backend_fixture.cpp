#include "backend_fixture.hpp"

#include <string>

#include "config/identity.hpp"
#include "platform/posix/launch_claim.hpp"

namespace hxqd::testing {
namespace {

const std::string kIcon(128 * 128 * 4, '\x40');

// The profile folder is named after the identifier the shell is prepared with (under the run's
// own XDG folders, main.cpp), so a name of its own gives each backend a profile of its own.
std::string freshProfileIdentifier() {
    static int made = 0;
    return std::string(config::kIdentifier) + ".test-" + std::to_string(++made);
}

gboolean setFlag(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

}  // namespace

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    if (done()) return true;
    // Wakes the blocked loop at the deadline when nothing else does.
    bool late = false;
    GSource* deadline = g_timeout_source_new(static_cast<guint>(timeout.count()));
    g_source_set_callback(deadline, setFlag, &late, nullptr);
    g_source_attach(deadline, nullptr);
    bool held = false;
    while (!(held = done()) && !late) g_main_context_iteration(nullptr, TRUE);
    g_source_destroy(deadline);
    g_source_unref(deadline);
    return held;
}

void runFor(std::chrono::milliseconds duration) {
    runUntil([] { return false; }, duration);
}

std::optional<std::string> evaluate(WebKitWebView* view, const std::string& script) {
    struct Outcome {
        bool finished = false;
        std::optional<std::string> json;
    };
    // Shared with the callback, which may still come after a time-out.
    auto outcome = std::make_shared<Outcome>();
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<Outcome>> out(static_cast<std::shared_ptr<Outcome>*>(data));
            g_autoptr(GError) error = nullptr;
            g_autoptr(JSCValue) value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (value != nullptr) {
                g_autofree char* json = jsc_value_to_json(value, 0);
                (*out)->json = json != nullptr ? json : "undefined";
            }
            (*out)->finished = true;
        },
        new std::shared_ptr<Outcome>(outcome));
    // The loop wakes with the script's result.
    if (!runUntil([&] { return outcome->finished; })) return std::nullopt;
    return outcome->json;
}

bool loadedAddress(WebKitWebView* view, const std::function<bool(const std::string&)>& predicate) {
    const char* uri = webkit_web_view_get_uri(view);
    return !webkit_web_view_is_loading(view) && uri != nullptr && predicate(uri);
}

bool waitForLoad(WebKitWebView* view, const std::function<bool(const std::string&)>& predicate,
                 std::chrono::milliseconds timeout) {
    // The view's load events are what change the answer; they reach the loop as its sources
    // dispatch, and runUntil asks again after each.
    return runUntil([&] { return loadedAddress(view, predicate); }, timeout);
}

Backend::Backend() {
    context_ = config::buildShellContext(backendFixtureAssets(), kIcon);
    context_->config.identifier = freshProfileIdentifier();
    shell_ = std::make_unique<shell::Shell>(
        std::make_unique<platform::gtk::GtkPlatformDelegate>(platform::posix::LaunchClaim{}));
    shell_->prepare(*context_);
}

Backend::~Backend() {
    closeAllWindows();
    shell_.reset();
}

platform::gtk::GtkPlatformDelegate& Backend::delegate() {
    return static_cast<platform::gtk::GtkPlatformDelegate&>(shell_->delegate());
}

WebKitWebContext* Backend::webContext() { return delegate().webContext(); }

platform::gtk::GtkNativeWindow* Backend::window(std::string_view label) {
    // Every native window of the GTK backend is a GtkNativeWindow.
    return static_cast<platform::gtk::GtkNativeWindow*>(shell_->nativeWindow(label));
}

std::string Backend::profileDataFolder() {
    g_autofree gchar* path = g_build_filename(g_get_user_data_dir(), context_->config.identifier.c_str(), nullptr);
    return path;
}

void Backend::closeAllWindows() {
    for (const auto& label : shell_->windowLabels()) {
        if (auto* open = window(label)) open->destroy();
    }
    // Each window is closed from its "destroy" signal, and freed from an idle source after it.
    if (!runUntil([&] { return shell_->windowLabels().empty(); }))
        ADD_FAILURE() << "windows still open after they were closed: " << shell_->windowLabels().size();
    // The loop runs a ready source only when none of higher priority is ready, so this one runs
    // after those idle sources: no window is left for the delegate to free once it is gone.
    bool freed = false;
    const guint after = g_idle_add_full(G_PRIORITY_LOW, setFlag, &freed, nullptr);
    if (!runUntil([&] { return freed; })) {
        g_source_remove(after);
        ADD_FAILURE() << "the loop never got to its low-priority sources after the windows closed";
    }
}

LeakWatch::LeakWatch() {
    static int made = 0;
    key_ = g_quark_from_string(("hxqd-leak-watch-" + std::to_string(++made)).c_str());
    // Every window shown and every webview shown or put in a window passes one of these.
    for (const char* signal : {"realize", "parent-set"}) {
        const guint id = g_signal_lookup(signal, GTK_TYPE_WIDGET);
        hooks_.emplace_back(id, g_signal_add_emission_hook(id, 0, onEmission, this, nullptr));
    }
}

LeakWatch::~LeakWatch() {
    for (const auto& [signal, hook] : hooks_) g_signal_remove_emission_hook(signal, hook);
    for (auto& watched : objects_) {
        if (watched.object != nullptr) g_object_steal_qdata(watched.object, key_);
    }
}

gboolean LeakWatch::onEmission(GSignalInvocationHint*, guint count, const GValue* values, gpointer self) {
    if (count > 0) static_cast<LeakWatch*>(self)->track(g_value_get_object(&values[0]));
    return TRUE;  // stays for the next emission
}

void LeakWatch::track(gpointer object) {
    const bool window = GTK_IS_WINDOW(object) && gtk_window_get_window_type(GTK_WINDOW(object)) == GTK_WINDOW_TOPLEVEL;
    if (!window && !WEBKIT_IS_WEB_VIEW(object)) return;
    for (const auto& watched : objects_) {
        if (watched.object == object) return;
    }
    auto& watched = objects_.emplace_back(Watched{G_OBJECT(object), G_OBJECT_TYPE_NAME(object)});
    g_object_set_qdata_full(watched.object, key_, &watched.object, onFinalised);
}

void LeakWatch::onFinalised(gpointer slot) { *static_cast<GObject**>(slot) = nullptr; }

void LeakWatch::destroyOpenWindows() {
    // A window is listed until it is destroyed, however many references it has.
    GList* open = gtk_window_list_toplevels();
    for (GList* item = open; item != nullptr; item = item->next) {
        for (const auto& watched : objects_) {
            if (watched.object != item->data) continue;
            gtk_widget_destroy(GTK_WIDGET(item->data));
            break;
        }
    }
    g_list_free(open);
}

std::vector<std::string> LeakWatch::survivors(std::chrono::milliseconds timeout) {
    const auto allGone = [&] {
        for (const auto& watched : objects_) {
            if (watched.object != nullptr) return false;
        }
        return true;
    };
    // Finalised as the sources that hold their last references (WebKit's, the shell's idle
    // release) run: each notice comes in one of them.
    runUntil(allGone, timeout);
    std::vector<std::string> alive;
    for (const auto& watched : objects_) {
        if (watched.object == nullptr) continue;
        std::string text = watched.kind + " with " + std::to_string(watched.object->ref_count) + " reference(s)";
        if (WEBKIT_IS_WEB_VIEW(watched.object)) {
            const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(watched.object));
            text += std::string(", showing ") + (uri != nullptr ? uri : "nothing");
        } else if (GTK_IS_WINDOW(watched.object)) {
            const char* title = gtk_window_get_title(GTK_WINDOW(watched.object));
            text += std::string(", titled \"") + (title != nullptr ? title : "") + "\"";
        }
        alive.push_back(text);
    }
    return alive;
}

void BackendTest::SetUp() {
    leaks_ = std::make_unique<LeakWatch>();
    backend_ = std::make_unique<Backend>();
}

void BackendTest::TearDown() {
    if (backend_ == nullptr) return;
    // What the shell still holds is watched too, whether it was ever shown or not.
    for (const auto& label : backend().windowLabels()) {
        if (auto* open = windowForTesting(label)) {
            leaks_->track(open->gtkWindow());
            for (const auto& view : open->views()) leaks_->track(view->webView());
        }
    }
    backend_->closeAllWindows();
    leaks_->destroyOpenWindows();
    for (const auto& alive : leaks_->survivors())
        ADD_FAILURE() << "still alive after the test closed its windows: " << alive;

    // The profile goes with its backend: the web context is let go with the shell.
    GObject* context = G_OBJECT(backendWebContext());
    g_object_add_weak_pointer(context, reinterpret_cast<gpointer*>(&context));
    backend_.reset();
    if (!runUntil([&] { return context == nullptr; }, std::chrono::seconds(10))) {
        ADD_FAILURE() << "the backend's web context outlived the backend, with " << context->ref_count
                      << " reference(s)";
        g_object_remove_weak_pointer(context, reinterpret_cast<gpointer*>(&context));
    }
    leaks_.reset();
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

}  // namespace hxqd::testing
