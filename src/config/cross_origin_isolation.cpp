#include "config/cross_origin_isolation.hpp"

namespace hxqd::config {
namespace {

// The policy's token: what comes before any parameter, without the whitespace around it.
std::string_view token(std::string_view value) {
    value = value.substr(0, value.find(';'));
    constexpr std::string_view kSpace = " \t";
    const auto first = value.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const auto last = value.find_last_not_of(kSpace);
    return value.substr(first, last - first + 1);
}

}  // namespace

bool asksForCrossOriginIsolation(std::string_view openerPolicy, std::string_view embedderPolicy) {
    const std::string_view embedder = token(embedderPolicy);
    return token(openerPolicy) == "same-origin" && (embedder == "require-corp" || embedder == "credentialless");
}

}  // namespace hxqd::config
