#pragma once
// Lossy UTF-8 decoding: bytes that do not form valid UTF-8 become U+FFFD, one replacement
// character per maximal invalid subsequence (the WHATWG/Unicode "substitution of maximal subparts").

#include <string>
#include <string_view>

namespace hxqd::text {

std::string toValidUtf8(std::string_view bytes);

}  // namespace hxqd::text
