/*
 * Decides by address and window label whether a front-end webview may load a page; an address that
 * fits no rule is refused.
 */
#include "config/navigation_policy.hpp"

#include <string>

#include "config/front_end_origin.hpp"
#include "config/settings.hpp"

namespace hxqd::config {
namespace {

// The portal login page, with any query: "<portal origin>/lcuser/login.html[?...]".
bool isPortalLoginPage(std::string_view address) {
    const std::string portalOrigin = originOf(settings::kHostPortal);
    if (portalOrigin.empty() || originOf(address) != portalOrigin) return false;
    // Lower-casing keeps the length, so the origin's size tells where the path starts; that path
    // must then match exactly, letter case included.
    auto rest = address.substr(portalOrigin.size());
    rest = rest.substr(0, rest.find_first_of("?#"));
    return rest == "/lcuser/login.html";
}

}  // namespace

bool frontEndNavigationAllowed(std::string_view address, std::string_view windowLabel) {
    if (isFrontEndAddress(address)) return true;
    if (address == "about:blank") return true;
    return windowLabel == "login" && isPortalLoginPage(address);
}

}  // namespace hxqd::config
