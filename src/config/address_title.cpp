#include "config/address_title.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace hxqd::config {
namespace {

// Hosts longer than this are shown by their end.
constexpr std::size_t kLongestHost = 64;
constexpr std::string_view kEllipsis = "\u2026";

struct UriDeleter {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};
struct CharsDeleter {
    void operator()(char* text) const { g_free(text); }
};

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

int defaultPort(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    return -1;
}

// The host as a title may show it: ASCII (punycode for international names), lower case, and
// anything but letters, digits, '.', '-', '_' and ':' percent-encoded so that no control or
// direction character reaches the title bar.
std::string displayHost(const char* host) {
    std::unique_ptr<char, CharsDeleter> ascii(g_hostname_to_ascii(host));
    const std::string name = lowered(ascii ? ascii.get() : host);
    std::unique_ptr<char, CharsDeleter> escaped(g_uri_escape_string(name.c_str(), ".-_:", FALSE));
    std::string shown = escaped ? escaped.get() : "";
    if (shown.find(':') != std::string::npos) shown = "[" + shown + "]";  // IPv6
    if (shown.size() > kLongestHost) shown = std::string(kEllipsis) + shown.substr(shown.size() - (kLongestHost - 1));
    return shown;
}

}  // namespace

std::string titleForAddress(std::string_view address) {
    const std::string text(address);
    std::unique_ptr<GUri, UriDeleter> uri(
        g_uri_parse(text.c_str(), GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr));
    if (!uri) return {};
    const std::string scheme = lowered(g_uri_get_scheme(uri.get()));
    const char* host = g_uri_get_host(uri.get());
    if (host == nullptr || *host == '\0') return scheme + ":";
    std::string title = scheme;
    title += "://";
    title += displayHost(host);
    const int port = g_uri_get_port(uri.get());
    if (port >= 0 && port != defaultPort(scheme)) title += ":" + std::to_string(port);
    return title;
}

bool hasUserInfo(std::string_view address) {
    // Read by hand rather than by a parser, so that no address a parser gives up on slips past:
    // an '@' anywhere in the authority (which a web browser also ends at '\').
    const auto start = address.find("://");
    if (start == std::string_view::npos) return false;
    const auto authority = address.substr(start + 3, address.find_first_of("/?#\\", start + 3) - (start + 3));
    return authority.find('@') != std::string_view::npos;
}

}  // namespace hxqd::config
