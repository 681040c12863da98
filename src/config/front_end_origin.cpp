#include "config/front_end_origin.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "config/build_options.hpp"

namespace hxqd::config {
namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Scheme and authority of a parsed address; `withPort` false drops the port.
std::string originOfUri(GUri* uri, bool withPort) {
    const char* host = g_uri_get_host(uri);
    if (host == nullptr || *host == '\0') return {};
    std::string origin = lowerCase(g_uri_get_scheme(uri)) + "://";
    // GLib hands back an IPv6 host without its brackets.
    const std::string hostText = lowerCase(host);
    origin += hostText.find(':') != std::string::npos ? "[" + hostText + "]" : hostText;
    if (withPort && g_uri_get_port(uri) != -1) origin += ":" + std::to_string(g_uri_get_port(uri));
    return origin;
}

// Yields null when GLib rejects the text, as it does a relative address; the caller owns the
// reference and releases it through g_autoptr.
GUri* parseAbsolute(std::string_view address) {
    const std::string text(address);
    return g_uri_parse(text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_NON_DNS), nullptr);
}

}  // namespace

std::string_view pageOrigin() { return build::kDevServer ? kDevServerOrigin : kFrontEndOrigin; }

// An address that starts with "//" has no scheme, so it too is appended and stays on the page
// origin; an empty one becomes the origin plus "/".
std::string resolvePageAddress(std::string_view address) {
    const std::string text(address);
    if (g_uri_peek_scheme(text.c_str()) != nullptr) return text;
    std::string resolved(pageOrigin());
    if (address.empty() || address.front() != '/') resolved.push_back('/');
    resolved.append(address);
    return resolved;
}

std::string originOf(std::string_view address) {
    g_autoptr(GUri) uri = parseAbsolute(address);
    // User information never belongs to an origin; an address carrying it is not ours.
    if (uri == nullptr || g_uri_get_userinfo(uri) != nullptr) return {};
    return originOfUri(uri, true);
}

std::string originWithoutPort(std::string_view origin) {
    g_autoptr(GUri) uri = parseAbsolute(origin);
    // Text that does not parse comes back unchanged, while a parsed address without a host gives
    // an empty string.
    if (uri == nullptr) return std::string(origin);
    return originOfUri(uri, false);
}

bool isFrontEndAddress(std::string_view address) {
    const auto origin = originOf(address);
    if (origin == kFrontEndOrigin) return true;
    return build::kDevServer && origin == kDevServerOrigin;
}

}  // namespace hxqd::config
