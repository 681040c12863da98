#include "permissions/address_scope.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <memory>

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

bool isHttpSubdomain(std::string_view address, const std::string& domain) {
    // Addresses with NUL or other control characters are never in scope.
    if (std::any_of(address.begin(), address.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return false;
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
        case Kind::Wildcard: return wildcardMatch(value_, address);
        case Kind::HttpSubdomain: return isHttpSubdomain(address, value_);
    }
    return false;
}

bool AddressScope::allows(std::string_view address) const {
    const auto hit = [address](const AddressRule& rule) { return rule.matches(address); };
    return std::any_of(allow.begin(), allow.end(), hit) && std::none_of(deny.begin(), deny.end(), hit);
}

}  // namespace hxqd::permissions
