#pragma once
// The address pattern that restricts `shell.open`: a "mailto:", "tel:", "http://" or "https://"
// prefix, a word character, then at least one more character.

#include <string_view>

namespace hxqd::permissions {

inline constexpr std::string_view kShellOpenPattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

bool shellOpenAllowed(std::string_view address);

}  // namespace hxqd::permissions
