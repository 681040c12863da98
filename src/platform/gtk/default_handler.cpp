#include "platform/gtk/default_handler.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/posix/file_mask.hpp"

namespace hxqd::platform::gtk {
namespace {

// Runs in the started program's process, between fork and exec.
void inPlayersChild(gpointer) { restorePlayerFileMask(); }

}  // namespace

bool openInDefaultHandler(const std::string& address, std::string& problem) {
    const char* scheme = g_uri_peek_scheme(address.c_str());
    g_autoptr(GAppInfo) app = scheme != nullptr ? g_app_info_get_default_for_uri_scheme(scheme) : nullptr;
    if (app == nullptr) {
        problem = "no program opens such addresses";
        return false;
    }
    GList uris{const_cast<char*>(address.c_str()), nullptr, nullptr};
    g_autoptr(GError) error = nullptr;
    bool started = false;
    if (G_IS_DESKTOP_APP_INFO(app)) {
        // What g_app_info_launch_uris does for a desktop entry, with the mask given back in the child.
        started =
            g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(app), &uris, nullptr, G_SPAWN_SEARCH_PATH,
                                                      inPlayersChild, nullptr, nullptr, nullptr, &error);
    } else {
        problem = "the default program for such addresses is not a desktop entry";
    }
    if (error != nullptr) problem = error->message;
    return started;
}

}  // namespace hxqd::platform::gtk
