#pragma once
// How the shell answers a request to the front end's own origin from the asset table: the path
// rules, the index-page fallbacks, per-request decompression and the content type.

#include <optional>
#include <string>
#include <string_view>

#include "assets/asset_table.hpp"

namespace hxqd::assets {

struct ServedAsset {
    int status = 200;
    std::string contentType;
    std::string body;
    std::string key;  // the table entry that was served
};

// The path component of an absolute address ("scheme://host/path?query#fragment"), still
// percent-encoded; "/" when the address has none.
std::string pathOfAddress(std::string_view address);

// The lookup key for a raw request path: trailing slash dropped, percent-decoded as UTF-8 with
// replacement characters, "\" read as "/", empty path meaning "/index.html".
std::string lookupKey(std::string_view rawPath);

// Serves a request path. Empty when not even "/index.html" can be served.
std::optional<ServedAsset> serveAsset(const AssetTable& table, std::string_view rawPath);

// Decompresses an entry; empty when the stream is corrupt or its size differs from the table's.
std::optional<std::string> decompressEntry(const AssetEntry& entry);

}  // namespace hxqd::assets
