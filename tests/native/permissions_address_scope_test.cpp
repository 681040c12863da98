// Address rules of the scopes, the wildcard matcher and the shell-open pattern.
#include <gtest/gtest.h>

#include <string>

#include "permissions/address_scope.hpp"
#include "permissions/permission_set.hpp"
#include "permissions/shell_open_pattern.hpp"
#include "permissions/wildcard.hpp"

namespace hxqd::permissions {
namespace {

struct Case {
    std::string address;
    bool allowed;
};

const AddressScope& openerScope() {
    static const PermissionSet set("lichuan.localhost", [](std::string_view) { return true; });
    return *set.serviceScope("opener");
}

const AddressScope& fetchScope() {
    static const PermissionSet set("lichuan.localhost", [](std::string_view) { return true; });
    return *set.operationScope(1);
}

TEST(AddressScope, OpenerScopeAllowsWebMailAndPhoneAddressesOnly) {
    const Case cases[] = {
        {"https://example.com", true},
        {"https://any.host.example/path?q=1#f", true},
        {"http://127.0.0.1:17801/vip", true},
        {"http://", true},  // "*" may stand for nothing
        {"mailto:someone@example.com", true},
        {"tel:+861234", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"hxqd://localhost/index.html", false},
        {"HTTPS://example.com", false},  // the rules are matched as written
        {" https://example.com", false},
        {"ftp://example.com", false},
        {"", false},
    };
    for (const auto& [address, allowed] : cases) EXPECT_EQ(openerScope().allows(address), allowed) << address;
    EXPECT_EQ(notAllowedToOpenUrl("file:///etc/passwd"), "Not allowed to open url file:///etc/passwd");
}

TEST(AddressScope, FetchScopeAllowsSubdomainsOfThePlatformDomainOnly) {
    const Case cases[] = {
        {"https://api.lichuan.localhost/v1/items?page=2", true},
        {"http://a.b.lichuan.localhost:8080/", true},
        {"https://API.LICHUAN.LOCALHOST/x", true},
        {"https://lichuan.localhost/", false},      // bare domain
        {"https://evillichuan.localhost/", false},  // not a subdomain
        {"https://lichuan.localhost.evil.example/", false},
        {"https://evil.example/?x=.lichuan.localhost", false},
        {"https://evil.example/a.lichuan.localhost", false},
        {"https://a.lichuan.localhost@evil.example/", false},  // user information
        {"https://user@a.lichuan.localhost/", false},
        {"ftp://a.lichuan.localhost/", false},
        {"wss://a.lichuan.localhost/", false},
        {std::string("https://a.lichuan.localhost/\0x", 29), false},  // NUL inside
        {"not an address", false},
        {"", false},
    };
    for (const auto& [address, allowed] : cases) EXPECT_EQ(fetchScope().allows(address), allowed) << address;
}

// Addresses whose host a lenient parser reads differently from a browser: percent-encoded or
// backslash-separated hosts, user information, and other characters no host name holds. Only
// plain host names (letters, digits, "-", ".") with an optional numeric port are in scope.
TEST(AddressScope, FetchScopeRefusesAuthoritiesThatHideAnotherHost) {
    const Case cases[] = {
        {"https://evil.com%2F.lichuan.localhost/", false},  // decodes to "evil.com/.lichuan..."
        {"https://evil.com%2f.lichuan.localhost/", false},
        {"https://evil.com%5C.lichuan.localhost/", false},  // an encoded backslash
        {"https://a%2Elichuan.localhost/", false},          // an encoded dot
        {"https://%61.lichuan.localhost/", false},          // even an encoded letter
        {"https://evil.com\\.lichuan.localhost/", false},   // browsers end the host at "\"
        {"https://evil.com\\@a.lichuan.localhost/", false},
        {"https://a.lichuan.localhost\\@evil.com/", false},
        {"https://:@a.lichuan.localhost/", false},  // empty user information
        {"https://@a.lichuan.localhost/", false},
        {"https://a.lichuan.localhost:80@evil.com/", false},
        {"https://evil.com#.lichuan.localhost/", false},
        {"https://evil.com?.lichuan.localhost/", false},
        {"https://evil.com;.lichuan.localhost/", false},
        {"https://evil.com,.lichuan.localhost/", false},
        {"https://evil.com!.lichuan.localhost/", false},
        {"https://evil_com.lichuan.localhost/", false},
        {"https://evil com.lichuan.localhost/", false},
        {"https://[::1].lichuan.localhost/", false},
        {"https://a.lichuan.localhost:x/", false},  // a port is digits only
        {"https://a.lichuan.localhost:99999/", false},
        {"https://a.lichuan.localhost:443:80/", false},
        {"https://a.lichuan.localhost./", false},            // a trailing dot is another name
        {"https://\xE4\xB8\xAD.lichuan.localhost/", false},  // raw UTF-8
        // Plain hosts stay in scope, with or without port, path, query and fragment.
        {"https://a-b.c9.lichuan.localhost:17801/p%20q?x=%2F#f", true},
        {"http://A.LiChuan.LocalHost", true},
        {"https://a.lichuan.localhost/x\\y", true},  // after the host a "\" is only a path
    };
    for (const auto& [address, allowed] : cases) EXPECT_EQ(fetchScope().allows(address), allowed) << address;
}

TEST(AddressScope, DenyRulesOverrideAllowRules) {
    const AddressScope scope{{AddressRule::wildcard("https://*")}, {AddressRule::wildcard("https://bad.example/*")}};
    EXPECT_TRUE(scope.allows("https://good.example/"));
    EXPECT_FALSE(scope.allows("https://bad.example/x"));
    EXPECT_FALSE(AddressScope{}.allows("https://good.example/"));
}

TEST(Wildcard, MatchesTheWholeText) {
    struct WildcardCase {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const WildcardCase cases[] = {
        {"*", "", true},
        {"*", "any/thing", true},
        {"login", "login", true},
        {"login", "login2", false},
        {"a*c", "abc/xyz/c", true},
        {"a*c", "abcd", false},
        {"*b*", "aaab", true},
        {"**", "x", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXcYb", false},
        {"", "", true},
        {"", "x", false},
    };
    for (const auto& [pattern, text, matches] : cases)
        EXPECT_EQ(wildcardMatch(pattern, text), matches) << pattern << " / " << text;
    // Long hostile input finishes quickly.
    EXPECT_FALSE(wildcardMatch("*a*a*a*a*a*b", std::string(20000, 'a')));
}

TEST(ShellOpenPattern, NeedsAKnownPrefixAWordCharacterAndOneMore) {
    const Case cases[] = {
        {"https://example.com", true},
        {"http://ab", true},
        {"mailto:someone@example.com", true},
        {"tel:12", true},
        {"https://", false},
        {"https://a", false},             // a word character but nothing after it
        {"https:///example.com", false},  // the character after "https://" is not a word character
        {"https://-example.com", false},
        {"https://_x", true},  // "_" is a word character
        {"tel:+12345", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"HTTPS://example.com", false},
        {" https://example.com", false},
        {"https://a\nb", false},  // "." does not match a line break
        {"", false},
        {"https://example.com/" + std::string(1 << 20, 'a'), true},  // long addresses are fine
    };
    for (const auto& [address, allowed] : cases) EXPECT_EQ(shellOpenAllowed(address), allowed) << address.substr(0, 40);
}

}  // namespace
}  // namespace hxqd::permissions
