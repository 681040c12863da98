#pragma once
// PermissionSet: the operations pages may request ("group.operation"), from which pages and
// windows, and within which address scopes. Built once at startup and read-only afterwards.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "permissions/address_scope.hpp"

namespace hxqd::permissions {

enum class OriginKind { Local, Remote };

// The webview a page is shown in: a window's own webview, or a child webview added to a window (the
// game page's), which is for remote pages only: whatever it shows counts as remote.
enum class ViewKind { WindowOwn, Child };

struct Grant {
    OriginKind origin = OriginKind::Local;
    std::vector<std::string> windowPatterns;  // "*" matches every label
    std::optional<int> scope;                 // number of an operation scope
};

// What a check gives back: a refusal text, or the scope the operation must apply to its
// arguments (which may be absent).
struct CheckOutcome {
    std::optional<std::string> refusal;
    const AddressScope* serviceScope = nullptr;

    bool allowed() const { return !refusal.has_value(); }
};

// Refusal texts given back to the page.
std::string notAllowedByAcl(std::string_view operation);  // "Command <op> not allowed by ACL"
std::string commandNotFound(std::string_view operation);  // "Command <op> not found"
std::string notAllowedToOpenUrl(std::string_view url);    // "Not allowed to open url <url>"

class PermissionSet {
public:
    // Whether a page address counts as local (the front end's own origin, and in development
    // builds the development server).
    using LocalAddressTest = std::function<bool(std::string_view address)>;

    // The shell's permission set; `fetchDomain` is the platform domain of the fetch scope.
    PermissionSet(std::string_view fetchDomain, LocalAddressTest isLocalAddress);

    // Decided afresh from the page's address and its webview at every request.
    OriginKind originOf(std::string_view pageAddress, ViewKind view) const;

    CheckOutcome check(std::string_view operation, std::string_view pageAddress, ViewKind view,
                       std::string_view windowLabel) const;

    using GrantMap = std::map<std::string, std::vector<Grant>, std::less<>>;
    const GrantMap& granted() const { return granted_; }
    const AddressScope* operationScope(int number) const;
    // Scope shared by every operation of a group's service ("opener" for OpenerService).
    const AddressScope* serviceScope(std::string_view group) const;

private:
    GrantMap granted_;
    std::map<int, AddressScope> operationScopes_;
    std::map<std::string, AddressScope, std::less<>> serviceScopes_;
    LocalAddressTest isLocalAddress_;
};

}  // namespace hxqd::permissions
