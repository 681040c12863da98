#pragma once
// The front end's own origin (a custom scheme the shell serves from the asset table), the
// development server that replaces it in development builds, and how page addresses relate to it.

#include <string>
#include <string_view>

namespace hxqd::config {

inline constexpr std::string_view kFrontEndScheme = "hxqd";
inline constexpr std::string_view kFrontEndHost = "localhost";
inline constexpr std::string_view kFrontEndOrigin = "hxqd://localhost";
inline constexpr std::string_view kDevServerOrigin = "http://localhost:1420";

// The origin pages are loaded from in this build: the dev server in development builds.
std::string_view pageOrigin();

// An absolute address stays as it is; a relative one ("index.html?x", "/?src=...") is joined to
// the page origin.
std::string resolvePageAddress(std::string_view address);

// Whether an address lies on the front end's origin (or, in development builds, the dev server).
bool isFrontEndAddress(std::string_view address);

// The origin with its port dropped ("http://localhost:1420" -> "http://localhost"): WebKit's
// user-script patterns match a host alone, and a pattern with a port matches nothing.
std::string originWithoutPort(std::string_view origin);

// Scheme and authority of an absolute address, lower-cased ("https://example.com:8080"); empty
// when the address has none.
std::string originOf(std::string_view address);

}  // namespace hxqd::config
