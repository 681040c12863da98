#pragma once
// Serves the front end's custom scheme from the asset table (src/assets decides what to serve).

#include <string>

#include <webkit2/webkit2.h>

#include "assets/asset_table.hpp"

namespace hxqd::platform::gtk {

void registerAssetScheme(WebKitWebContext* context, const std::string& scheme, const assets::AssetTable& assets);

}  // namespace hxqd::platform::gtk
