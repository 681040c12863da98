/*
 * Fills a table of grants from the operation table once, then answers for each request whether an
 * operation may run. A check turns the page's address and view into an origin, then looks for a
 * grant with that origin and a matching window label. The constructor adds only Local grants, so
 * pages that count as remote are refused. Numbered scopes are not part of the outcome and are
 * looked up through operationScope.
 */
#include "permissions/permission_set.hpp"

#include <algorithm>
#include <utility>

#include "operations/operation_table.hpp"
#include "permissions/wildcard.hpp"

namespace hxqd::permissions {
namespace {

bool anyPatternMatches(const std::vector<std::string>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [label](const std::string& pattern) { return wildcardMatch(pattern, label); });
}

bool grantMatches(const Grant& grant, OriginKind origin, std::string_view windowLabel) {
    return grant.origin == origin && anyPatternMatches(grant.windowPatterns, windowLabel);
}

}  // namespace

std::string notAllowedByAcl(std::string_view operation) {
    return "Command " + std::string(operation) + " not allowed by ACL";
}
std::string commandNotFound(std::string_view operation) { return "Command " + std::string(operation) + " not found"; }
std::string notAllowedToOpenUrl(std::string_view url) { return "Not allowed to open url " + std::string(url); }

PermissionSet::PermissionSet(std::string_view fetchDomain, LocalAddressTest isLocalAddress)
    : isLocalAddress_(std::move(isLocalAddress)) {
    // Every operation of the table is granted to local pages in every window; the fetch
    // operations' arguments must fall in the platform's domain.
    for (const auto& entry : operations::operationTable()) {
        granted_[std::string(entry.name)].push_back(Grant{OriginKind::Local, {"*"}, entry.scope});
        if (entry.scope)
            operationScopes_[*entry.scope] = AddressScope{{AddressRule::httpSubdomainOf(std::string(fetchDomain))}, {}};
    }
    serviceScopes_["opener"] = AddressScope{{AddressRule::wildcard("mailto:*"), AddressRule::wildcard("tel:*"),
                                             AddressRule::wildcard("http://*"), AddressRule::wildcard("https://*")},
                                            {}};
}

OriginKind PermissionSet::originOf(std::string_view pageAddress, ViewKind view) const {
    // Decided before the address is looked at, so a child webview showing a local address still
    // counts as remote.
    if (view == ViewKind::Child) return OriginKind::Remote;
    // Without a test the && stops before calling an empty std::function, which would throw, and
    // the page is remote.
    return isLocalAddress_ && isLocalAddress_(pageAddress) ? OriginKind::Local : OriginKind::Remote;
}

CheckOutcome PermissionSet::check(std::string_view operation, std::string_view pageAddress, ViewKind view,
                                  std::string_view windowLabel) const {
    const OriginKind origin = originOf(pageAddress, view);
    const auto matches = [&](const Grant& grant) { return grantMatches(grant, origin, windowLabel); };

    const auto entry = granted_.find(operation);
    // An unknown operation gets the same text as a wrong origin or window, so the page cannot tell
    // them apart.
    if (entry == granted_.end()) return {notAllowedByAcl(operation)};
    const auto grant = std::find_if(entry->second.begin(), entry->second.end(), matches);
    if (grant == entry->second.end()) return {notAllowedByAcl(operation)};

    CheckOutcome outcome;
    // For "shell.open" the group is "shell", which the constructor gives no scope, so the pointer
    // stays null. Without a dot, find gives npos and substr takes the whole name.
    const auto dot = operation.find('.');
    outcome.serviceScope = serviceScope(operation.substr(0, dot));
    return outcome;
}

const AddressScope* PermissionSet::operationScope(int number) const {
    const auto found = operationScopes_.find(number);
    // Points into the map, so the result must not outlive this PermissionSet.
    return found == operationScopes_.end() ? nullptr : &found->second;
}

const AddressScope* PermissionSet::serviceScope(std::string_view group) const {
    const auto found = serviceScopes_.find(group);
    return found == serviceScopes_.end() ? nullptr : &found->second;
}

}  // namespace hxqd::permissions
