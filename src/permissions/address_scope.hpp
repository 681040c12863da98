#pragma once
// Address scopes: allow and deny lists of rules over a whole address. An address is allowed when
// it matches at least one allow rule and no deny rule.

#include <string>
#include <string_view>
#include <vector>

namespace hxqd::permissions {

class AddressRule {
public:
    // "*" stands for any run of characters, "/" included ("https://*", "mailto:*").
    static AddressRule wildcard(std::string pattern);
    // "(http|https)://*.<domain>": http or https, a host strictly below `domain`, any port, path
    // and query. The host must be written plainly (letters, digits, "-" and "."; no user
    // information, percent-encoding or backslash), so that no parser can read another host in it.
    static AddressRule httpSubdomainOf(std::string domain);

    bool matches(std::string_view address) const;
    // The rule as written in the permission set.
    const std::string& text() const { return text_; }

private:
    enum class Kind { Wildcard, HttpSubdomain };
    AddressRule(Kind kind, std::string value, std::string text)
        : kind_(kind), value_(std::move(value)), text_(std::move(text)) {}

    Kind kind_;
    std::string value_;  // the pattern, or the lower-cased domain
    std::string text_;
};

struct AddressScope {
    std::vector<AddressRule> allow;
    std::vector<AddressRule> deny;

    bool allows(std::string_view address) const;
};

}  // namespace hxqd::permissions
