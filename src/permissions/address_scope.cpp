#include "permissions/address_scope.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "permissions/wildcard.hpp"

namespace hxqd::permissions {
namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

struct UriDeleter {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};

bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isHostCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isAsciiDigit(c) || c == '-' || c == '.';
}

// The authority as written: after "<scheme>://", up to the first "/", "?" or "#". It must be a
// plain host name with an optional numeric port. Parsers disagree about anything else (a
// percent-encoded host is decoded by some and not by others, browsers end the host at "\",
// user information hides the real host), so none of it is in scope.
bool isPlainHostAndPort(std::string_view address) {
    const auto start = address.find("://");
    if (start == std::string_view::npos) return false;
    auto authority = address.substr(start + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    const auto colon = authority.find(':');
    const auto host = authority.substr(0, colon);
    if (host.empty() || !std::all_of(host.begin(), host.end(), [](unsigned char c) { return isHostCharacter(c); }))
        return false;
    if (colon == std::string_view::npos) return true;
    const auto port = authority.substr(colon + 1);
    return !port.empty() && port.size() <= 5 &&
           std::all_of(port.begin(), port.end(), [](unsigned char c) { return isAsciiDigit(c); }) &&
           std::stoul(std::string(port)) <= 65535;
}

bool isHttpSubdomain(std::string_view address, const std::string& domain) {
    // Addresses with NUL or other control characters are never in scope.
    if (std::any_of(address.begin(), address.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return false;
    if (!isPlainHostAndPort(address)) return false;
    const std::string text(address);
    std::unique_ptr<GUri, UriDeleter> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!uri) return false;
    const std::string scheme = lowerAscii(g_uri_get_scheme(uri.get()));
    if (scheme != "http" && scheme != "https") return false;
    if (g_uri_get_userinfo(uri.get()) != nullptr) return false;
    const char* rawHost = g_uri_get_host(uri.get());
    if (rawHost == nullptr) return false;
    const std::string host = lowerAscii(rawHost);
    const std::string suffix = "." + domain;
    if (host.size() <= suffix.size() || host.compare(host.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    return host.front() != '.';
}

}  // namespace

AddressRule AddressRule::wildcard(std::string pattern) {
    std::string text = pattern;
    return AddressRule(Kind::Wildcard, std::move(pattern), std::move(text));
}

AddressRule AddressRule::httpSubdomainOf(std::string domain) {
    std::string text = "(http|https)://*." + domain;
    return AddressRule(Kind::HttpSubdomain, lowerAscii(domain), std::move(text));
}

bool AddressRule::matches(std::string_view address) const {
    switch (kind_) {
        case Kind::Wildcard:
            return wildcardMatch(value_, address);
        case Kind::HttpSubdomain:
            return isHttpSubdomain(address, value_);
    }
    return false;
}

bool AddressScope::allows(std::string_view address) const {
    const auto hit = [address](const AddressRule& rule) { return rule.matches(address); };
    return std::any_of(allow.begin(), allow.end(), hit) && std::none_of(deny.begin(), deny.end(), hit);
}

}  // namespace hxqd::permissions
