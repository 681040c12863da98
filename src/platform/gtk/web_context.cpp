#include "platform/gtk/web_context.hpp"

#include <cstdio>

#include <glib.h>

#include "config/build_options.hpp"
#include "config/front_end_origin.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/download_guard.hpp"
#include "platform/gtk/game_threads.hpp"
#include "platform/gtk/gtk_platform_delegate.hpp"
#include "platform/gtk/page_view.hpp"
#include "platform/posix/file_mask.hpp"
#include "platform/posix/private_folder.hpp"
#include "shell/page_rules.hpp"

namespace hxqd::platform::gtk {
namespace {

std::string userFolder(const char* base, const std::string& identifier, const char* sub = nullptr) {
    g_autofree gchar* path = g_build_filename(base, identifier.c_str(), sub, nullptr);
    return path;
}

// What the WebDriver hooks need; lives as long as the process.
struct AutomationHooks {
    WebContextOptions options;
    GtkPlatformDelegate* delegate;
};

WebKitWebView* onAutomationCreateWebView(WebKitAutomationSession*, GtkPlatformDelegate* delegate) {
    return delegate->viewForAutomation();
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, AutomationHooks* hooks) {
    g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
    webkit_application_info_set_name(info, hooks->options.applicationName.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(hooks->options.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                        static_cast<guint64>(micro));
    webkit_automation_session_set_application_info(session, info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(onAutomationCreateWebView), hooks->delegate);
}

bool openDownloadInBrowser(WebKitWebView* view, const std::string& address, gpointer) {
    PageView* page = PageView::of(view);
    return page != nullptr && page->openDownloadInBrowser(address);
}

constexpr double kMemoryMeasureIntervalSeconds = 120;

// A context on the profile's data manager: the web-process sandbox, the memory measure's
// interval, and no download saved to disk.
WebKitWebContext* newContext(WebKitWebsiteDataManager* data) {
    // Every web process measures its own memory on a timer, to release its caches once it has
    // grown past a share of the limit. Each measure reads /proc/self/smaps (some 1,250 mappings,
    // about 10 ms); at WebKit's 30 s that is nearly all an idle page's process does, and the game
    // window keeps two of them for hours. Two minutes is soon enough for one page's own growth;
    // memory running short on the machine reaches every web process apart from this, through the
    // program's own pressure monitor, which looks every few seconds.
    WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_poll_interval(pressure, kMemoryMeasureIntervalSeconds);
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                    "memory-pressure-settings", pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    refuseDownloads(context, openDownloadInBrowser, nullptr);
    return context;
}

}  // namespace

WebKitWebContext* makeWebContext(const WebContextOptions& options, const assets::AssetTable& assets,
                                 GtkPlatformDelegate& delegate) {
    // Cookies and local storage of the front end's origin outlive the process in
    // $XDG_DATA_HOME/<identifier>.
    const std::string dataFolder = userFolder(g_get_user_data_dir(), options.identifier);
    const std::string cacheFolder = userFolder(g_get_user_cache_dir(), options.identifier);
    // The remembered session and the cookies are the player's alone: private folders, and every
    // file this process and WebKit's processes write there readable by the player only.
    restrictNewFilesToUser();
    std::string problem = makePrivateFolder(dataFolder);
    if (problem.empty()) problem = makePrivateFolder(cacheFolder);
    g_autoptr(WebKitWebsiteDataManager) data = nullptr;
    if (problem.empty()) {
        // A game page may keep as much as a Chromium webview lets it: up to 60 % of the volume (as
        // WebKit measures it) for one site, 80 % for all sites (storage.estimate() reports the first).
        data = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
                                                        dataFolder.c_str(), "base-cache-directory", cacheFolder.c_str(),
                                                        "origin-storage-ratio", shell::kSiteShareOfDisk,
                                                        "total-storage-ratio", shell::kAllSitesShareOfDisk, nullptr));
    } else {
        // Another user could read or plant what the profile holds there. No other place under the
        // same folders would be safer (whoever controls them can take any name in advance), so the
        // profile lives in memory: the player signs in as usual, but nothing outlasts the process.
        std::fprintf(stderr,
                     "hxqd: the profile cannot be kept private (%s); this session is kept in memory only: "
                     "the sign-in will not be remembered and the game's saves are lost when the program ends\n",
                     problem.c_str());
        data = webkit_website_data_manager_new_ephemeral();
    }
    webkit_website_data_manager_set_itp_enabled(data, FALSE);
    WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data);
    if (problem.empty()) {
        const std::string cookieFile = userFolder(g_get_user_data_dir(), options.identifier, "cookies.sqlite");
        webkit_cookie_manager_set_persistent_storage(cookies, cookieFile.c_str(),
                                                     WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);

    WebKitWebContext* context = newContext(data);

    // Secure and CORS-enabled, but not "local": a local scheme breaks same-origin fetches.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    const std::string scheme(config::kFrontEndScheme);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    registerAssetScheme(context, scheme, assets);

    if (build::kAutomation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        auto* hooks = new AutomationHooks{options, &delegate};
        g_signal_connect(context, "automation-started", G_CALLBACK(onAutomationStarted), hooks);
    }
    return context;
}

WebKitWebContext* makeGameThreadsContext(WebKitWebContext* mainContext) {
    std::string problem;
    const std::string extensions = gameThreadsExtensionFolder(problem);
    if (extensions.empty()) {
        std::fprintf(stderr, "hxqd: game pages get no shared memory (threads): %s\n", problem.c_str());
        return nullptr;
    }
    WebKitWebContext* context = newContext(webkit_web_context_get_website_data_manager(mainContext));
    makeContextThreaded(context, extensions);
    return context;
}

}  // namespace hxqd::platform::gtk
