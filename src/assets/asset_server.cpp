#include "assets/asset_server.hpp"

#include <algorithm>
#include <array>

#include <brotli/decode.h>

#include "assets/content_type.hpp"
#include "common/utf8.hpp"

namespace hxqd::assets {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" becomes the byte XX; a "%" not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = hexValue(s[i + 1]);
            const int lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

}  // namespace

std::string_view pathOfAddress(std::string_view address) {
    auto rest = address;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
        rest.remove_prefix(scheme + 3);
        const auto pathStart = rest.find_first_of("/?#");
        rest = pathStart == std::string_view::npos ? std::string_view{} : rest.substr(pathStart);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    return rest.empty() ? std::string_view{"/"} : rest;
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
    const auto result = BrotliDecoderDecompress(entry.compressed.size(),
                                                reinterpret_cast<const uint8_t*>(entry.compressed.data()),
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
