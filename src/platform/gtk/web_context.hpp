#pragma once
// The web contexts of the process: the main one (a persistent per-user profile, the front end's
// custom scheme served from the asset table, the web-process sandbox, and in automation builds
// the WebDriver hooks), and the one for game pages that ask for shared memory, on the same profile.

#include <string>

#include <webkit2/webkit2.h>

#include "assets/asset_table.hpp"

namespace hxqd::platform::gtk {

class GtkPlatformDelegate;

struct WebContextOptions {
    std::string identifier;       // names the per-user data folder
    std::string applicationName;  // reported to WebDriver
    std::string version;
};

// A new context (the caller's reference).
WebKitWebContext* makeWebContext(const WebContextOptions& options, const assets::AssetTable& assets,
                                 GtkPlatformDelegate& delegate);

// The context of game pages that ask for shared memory (see game_threads.hpp), on the main
// context's profile; null, said on stderr, when its web-process extension cannot be used.
WebKitWebContext* makeGameThreadsContext(WebKitWebContext* mainContext);

}  // namespace hxqd::platform::gtk
