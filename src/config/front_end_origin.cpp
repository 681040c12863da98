#include "config/front_end_origin.hpp"

#include <algorithm>
#include <cctype>

#include "config/build_options.hpp"

namespace hxqd::config {
namespace {

bool hasScheme(std::string_view address) {
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const auto scheme = address.substr(0, colon);
    return std::isalpha(static_cast<unsigned char>(scheme[0])) &&
           std::all_of(scheme.begin(), scheme.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
           });
}

}  // namespace

std::string_view pageOrigin() { return build::kDevServer ? kDevServerOrigin : kFrontEndOrigin; }

std::string resolvePageAddress(std::string_view address) {
    if (hasScheme(address)) return std::string(address);
    std::string resolved(pageOrigin());
    if (address.empty() || address.front() != '/') resolved.push_back('/');
    resolved.append(address);
    return resolved;
}

std::string originOf(std::string_view address) {
    const auto sep = address.find("://");
    if (sep == std::string_view::npos || !hasScheme(address)) return {};
    auto end = address.find_first_of("/?#", sep + 3);
    std::string origin(address.substr(0, end == std::string_view::npos ? address.size() : end));
    // User information never belongs to an origin; an address carrying it is not ours.
    if (origin.find('@') != std::string::npos) return {};
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return origin;
}

std::string originWithoutPort(std::string_view origin) {
    std::string result(origin);
    const auto hostStart = result.find("://");
    if (hostStart == std::string::npos) return result;
    // An IPv6 host is bracketed; its port follows the closing bracket.
    const auto searchFrom = result.find(']', hostStart);
    const auto colon = result.find(':', searchFrom == std::string::npos ? hostStart + 3 : searchFrom);
    if (colon != std::string::npos) result.resize(colon);
    return result;
}

bool isFrontEndAddress(std::string_view address) {
    const auto origin = originOf(address);
    if (origin == kFrontEndOrigin) return true;
    return build::kDevServer && origin == kDevServerOrigin;
}

}  // namespace hxqd::config
