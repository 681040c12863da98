#pragma once
// The compiled-in front end: every file of the front-end build, brotli-compressed, sorted by path.
// The build generates the one instance (tools/embed-assets); nothing is read from disk at run time.

#include <cstddef>
#include <span>
#include <string_view>

namespace hxqd::assets {

struct AssetEntry {
    std::string_view path;        // always begins with "/"
    std::string_view compressed;  // brotli stream
    std::size_t uncompressedSize;
};

struct AssetTable {
    std::span<const AssetEntry> entries;  // sorted by path

    const AssetEntry* find(std::string_view path) const;
};

}  // namespace hxqd::assets
