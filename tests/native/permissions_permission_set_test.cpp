// The permission check over every granted operation and a set of refused ones, for local and
// remote pages.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "permissions/permission_set.hpp"

namespace hxqd::permissions {
namespace {

constexpr ViewKind kOwn = ViewKind::WindowOwn;
constexpr const char* kLauncher = "hxqd://localhost/index.html?ad_platform=wb&gameid=r58kqa2nvw3pe0zt9h00";

// Stand-in for the shell's front-end address test: scheme and authority exactly hxqd://localhost.
bool isFrontEnd(std::string_view address) {
    constexpr std::string_view origin = "hxqd://localhost";
    return address.substr(0, origin.size()) == origin &&
           (address.size() == origin.size() ||
            std::string_view("/?#").find(address[origin.size()]) != std::string_view::npos);
}

PermissionSet makeSet() { return PermissionSet("lichuan.localhost", isFrontEnd); }

// The grants, written out independently of the implementation.
const std::map<std::string, std::vector<std::string>>& expectedGrants() {
    static const std::map<std::string, std::vector<std::string>> grants = {
        {"window",
         {"list",
          "create",
          "close",
          "destroy",
          "show",
          "hide",
          "minimize",
          "maximize",
          "unmaximize",
          "toggleMaximize",
          "startDragging",
          "setFocus",
          "title",
          "theme",
          "scaleFactor",
          "innerPosition",
          "outerPosition",
          "innerSize",
          "outerSize",
          "isFocused",
          "isVisible",
          "isMinimized",
          "isMaximized",
          "isFullscreen",
          "isDecorated",
          "isResizable",
          "isMaximizable",
          "isMinimizable",
          "isClosable",
          "isEnabled",
          "isAlwaysOnTop",
          "availableMonitors",
          "currentMonitor",
          "primaryMonitor",
          "monitorFromPoint",
          "cursorPosition"}},
        {"webview",
         {"list", "create", "createWindow", "setSize", "position", "size", "show", "hide", "close", "toggleDevtools",
          "navigate"}},
        {"event", {"listen", "unlisten", "emit", "emitTo"}},
        {"opener", {"openUrl", "revealItemInDir"}},
        {"shell", {"open"}},
        {"fetch", {"prepare", "send", "readBody", "cancel"}},
        {"app", {"identifier", "name", "version", "shellVersion"}},
        {"path", {"basename", "dirname", "extname", "isAbsolute", "join", "normalize", "resolve", "resolveDirectory"}},
        {"image", {"new", "fromBytes", "fromPath", "rgba", "size"}},
        {"resources", {"close"}},
        {"menu",
         {"new",
          "createDefault",
          "get",
          "items",
          "append",
          "prepend",
          "insert",
          "remove",
          "removeAt",
          "popup",
          "text",
          "setText",
          "isEnabled",
          "setEnabled",
          "isChecked",
          "setChecked",
          "setAccelerator",
          "setIcon",
          "setAsAppMenu",
          "setAsWindowMenu",
          "setAsWindowsMenu",
          "setAsHelpMenu"}},
        {"tray",
         {"new", "getById", "removeById", "setIcon", "setIconAsTemplate", "setMenu", "setShowMenuOnLeftClick",
          "setTempDirPath", "setTitle", "setTooltip", "setVisible"}},
    };
    return grants;
}

std::vector<std::string> allGrantedNames() {
    std::vector<std::string> names;
    for (const auto& [group, operations] : expectedGrants())
        for (const auto& operation : operations) names.push_back(group + "." + operation);
    return names;
}

TEST(PermissionSet, HoldsExactlyTheGrantedOperationsByGroup) {
    const std::map<std::string, std::size_t> counts = {{"window", 36}, {"webview", 11},  {"event", 4}, {"opener", 2},
                                                       {"shell", 1},   {"fetch", 4},     {"app", 4},   {"path", 8},
                                                       {"image", 5},   {"resources", 1}, {"menu", 22}, {"tray", 11}};
    for (const auto& [group, count] : counts) EXPECT_EQ(expectedGrants().at(group).size(), count) << group;

    const auto set = makeSet();
    const auto names = allGrantedNames();
    ASSERT_EQ(names.size(), 109u);
    ASSERT_EQ(set.granted().size(), 109u);
    for (const auto& name : names) {
        const auto grants = set.granted().find(name);
        ASSERT_NE(grants, set.granted().end()) << name;
        ASSERT_EQ(grants->second.size(), 1u) << name;
        const Grant& grant = grants->second.front();
        EXPECT_EQ(grant.origin, OriginKind::Local) << name;
        EXPECT_EQ(grant.windowPatterns, std::vector<std::string>{"*"}) << name;
    }
}

TEST(PermissionSet, EveryGrantIsAllowedForALocalPageInAnyWindow) {
    const auto set = makeSet();
    for (const auto& name : allGrantedNames()) {
        for (const char* window : {"login", "webview", "exit", "some-other-label"}) {
            const auto outcome = set.check(name, kLauncher, kOwn, window);
            EXPECT_TRUE(outcome.allowed()) << name << " in " << window << ": " << outcome.refusal.value_or("");
        }
    }
}

TEST(PermissionSet, EveryGrantIsRefusedForARemotePage) {
    const auto set = makeSet();
    const std::vector<std::string> remotePages = {
        "http://127.0.0.1:17801/game/play?uid=1",        // the game page in webview_core
        "https://open.weixin.qq.com/connect/qrconnect",  // a provider page
        "http://localhost:1420/index.html",              // the dev server, in a build without it
        "hxqd://localhost.evil.example/index.html",
        "hxqd://localhost@evil.example/index.html",
        "hxqd://localhost:8080/index.html",
        "about:blank",
        "",
    };
    for (const auto& page : remotePages) {
        for (const auto& name : allGrantedNames()) {
            const auto outcome = set.check(name, page, kOwn, "webview");
            ASSERT_FALSE(outcome.allowed()) << name << " from " << page;
            EXPECT_EQ(*outcome.refusal, "Command " + name + " not allowed by ACL");
        }
    }
}

TEST(PermissionSet, EveryGrantIsRefusedToAChildWebviewWhateverItShows) {
    // A child webview is for remote pages; if it ever showed a front-end address, that page still
    // gets nothing, in whichever window.
    const auto set = makeSet();
    const std::vector<std::string> pages = {kLauncher, "hxqd://localhost/", "hxqd://localhost/index.html?src=x",
                                            "http://127.0.0.1:17801/gamerun?gameid=1"};
    for (const auto& page : pages) {
        for (const char* window : {"webview", "login", "exit"}) {
            for (const auto& name : allGrantedNames()) {
                const auto outcome = set.check(name, page, ViewKind::Child, window);
                ASSERT_FALSE(outcome.allowed()) << name << " from " << page << " in " << window;
                EXPECT_EQ(*outcome.refusal, "Command " + name + " not allowed by ACL");
            }
        }
        EXPECT_EQ(set.originOf(page, ViewKind::Child), OriginKind::Remote) << page;
    }
    // The same front-end address in a window's own webview keeps its grants.
    EXPECT_EQ(set.originOf(kLauncher, kOwn), OriginKind::Local);
}

TEST(PermissionSet, OperationsOutsideTheGrantsAreRefusedEvenForLocalPages) {
    const auto set = makeSet();
    for (const char* name : {"window.center", "window.setSize", "window.setTitle", "window.setPosition",
                             "window.setDecorations", "window.setAlwaysOnTop", "webview.setPosition",
                             "webview.setFocus", "webview.setZoom", "webview.reparent", "webview.clearAllBrowsingData",
                             "window", "window.", "Window.minimize", "window.minimize ", "unknown.operation"}) {
        const auto outcome = set.check(name, kLauncher, kOwn, "login");
        ASSERT_FALSE(outcome.allowed()) << name;
        EXPECT_EQ(*outcome.refusal, std::string("Command ") + name + " not allowed by ACL");
    }
}

TEST(PermissionSet, OriginKindIsDecidedFromTheAddressAtEachCheck) {
    const auto set = makeSet();
    EXPECT_TRUE(set.check("window.close", kLauncher, kOwn, "login").allowed());
    // The same webview after navigating to a remote address loses every grant.
    EXPECT_FALSE(set.check("window.close", "http://127.0.0.1:17805/lcuser/login.html", kOwn, "login").allowed());
    EXPECT_TRUE(set.check("window.close", "hxqd://localhost/", kOwn, "login").allowed());
}

TEST(PermissionSet, DevelopmentServerCountsOnlyWhereTheAddressTestSaysSo) {
    const PermissionSet development("lichuan.localhost", [](std::string_view address) {
        return isFrontEnd(address) || address.starts_with("http://localhost:1420/");
    });
    EXPECT_TRUE(development.check("window.minimize", "http://localhost:1420/index.html", kOwn, "login").allowed());
    EXPECT_FALSE(makeSet().check("window.minimize", "http://localhost:1420/index.html", kOwn, "login").allowed());
}

TEST(PermissionSet, ScopesGoWithTheirOperations) {
    const auto set = makeSet();
    for (const char* name : {"fetch.prepare", "fetch.cancel", "fetch.readBody", "fetch.send"}) {
        const auto outcome = set.check(name, kLauncher, kOwn, "login");
        ASSERT_TRUE(outcome.allowed());
        EXPECT_EQ(outcome.serviceScope, nullptr);
        const auto scope = set.granted().at(name).front().scope;
        ASSERT_TRUE(scope.has_value()) << name;
        const AddressScope* operationScope = set.operationScope(*scope);
        ASSERT_NE(operationScope, nullptr) << name;
        EXPECT_EQ(operationScope->allow.size(), 1u);
        EXPECT_EQ(operationScope->allow.front().text(), "(http|https)://*.lichuan.localhost");
        EXPECT_TRUE(operationScope->deny.empty());
    }
    const auto& fetchScopes = set.granted();
    EXPECT_EQ(fetchScopes.at("fetch.prepare").front().scope, 1);
    EXPECT_EQ(fetchScopes.at("fetch.cancel").front().scope, 2);
    EXPECT_EQ(fetchScopes.at("fetch.readBody").front().scope, 3);
    EXPECT_EQ(fetchScopes.at("fetch.send").front().scope, 4);
    EXPECT_EQ(set.operationScope(5), nullptr);

    for (const char* name : {"opener.openUrl", "opener.revealItemInDir"}) {
        const auto outcome = set.check(name, kLauncher, kOwn, "login");
        ASSERT_NE(outcome.serviceScope, nullptr) << name;
        EXPECT_FALSE(set.granted().at(name).front().scope.has_value());
        std::vector<std::string> rules;
        for (const auto& rule : outcome.serviceScope->allow) rules.push_back(rule.text());
        EXPECT_EQ(rules, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
    }
    const auto plain = set.check("window.minimize", kLauncher, kOwn, "login");
    EXPECT_FALSE(set.granted().at("window.minimize").front().scope.has_value());
    EXPECT_EQ(plain.serviceScope, nullptr);
}

}  // namespace
}  // namespace hxqd::permissions
