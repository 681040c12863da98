/*
 * Picks a content type in three steps: the leading bytes of the body, then the extension of the
 * requested path, then HTML as the fallback. Bytes win over the extension, so a PNG requested as
 * "/a.txt" is served as image/png.
 */
#include "assets/content_type.hpp"

#include <array>
#include <utility>

namespace hxqd::assets {
namespace {

// substr clamps to the length of s, so a shorter body simply compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string_view sniffPicture(std::string_view body) {
    if (startsWith(body, "\x89PNG\r\n\x1a\n")) return "image/png";
    if (startsWith(body, "\xFF\xD8\xFF")) return "image/jpeg";
    if (startsWith(body, "GIF87a") || startsWith(body, "GIF89a")) return "image/gif";
    // Bytes 4 to 7 hold the RIFF size and are skipped; the length check keeps substr(8, 4) in
    // range.
    if (body.size() >= 12 && startsWith(body, "RIFF") && body.substr(8, 4) == "WEBP") return "image/webp";
    return {};
}

// Cutting at the last slash first keeps a dot in a directory out: "/v1.2/app" gives nothing,
// "/a.min.js" gives "js".
std::string_view extensionOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kByExtension{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"svg", "image/svg+xml"},
    {"json", "application/json"},
    {"txt", "text/plain"},
    {"ico", "image/vnd.microsoft.icon"},
    {"wasm", "application/wasm"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"webmanifest", "application/manifest+json"},
}};

}  // namespace

std::string_view contentTypeFor(std::string_view requestedPath, std::string_view body) {
    const auto extension = extensionOf(requestedPath);
    // SVG is text and is never judged by its bytes.
    if (extension != "svg") {
        if (auto picture = sniffPicture(body); !picture.empty()) return picture;
    }
    // The comparison is case-sensitive, so "JS" falls through to HTML.
    for (const auto& [ext, type] : kByExtension) {
        if (ext == extension) return type;
    }
    return "text/html";
}

}  // namespace hxqd::assets
