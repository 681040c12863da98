#include "permissions/permission_set.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "permissions/wildcard.hpp"

namespace hxqd::permissions {
namespace {

struct GroupGrants {
    std::string_view group;
    std::vector<std::string_view> operations;
};

// Every operation a local page may request. None but the fetch operations names a scope.
const std::vector<GroupGrants>& grantedOperations() {
    static const std::vector<GroupGrants> groups = {
        {"window",
         {"list", "create", "close", "destroy", "show", "hide", "minimize", "maximize", "unmaximize",
          "toggleMaximize", "startDragging", "setFocus", "title", "theme", "scaleFactor", "innerPosition",
          "outerPosition", "innerSize", "outerSize", "isFocused", "isVisible", "isMinimized", "isMaximized",
          "isFullscreen", "isDecorated", "isResizable", "isMaximizable", "isMinimizable", "isClosable",
          "isEnabled", "isAlwaysOnTop", "availableMonitors", "currentMonitor", "primaryMonitor",
          "monitorFromPoint", "cursorPosition"}},
        {"webview",
         {"list", "create", "createWindow", "setSize", "position", "size", "show", "hide", "close",
          "toggleDevtools", "navigate"}},
        {"event", {"listen", "unlisten", "emit", "emitTo"}},
        {"opener", {"openUrl", "revealItemInDir"}},
        {"shell", {"open"}},
        {"fetch", {"prepare", "send", "readBody", "cancel"}},
        {"app", {"identifier", "name", "version", "shellVersion"}},
        {"path",
         {"basename", "dirname", "extname", "isAbsolute", "join", "normalize", "resolve", "resolveDirectory"}},
        {"image", {"new", "fromBytes", "fromPath", "rgba", "size"}},
        {"resources", {"close"}},
        {"menu",
         {"new", "createDefault", "get", "items", "append", "prepend", "insert", "remove", "removeAt", "popup",
          "text", "setText", "isEnabled", "setEnabled", "isChecked", "setChecked", "setAccelerator", "setIcon",
          "setAsAppMenu", "setAsWindowMenu", "setAsWindowsMenu", "setAsHelpMenu"}},
        {"tray",
         {"new", "getById", "removeById", "setIcon", "setIconAsTemplate", "setMenu", "setShowMenuOnLeftClick",
          "setTempDirPath", "setTitle", "setTooltip", "setVisible"}},
    };
    return groups;
}

// Operation scopes of the fetch operations.
constexpr std::array<std::pair<std::string_view, int>, 4> kFetchScopes = {{
    {"fetch.prepare", 1}, {"fetch.cancel", 2}, {"fetch.readBody", 3}, {"fetch.send", 4}}};

bool anyPatternMatches(const std::vector<std::string>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [label](const std::string& pattern) { return wildcardMatch(pattern, label); });
}

bool grantMatches(const Grant& grant, OriginKind origin, std::string_view windowLabel,
                  std::string_view webviewLabel) {
    if (grant.origin != origin) return false;
    return anyPatternMatches(grant.windowPatterns, windowLabel) ||
           anyPatternMatches(grant.webviewPatterns, webviewLabel);
}

}  // namespace

std::string notAllowedByAcl(std::string_view operation) {
    return "Command " + std::string(operation) + " not allowed by ACL";
}
std::string commandNotFound(std::string_view operation) {
    return "Command " + std::string(operation) + " not found";
}
std::string notAllowedToOpenUrl(std::string_view url) { return "Not allowed to open url " + std::string(url); }

PermissionSet::PermissionSet(std::string_view fetchDomain, LocalAddressTest isLocalAddress)
    : isLocalAddress_(std::move(isLocalAddress)) {
    for (const auto& [group, operations] : grantedOperations()) {
        for (auto operation : operations) {
            std::string name = std::string(group) + "." + std::string(operation);
            Grant grant{OriginKind::Local, {"*"}, {}, std::nullopt};
            for (const auto& [fetchOperation, number] : kFetchScopes)
                if (name == fetchOperation) grant.scope = number;
            granted_[std::move(name)].push_back(std::move(grant));
        }
    }
    for (const auto& [operation, number] : kFetchScopes) {
        (void)operation;
        operationScopes_[number] = AddressScope{{AddressRule::httpSubdomainOf(std::string(fetchDomain))}, {}};
    }
    serviceScopes_["opener"] = AddressScope{
        {AddressRule::wildcard("mailto:*"), AddressRule::wildcard("tel:*"), AddressRule::wildcard("http://*"),
         AddressRule::wildcard("https://*")},
        {}};
}

OriginKind PermissionSet::originOf(std::string_view pageAddress, ViewKind view) const {
    if (view == ViewKind::Child) return OriginKind::Remote;
    return isLocalAddress_ && isLocalAddress_(pageAddress) ? OriginKind::Local : OriginKind::Remote;
}

CheckOutcome PermissionSet::check(std::string_view operation, std::string_view pageAddress, ViewKind view,
                                  std::string_view windowLabel, std::string_view webviewLabel) const {
    const OriginKind origin = originOf(pageAddress, view);
    const auto matches = [&](const Grant& grant) { return grantMatches(grant, origin, windowLabel, webviewLabel); };

    if (auto refusedEntry = refused_.find(operation); refusedEntry != refused_.end()) {
        if (std::any_of(refusedEntry->second.begin(), refusedEntry->second.end(), matches))
            return {notAllowedByAcl(operation)};
    }
    const auto entry = granted_.find(operation);
    if (entry == granted_.end()) return {notAllowedByAcl(operation)};
    const auto grant = std::find_if(entry->second.begin(), entry->second.end(), matches);
    if (grant == entry->second.end()) return {notAllowedByAcl(operation)};

    CheckOutcome outcome;
    if (grant->scope) outcome.operationScope = operationScope(*grant->scope);
    const auto dot = operation.find('.');
    outcome.serviceScope = serviceScope(operation.substr(0, dot));
    return outcome;
}

const AddressScope* PermissionSet::operationScope(int number) const {
    const auto found = operationScopes_.find(number);
    return found == operationScopes_.end() ? nullptr : &found->second;
}

const AddressScope* PermissionSet::serviceScope(std::string_view group) const {
    const auto found = serviceScopes_.find(group);
    return found == serviceScopes_.end() ? nullptr : &found->second;
}

}  // namespace hxqd::permissions
