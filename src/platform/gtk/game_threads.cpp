/*
 * Finds the web-process extension beside the module holding this code, sets up a web context to
 * load it, and reads from a response's headers whether its page asks for isolation. The folder
 * path from gameThreadsExtensionFolder goes to makeContextThreaded, which also marks the context;
 * runsGameThreads later finds that mark through a view's context. Set the context up before its
 * first web process starts, because a process gets the extension and its data at launch.
 */
#include "platform/gtk/game_threads.hpp"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "config/cross_origin_isolation.hpp"
#include "platform/posix/trusted_path.hpp"

namespace hxqd::platform::gtk {
namespace {

constexpr char kThreadedKey[] = "hxqd-game-threads";
constexpr char kExtensionFolder[] = "web-process";
constexpr char kExtensionFile[] = "libhxqd-web-process.so";

std::string problemWith(const std::filesystem::path& path, uid_t user) {
    struct stat info {};
    // lstat does not follow a symbolic link, so the link's own owner and mode are judged, not its
    // target's.
    if (lstat(path.c_str(), &info) != 0) return path.string() + " is missing";
    const PathFault fault = judgeEntry(info.st_uid, info.st_mode, user);
    if (fault != PathFault::None) return path.string() + " is " + describe(fault);
    return {};
}

}  // namespace

std::string gameThreadsExtensionFolder(std::string& problem) {
    // The shell module was loaded only from a folder nobody else can change; the extension's
    // folder sits in it, so only the folder and the module file themselves remain to check.
    Dl_info module{};
    // The address of a function in this module makes dladdr name the file this code was loaded
    // from.
    if (dladdr(reinterpret_cast<void*>(&gameThreadsExtensionFolder), &module) == 0 || module.dli_fname == nullptr) {
        problem = "the shell module's folder is unknown";
        return {};
    }
    const std::filesystem::path folder = std::filesystem::path(module.dli_fname).parent_path() / kExtensionFolder;
    const uid_t user = geteuid();
    problem = problemWith(folder, user);
    // Checked only if the folder passed, so `problem` keeps the first fault found.
    if (problem.empty()) problem = problemWith(folder / kExtensionFile, user);
    return problem.empty() ? folder.string() : std::string();
}

void makeContextThreaded(WebKitWebContext* context, const std::string& extensionFolder) {
    webkit_web_context_set_web_extensions_directory(context, extensionFolder.c_str());
    GVariantDict data;
    g_variant_dict_init(&data, nullptr);
    g_variant_dict_insert(&data, "threads", "b", TRUE);
    webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_dict_end(&data));
    // Any non-null value serves as the mark, since runsGameThreads compares it with null only.
    g_object_set_data(G_OBJECT(context), kThreadedKey, GINT_TO_POINTER(1));
}

bool runsGameThreads(WebKitWebView* view) {
    return g_object_get_data(G_OBJECT(webkit_web_view_get_context(view)), kThreadedKey) != nullptr;
}

bool responseAsksForIsolation(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    if (headers == nullptr) return false;
    const char* opener = soup_message_headers_get_one(headers, "Cross-Origin-Opener-Policy");
    const char* embedder = soup_message_headers_get_one(headers, "Cross-Origin-Embedder-Policy");
    return config::asksForCrossOriginIsolation(opener ? opener : "", embedder ? embedder : "");
}

}  // namespace hxqd::platform::gtk
