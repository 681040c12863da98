#pragma once
// Whole-text wildcard matching: "*" stands for any run of characters ("/" included); every other
// character stands for itself.

#include <string_view>

namespace hxqd::permissions {

bool wildcardMatch(std::string_view pattern, std::string_view text);

}  // namespace hxqd::permissions
