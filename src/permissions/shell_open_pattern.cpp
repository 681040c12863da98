#include "permissions/shell_open_pattern.hpp"

#include <regex>
#include <string>

namespace hxqd::permissions {

bool shellOpenAllowed(std::string_view address) {
    static const std::regex pattern(std::string(kShellOpenPattern), std::regex::ECMAScript);
    // Whether the pattern matches depends only on the address's first characters: the longest
    // prefix ("https://"), one word character and one more character. std::regex recurses once
    // per character it consumes, so it sees only that much and long addresses cannot exhaust
    // the stack.
    constexpr std::size_t kDecidingLength = 32;
    const auto head = address.substr(0, kDecidingLength);
    return std::regex_search(head.begin(), head.end(), pattern);
}

}  // namespace hxqd::permissions
