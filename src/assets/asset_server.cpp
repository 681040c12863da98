#include "assets/asset_server.hpp"

#include <algorithm>
#include <array>

#include <brotli/decode.h>
#include <glib.h>

#include "assets/content_type.hpp"
#include "common/utf8.hpp"

namespace hxqd::assets {
namespace {

// "%XX" becomes the byte XX; a path with a broken escape ("%zz") is kept as it is.
std::string percentDecode(std::string_view s) {
    g_autoptr(GBytes) bytes = g_uri_unescape_bytes(s.data(), static_cast<gssize>(s.size()), nullptr, nullptr);
    if (bytes == nullptr) return std::string(s);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    return std::string(data, size);
}

}  // namespace

std::string pathOfAddress(std::string_view address) {
    const std::string text(address);
    g_autofree char* path = nullptr;
    if (!g_uri_split(text.c_str(), G_URI_FLAGS_ENCODED, nullptr, nullptr, nullptr, nullptr, &path, nullptr, nullptr,
                     nullptr) ||
        path == nullptr || *path == '\0') {
        return "/";
    }
    return path;
}

std::string lookupKey(std::string_view rawPath) {
    if (!rawPath.empty() && rawPath.back() == '/') rawPath.remove_suffix(1);
    std::string path = text::toValidUtf8(percentDecode(rawPath));
    if (path.empty()) {
        path = "index.html";
    } else if (path.front() == '/' || path.front() == '\\') {
        // Only a leading separator goes: cutting any other first byte could split a UTF-8 character.
        path.erase(0, 1);
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    return "/" + path;
}

std::optional<std::string> decompressEntry(const AssetEntry& entry) {
    // One byte more than the table says, so that a stream longer than its entry is noticed.
    std::string out(entry.uncompressedSize + 1, '\0');
    std::size_t decodedSize = out.size();
    const auto result =
        BrotliDecoderDecompress(entry.compressed.size(), reinterpret_cast<const uint8_t*>(entry.compressed.data()),
                                &decodedSize, reinterpret_cast<uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != entry.uncompressedSize) return std::nullopt;
    out.resize(decodedSize);
    return out;
}

std::optional<ServedAsset> serveAsset(const AssetTable& table, std::string_view rawPath) {
    const std::string key = lookupKey(rawPath);
    const std::array<std::string, 4> candidates{key, key + ".html", key + "/index.html", "/index.html"};
    for (const auto& candidate : candidates) {
        const AssetEntry* entry = table.find(candidate);
        if (entry == nullptr) continue;
        auto body = decompressEntry(*entry);
        if (!body) continue;  // a corrupt entry counts as absent
        ServedAsset served;
        served.contentType = std::string(contentTypeFor(key, *body));
        served.body = std::move(*body);
        served.key = candidate;
        return served;
    }
    return std::nullopt;
}

}  // namespace hxqd::assets
