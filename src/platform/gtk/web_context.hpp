#pragma once
// The one web context of the process: a persistent per-user profile, the front end's custom
// scheme served from the asset table, the web-process sandbox, and (in automation builds) the
// WebDriver hooks.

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

}  // namespace hxqd::platform::gtk
