#include "shell/navigation_policy.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>

#include "config/front_end_origin.hpp"
#include "config/window_kinds.hpp"
#include "config/settings.hpp"

namespace hxqd::shell {
namespace {

constexpr std::string_view kPortalLoginPath = "/lcuser/login.html";

// Origin and path of an absolute address, without query and fragment.
std::string_view withoutQuery(std::string_view address) { return address.substr(0, address.find_first_of("?#")); }

bool isPortalLoginPage(std::string_view address) {
    const std::string portalOrigin = config::originOf(settings::kHostPortal);
    return !portalOrigin.empty() && config::originOf(address) == portalOrigin &&
           withoutQuery(address).substr(portalOrigin.size()) == kPortalLoginPath;
}

bool onOrigin(std::string_view address, std::string_view host) {
    const std::string origin = config::originOf(host);
    return !origin.empty() && config::originOf(address) == origin;
}

// Allowances kept for documents still to come; far more than navigations that run at once.
constexpr std::size_t kPendingDocuments = 64;

std::string withoutFragment(std::string_view address) { return std::string(address.substr(0, address.find('#'))); }

bool isWebAddress(std::string_view address) {
    const std::string origin = config::originOf(address);
    return origin.starts_with("http://") || origin.starts_with("https://");
}

struct ParamsDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

}  // namespace

std::string normalizedAddress(std::string_view address) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(address.size());
    for (const unsigned char c : address) {
        if (c > 0x20 && c < 0x7f) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xf]);
        }
    }
    return out;
}

bool remoteViewMayShow(std::string_view address) {
    if (config::isFrontEndAddress(address)) return false;
    const auto colon = address.find(':');
    if (colon == std::string_view::npos) return true;
    std::string scheme(address.substr(0, colon));
    for (char& c : scheme) c = static_cast<char>(g_ascii_tolower(c));
    return scheme != config::kFrontEndScheme;
}

std::optional<std::string> portalReturnAddress(std::string_view portalLoginAddress) {
    if (!isPortalLoginPage(portalLoginAddress)) return std::nullopt;
    const auto query = portalLoginAddress.find('?');
    if (query == std::string_view::npos) return std::nullopt;
    auto rest = portalLoginAddress.substr(query + 1);
    rest = rest.substr(0, rest.find('#'));
    const std::string text(rest);
    std::unique_ptr<GHashTable, ParamsDeleter> params(
        g_uri_parse_params(text.c_str(), -1, "&", G_URI_PARAMS_NONE, nullptr));
    if (!params) return std::nullopt;
    const auto* value = static_cast<const char*>(g_hash_table_lookup(params.get(), "redirect_url"));
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

WindowNavigation::WindowNavigation(std::string windowLabel) : windowLabel_(std::move(windowLabel)) {}

void WindowNavigation::expectShellLoad(std::string_view address) { expectedLoad_ = normalizedAddress(address); }

bool WindowNavigation::acceptPageRequest(std::string_view address) {
    if (!pageMayRequest(address)) return false;
    expectShellLoad(address);
    // Leaving for the portal at the page's request: remember where the portal may send us back.
    returnAddress_ = normalizedAddress(*portalReturnAddress(address));
    return true;
}

bool WindowNavigation::pageMayRequest(std::string_view address) const {
    // Only the launcher goes to the portal, and only with a way back to the platform's web host.
    if (windowLabel_ != config::kLauncherLabel) return false;
    const auto back = portalReturnAddress(address);
    return back && onOrigin(*back, settings::kHostWeb);
}

bool WindowNavigation::withinPortalRoundTrip(std::string_view address) const {
    if (!returnAddress_) return false;
    if (onOrigin(address, settings::kHostPortal)) return true;
    // The way back is the address the front end handed the portal, query and all: anything added
    // (another player's "userid" and "sessionid", sent by a pop-up or a frame of the portal page)
    // would sign the launcher in on someone else's session.
    return withoutFragment(address) == withoutFragment(*returnAddress_);
}

bool WindowNavigation::allows(std::string_view address, NavigationKind kind) {
    const std::string normalized = normalizedAddress(address);
    if (expectedLoad_ && *expectedLoad_ == normalized) {
        expectedLoad_.reset();
        return true;
    }
    const bool ownHistory = kind == NavigationKind::BackForward || kind == NavigationKind::Reload;
    if (ownHistory && config::isFrontEndAddress(normalized)) return true;
    return withinPortalRoundTrip(normalized);
}

NavigationVerdict WindowNavigation::decide(std::string_view address, NavigationKind kind, bool showsRemotePage) {
    if (allows(address, kind)) {
        allowedDocuments_.push_back(withoutFragment(normalizedAddress(address)));
        if (allowedDocuments_.size() > kPendingDocuments) allowedDocuments_.pop_front();
        return NavigationVerdict::Allow;
    }
    // originOf is empty for an address with user information: such an address is no frame's.
    if (showsRemotePage && isWebAddress(address) && !config::isFrontEndAddress(address))
        return NavigationVerdict::SubframeOnly;
    return NavigationVerdict::Refuse;
}

bool WindowNavigation::allowsMainFrameDocument(std::string_view address) {
    const auto found =
        std::find(allowedDocuments_.begin(), allowedDocuments_.end(), withoutFragment(normalizedAddress(address)));
    if (found == allowedDocuments_.end()) return false;
    allowedDocuments_.erase(found);
    return true;
}

void WindowNavigation::committed(std::string_view address) {
    if (!config::isFrontEndAddress(address)) return;
    returnAddress_.reset();
    // What the round trip allowed ends with it.
    allowedDocuments_.clear();
}

}  // namespace hxqd::shell
