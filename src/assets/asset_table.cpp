/*
 * Finds an asset by exact path with a binary search, which needs the entries in bytewise path
 * order.
 */
#include "assets/asset_table.hpp"

#include <algorithm>

namespace hxqd::assets {

const AssetEntry* AssetTable::find(std::string_view path) const {
    const auto it = std::lower_bound(entries.begin(), entries.end(), path,
                                     [](const AssetEntry& e, std::string_view p) { return e.path < p; });
    // The search may stop at a greater path.
    return (it != entries.end() && it->path == path) ? &*it : nullptr;
}

}  // namespace hxqd::assets
