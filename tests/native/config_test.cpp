// Build-time configuration: the launcher's settings, window defaults, page addresses and where the
// front end's own windows may navigate.

#include <fstream>
#include <tuple>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/front_end_origin.hpp"
#include "shell/navigation_policy.hpp"
#include "config/settings.hpp"
#include "config/shell_config.hpp"

namespace {
using namespace hxqd::config;
using namespace hxqd::shell;

// Checks the settings the shell starts with and the rules for where its windows may navigate. The
// first tests compare the built-in window kinds and defaults with the declared ones and resolve
// page addresses. The later ones drive WindowNavigation in the order a real load takes:
// expectShellLoad or acceptPageRequest announces an address, allows gives the verdict, and
// committed reports the page now showing. Verdicts depend on what was announced and committed
// before, so each test builds its own objects and shares only the address constants.
TEST(ShellConfig, LauncherSettings) {
    const auto config = makeShellConfig();
    EXPECT_EQ(config.identifier, "com.hxqd.app");
    EXPECT_EQ(config.version, "1.0.2");
    // Stops the test here, because the next line reads the first element and would be undefined on
    // an empty vector.
    ASSERT_EQ(config.windows.size(), 1u);
    const auto& login = config.windows[0];
    EXPECT_EQ(login.label, kLauncherLabel);
    EXPECT_EQ(login.address,
              "index.html?ad_platform=wb&gameid=r58kqa2nvw3pe0zt9h00&referfrom=lcsingle_exe&account_id=Q7K&type=微端");
    // Everything else as declared.
    auto declared = windowSettingsOf(kLauncherKind, hxqd::settings::kProductName);
    declared.address = login.address;
    EXPECT_EQ(login.title, hxqd::settings::kProductName);
    EXPECT_EQ(login.width, declared.width);
    EXPECT_EQ(login.height, declared.height);
    // Both ties must list the same fields in the same order, as they are compared by position. A
    // new window option has to be added to both sides to be covered.
    EXPECT_EQ(std::tie(login.center, login.resizable, login.transparent, login.decorations, login.shadow,
                       login.alwaysOnTop, login.theme),
              std::tie(declared.center, declared.resizable, declared.transparent, declared.decorations, declared.shadow,
                       declared.alwaysOnTop, declared.theme));
}

// The window kinds the native build is made with are the ones settings/windows.json declares, an
// option left out taking the default of a window made at run time.
TEST(WindowKinds, AreTheDeclaredOnes) {
    std::ifstream file(HXQD_WINDOWS_FILE);
    // Parsing a stream that did not open would throw; stopping here reports the path instead.
    ASSERT_TRUE(file) << HXQD_WINDOWS_FILE;
    const auto declared = nlohmann::json::parse(file);
    // Taken from the function that builds run-time windows rather than written out, so a changed
    // default also changes what is expected of a kind whose declaration leaves that option out.
    const WindowSettings defaults = windowSettingsFromOptions("x", {});
    const std::pair<const char*, const WindowKind*> kinds[] = {
        {"launcher", &kLauncherKind}, {"gameWindow", &kGameWindowKind}, {"exit", &kExitKind}};
    for (const auto& [name, kind] : kinds) {
        SCOPED_TRACE(name);
        const auto& json = declared.at(name);
        // Label and title are read with at, which throws if the key is missing, so both are
        // required in every declared kind. The options further down use value and may be left out.
        EXPECT_EQ(kind->label, json.at("label").get<std::string>());
        EXPECT_EQ(kind->title, json.at("title").get<std::string>());
        EXPECT_EQ(kind->width, json.value("width", defaults.width));
        EXPECT_EQ(kind->height, json.value("height", defaults.height));
        // A kind stores a missing theme as an empty string, so the fallback is that and not the
        // default settings' theme.
        EXPECT_EQ(kind->theme, json.value("theme", std::string()));
        EXPECT_EQ(kind->center, json.value("center", defaults.center));
        EXPECT_EQ(kind->resizable, json.value("resizable", defaults.resizable));
        EXPECT_EQ(kind->transparent, json.value("transparent", defaults.transparent));
        EXPECT_EQ(kind->decorations, json.value("decorations", defaults.decorations));
        EXPECT_EQ(kind->shadow, json.value("shadow", defaults.shadow));
        EXPECT_EQ(kind->alwaysOnTop, json.value("alwaysOnTop", defaults.alwaysOnTop));
        EXPECT_EQ(kind->focusedOnSecondLaunch, json.value("focusedOnSecondLaunch", false));
    }
}

TEST(WindowKinds, SettingsOfAKindWriteTheProductNameIntoItsTitle) {
    // Works on a copy, so the shared constant keeps its declared title and theme for the other
    // tests.
    WindowKind kind = kExitKind;
    kind.title = "{productName}";
    EXPECT_EQ(windowSettingsOf(kind, "游戏").title, "游戏");
    kind.title = "关于 {productName}";
    EXPECT_EQ(windowSettingsOf(kind, "游戏").title, "关于 游戏");
    kind.title = "砾川游戏";
    EXPECT_EQ(windowSettingsOf(kind, "游戏").title, "砾川游戏");
    // An empty theme has to turn into an absent optional, not into an optional holding an empty
    // string.
    kind.theme = "";
    EXPECT_FALSE(windowSettingsOf(kind, "游戏").theme.has_value());
    kind.theme = "dark";
    EXPECT_EQ(windowSettingsOf(kind, "游戏").theme, "dark");
}

TEST(WindowSettings, OptionsLeftOutTakeTheDefaults) {
    hxqd::config::WindowOptions options;
    options.width = 460;
    options.height = 315;
    options.theme = "dark";
    options.alwaysOnTop = true;
    options.shadow = false;
    options.transparent = true;
    options.decorations = false;
    const auto exit = windowSettingsFromOptions("exit", options);
    EXPECT_EQ(exit.address, "index.html");
    EXPECT_EQ(exit.title, kPlaceholderTitle);
    EXPECT_EQ(exit.width, 460);
    EXPECT_EQ(exit.theme, "dark");
    // The options never set resizable, so its true value is the default showing through; the same
    // goes for center being false on the next line.
    EXPECT_TRUE(exit.alwaysOnTop && exit.transparent && exit.resizable);
    EXPECT_FALSE(exit.decorations || exit.shadow || exit.center);

    // With no option set, every value comes from the defaults, which pins the size at 800 by 600.
    const auto bare = windowSettingsFromOptions("x", {});
    EXPECT_EQ(bare.width, 800);
    EXPECT_EQ(bare.height, 600);
    EXPECT_TRUE(bare.decorations && bare.shadow && bare.resizable);
}

TEST(PageAddress, RelativeAddressesJoinTheFrontEndOrigin) {
    // One slash joins origin and address: "index.html?a=1" gains it, "/?src=x" already has it, and
    // an empty address becomes the root. An address with its own scheme comes back unchanged.
    EXPECT_EQ(resolvePageAddress("index.html?a=1"), "hxqd://localhost/index.html?a=1");
    EXPECT_EQ(resolvePageAddress("/?src=x"), "hxqd://localhost/?src=x");
    EXPECT_EQ(resolvePageAddress(""), "hxqd://localhost/");
    EXPECT_EQ(resolvePageAddress("https://game.example/play"), "https://game.example/play");
}

TEST(PageAddress, FrontEndOriginIsExact) {
    EXPECT_TRUE(isFrontEndAddress("hxqd://localhost/index.html"));
    EXPECT_TRUE(isFrontEndAddress("HXQD://LOCALHOST/"));
    EXPECT_TRUE(isFrontEndAddress("hxqd://localhost"));
    // A plain prefix test would accept this address, and the one with a port below, since both
    // begin with the front-end origin. The host has to end where "localhost" ends, and user
    // information before it also disqualifies the address.
    EXPECT_FALSE(isFrontEndAddress("hxqd://localhost.evil/"));
    EXPECT_FALSE(isFrontEndAddress("hxqd://evil@localhost/"));
    EXPECT_FALSE(isFrontEndAddress("hxqd://localhost:8080/"));
    EXPECT_FALSE(isFrontEndAddress("http://localhost/"));
    EXPECT_FALSE(isFrontEndAddress("http://localhost:1420/"));  // the dev server counts only in dev builds
    EXPECT_FALSE(isFrontEndAddress("about:blank"));
}

TEST(PageAddress, OriginWithoutPortForScriptPatterns) {
    EXPECT_EQ(originWithoutPort("http://localhost:1420"), "http://localhost");
    EXPECT_EQ(originWithoutPort("hxqd://localhost"), "hxqd://localhost");
    // An IPv6 host has colons of its own, so only a colon after the closing bracket starts a port.
    // Cutting at the last colon would damage the next address, which has no port.
    EXPECT_EQ(originWithoutPort("http://[::1]:1420"), "http://[::1]");
    EXPECT_EQ(originWithoutPort("http://[::1]"), "http://[::1]");
}

// Objects in one file are initialised from top to bottom, so kPortal and kWeb must stay above the
// constants built from them.
const std::string kPortal(hxqd::settings::kHostPortal);
const std::string kWeb(hxqd::settings::kHostWeb);
const std::string kLauncher =
    "hxqd://localhost/index.html?ad_platform=wb&gameid=g&referfrom=lcsingle_exe&account_id=Q7K&type=\xE5\xBE\xAE\xE7\xAB\xAF";
const std::string kReturn = kWeb + "/gamerun?account_id=Q7K&gameid=g";
// The redirect_url value is kReturn percent-encoded by hand, so its host and port must stay equal
// to kWeb. The %26 matters: a bare & would end the value after account_id and make gameid a
// parameter of the login page itself.
const std::string kPortalLogin = kPortal + "/lcuser/login.html?redirect_url=" +
                                 "http%3A%2F%2F127.0.0.1%3A17801%2Fgamerun%3Faccount_id%3DQ7K%26gameid%3Dg";

TEST(WindowNavigation, ShellLoadsPassOnceAsWebKitReportsThem) {
    WindowNavigation launcher("login");
    // The address is announced with raw bytes but asked about in encoded form, so the match has to
    // be made on the normalised address; otherwise the shell's own first page would be refused.
    launcher.expectShellLoad(kLauncher);
    // WebKit reports the address with its non-ASCII bytes percent-encoded.
    EXPECT_TRUE(launcher.allows(normalizedAddress(kLauncher), NavigationKind::Other));
    launcher.committed(kLauncher);
    // The same address a second time, not loaded by the shell, is someone else's navigation.
    EXPECT_FALSE(launcher.allows(normalizedAddress(kLauncher), NavigationKind::Other));
}

TEST(WindowNavigation, RefusesWhatOtherPagesStart) {
    struct Case {
        const char* what;
        std::string address;
        NavigationKind kind;
        bool allowed;
    };
    // The verdict rests on address and kind together. kLauncher passes as BackForward although the
    // test above refuses it as Other on a second visit, while another site stays refused even as
    // BackForward.
    const Case cases[] = {
        {"the front end with another launch query", "hxqd://localhost/index.html?account_id=EVIL",
         NavigationKind::Other, false},
        {"a link to the front end", "hxqd://localhost/", NavigationKind::Link, false},
        {"about:blank", "about:blank", NavigationKind::Other, false},
        {"another site", "https://example.com/", NavigationKind::Other, false},
        {"the portal, not asked for by the page", kPortalLogin, NavigationKind::Other, false},
        {"a file", "file:///etc/passwd", NavigationKind::Other, false},
        {"going back to a front-end page", kLauncher, NavigationKind::BackForward, true},
        {"reloading a front-end page", "hxqd://localhost/index.html", NavigationKind::Reload, true},
        {"going back to another site", "https://example.com/", NavigationKind::BackForward, false},
    };
    for (const auto& c : cases) {
        // The verdicts must be the same for all three labels. Even "login" is refused the portal
        // here, because no acceptPageRequest came first.
        for (const char* label : {"login", "webview", "exit"}) {
            // A new object for each pair, brought to the state where a front-end page is showing,
            // so that no verdict depends on an earlier case.
            WindowNavigation navigation(label);
            navigation.expectShellLoad(kLauncher);
            ASSERT_TRUE(navigation.allows(normalizedAddress(kLauncher), NavigationKind::Other));
            navigation.committed(kLauncher);
            EXPECT_EQ(navigation.allows(c.address, c.kind), c.allowed) << c.what << " in " << label;
        }
    }
}

TEST(WindowNavigation, OnlyTheLauncherMayAskForThePortalWithAWayBackToTheWebHost) {
    // The same address is refused for the two labels below, so the label alone decides between
    // these three. For the launcher, the address must also be on the portal and carry a
    // redirect_url that leads back to the web host.
    EXPECT_TRUE(WindowNavigation("login").pageMayRequest(kPortalLogin));
    EXPECT_FALSE(WindowNavigation("webview").pageMayRequest(kPortalLogin));
    EXPECT_FALSE(WindowNavigation("exit").pageMayRequest(kPortalLogin));
    EXPECT_FALSE(WindowNavigation("login").pageMayRequest(kPortal + "/lcuser/login.html"));
    EXPECT_FALSE(WindowNavigation("login").pageMayRequest(kPortal + "/lcuser/other.html?redirect_url=x"));
    EXPECT_FALSE(WindowNavigation("login").pageMayRequest(
        kPortal + "/lcuser/login.html?redirect_url=https%3A%2F%2Fevil.example%2Fgamerun"));
    EXPECT_FALSE(
        WindowNavigation("login").pageMayRequest("https://example.com/lcuser/login.html?redirect_url=" + kWeb));
    EXPECT_FALSE(WindowNavigation("login").pageMayRequest("hxqd://localhost/index.html?account_id=EVIL"));
}

TEST(WindowNavigation, PortalRoundTripEndsOnTheReturnAddress) {
    WindowNavigation launcher("login");
    launcher.expectShellLoad(kLauncher);
    ASSERT_TRUE(launcher.allows(normalizedAddress(kLauncher), NavigationKind::Other));
    launcher.committed(kLauncher);

    // Beyond answering as pageMayRequest does, this opens the round trip: the login page may load,
    // and the address in its redirect_url becomes the one way back.
    ASSERT_TRUE(launcher.acceptPageRequest(kPortalLogin));
    EXPECT_TRUE(launcher.allows(kPortalLogin, NavigationKind::Other));
    launcher.committed(kPortalLogin);
    // During the round trip the portal's own pages pass without being announced one by one.
    EXPECT_TRUE(launcher.allows(kPortal + "/lcuser/verify.html?step=2", NavigationKind::FormSubmission));
    // Nothing is committed from here to the BackForward check, so all these verdicts are given
    // with the login page showing. Allowing the way back does not use it up: the next line asks
    // again and passes.
    EXPECT_TRUE(launcher.allows(kReturn, NavigationKind::Link));
    // A fragment does not count in the comparison, whereas the path and query must match in full,
    // including the order of entries.
    EXPECT_TRUE(launcher.allows(kReturn + "#top", NavigationKind::Link));
    // Only the address handed to the portal: another session added to its query (by a pop-up's
    // opener.location or a frame of the portal page), its entries rearranged or dropped, are not it.
    EXPECT_FALSE(launcher.allows(kReturn + "&userid=10000666&sessionid=attacker", NavigationKind::Other));
    EXPECT_FALSE(launcher.allows(kWeb + "/gamerun?userid=10000666&account_id=Q7K&gameid=g", NavigationKind::Link));
    EXPECT_FALSE(launcher.allows(kWeb + "/gamerun?gameid=g&account_id=Q7K", NavigationKind::Link));
    EXPECT_FALSE(launcher.allows(kWeb + "/gamerun", NavigationKind::Link));
    EXPECT_FALSE(launcher.allows(kWeb + "/elsewhere", NavigationKind::Link));
    EXPECT_FALSE(launcher.allows("https://example.com/", NavigationKind::Link));
    EXPECT_FALSE(launcher.allows("hxqd://localhost/index.html?account_id=EVIL", NavigationKind::Other));
    EXPECT_TRUE(launcher.allows(kLauncher, NavigationKind::BackForward));

    // Back on a front-end page, the round trip is over.
    launcher.committed(kLauncher);
    // This portal page passed earlier in the test, with a query; committing the front-end page is
    // what withdrew the permission.
    EXPECT_FALSE(launcher.allows(kPortal + "/lcuser/verify.html", NavigationKind::Other));
    EXPECT_FALSE(launcher.allows(kReturn, NavigationKind::Link));
}

TEST(WindowNavigation, OnlyTheFrontEndPagesRequestSetsTheWayBackFromThePortal) {
    // Differs from the web host only in port and path, so a check of the host name alone would let
    // it through.
    const std::string foreign = "http://127.0.0.1:17803/landing";
    const std::string foreignLogin =
        kPortal + "/lcuser/login.html?redirect_url=http%3A%2F%2F127.0.0.1%3A17803%2Flanding";
    struct Case {
        const char* what;
        bool roundTripStarted;  // the launcher's page asked for the portal first
        std::string shellLoad;  // then the shell loads this itself (a reload after a crash)
        std::string next;       // and the portal page goes here
        bool allowed;
    };
    // Cases three and four belong together. The page asked for kPortalLogin, which fixed kReturn
    // as the way back; the shell then loads foreignLogin, which names another one. The foreign
    // address must stay refused and kReturn must still pass, so a shell load neither sets nor
    // replaces the way back.
    const Case cases[] = {
        {"a shell load of a login page carrying a foreign way back", false, foreignLogin, foreign, false},
        {"a shell load of a login page carrying the web host", false, kPortalLogin, kReturn, false},
        {"a crash reload of a rewritten login page during a round trip", true, foreignLogin, foreign, false},
        {"a crash reload during a round trip keeps the requested way back", true, foreignLogin, kReturn, true},
        {"a crash reload of the requested login page", true, kPortalLogin, kReturn, true},
        {"the portal's own pages during a round trip", true, kPortalLogin, kPortal + "/lcuser/verify.html", true},
    };
    for (const auto& c : cases) {
        WindowNavigation launcher("login");
        launcher.expectShellLoad(kLauncher);
        ASSERT_TRUE(launcher.allows(normalizedAddress(kLauncher), NavigationKind::Other));
        launcher.committed(kLauncher);
        if (c.roundTripStarted) {
            ASSERT_TRUE(launcher.acceptPageRequest(kPortalLogin));
            ASSERT_TRUE(launcher.allows(kPortalLogin, NavigationKind::Other));
            launcher.committed(kPortalLogin);
        }
        launcher.expectShellLoad(c.shellLoad);
        // The load itself passes in every case, even with a foreign redirect_url, because the
        // shell announced it. What is under test is where the page may go next.
        EXPECT_TRUE(launcher.allows(c.shellLoad, NavigationKind::Other)) << c.what;
        launcher.committed(c.shellLoad);
        // Asked as Link and as Other, since the way the navigation was started must not change the
        // verdict.
        EXPECT_EQ(launcher.allows(c.next, NavigationKind::Link), c.allowed) << c.what;
        EXPECT_EQ(launcher.allows(c.next, NavigationKind::Other), c.allowed) << c.what;
    }
}

TEST(WindowNavigation, ARefusedPageRequestLoadsNothing) {
    const std::string refused[] = {
        kPortal + "/lcuser/login.html?redirect_url=https%3A%2F%2Fevil.example%2Fgamerun",
        kPortal + "/lcuser/login.html",
        "hxqd://localhost/index.html?account_id=EVIL",
    };
    for (const auto& address : refused) {
        // No shell load is announced first, so nothing but the refused request could have made the
        // checks below pass.
        WindowNavigation launcher("login");
        EXPECT_FALSE(launcher.acceptPageRequest(address)) << address;
        EXPECT_FALSE(launcher.allows(address, NavigationKind::Other)) << address;
        // This is the decoded redirect_url of the first entry: a refusal must not leave its way
        // back behind.
        EXPECT_FALSE(launcher.allows("https://evil.example/gamerun", NavigationKind::Link)) << address;
    }
    WindowNavigation game("webview");
    // The address is the one the launcher may ask for, so the refusal comes from the label, and
    // neither the login page nor kReturn may pass afterwards.
    EXPECT_FALSE(game.acceptPageRequest(kPortalLogin));
    EXPECT_FALSE(game.allows(kPortalLogin, NavigationKind::Other));
    EXPECT_FALSE(game.allows(kReturn, NavigationKind::Link));
}

TEST(RemoteViews, NeverShowTheFrontEnd) {
    struct Case {
        const char* address;
        bool allowed;
    };
    // The scheme alone decides. With hxqd, in any letter case, an address is refused whatever its
    // host or port, and even without slashes after the colon. The same text later in an address
    // does not count, so the check must look at the start and not search the whole string.
    const Case cases[] = {
        {"hxqd://localhost/index.html?src=x", false},
        {"hxqd://localhost", false},
        {"hxqd://localhost/", false},
        {"HXQD://LOCALHOST/index.html", false},
        {"hxqd://localhost:80/index.html", false},
        {"hxqd://other.example/index.html", false},
        {"hxqd:index.html", false},
        {"Hxqd://localhost@evil.example/", false},
        {"http://127.0.0.1:17801/gamerun?gameid=g", true},
        {"https://example.com/hxqd://localhost/", true},
        {"http://localhost/index.html", true},
        {"about:blank", true},
        {"data:text/html,<p>x</p>", true},
        {"blob:http://127.0.0.1:17801/0c7e", true},
    };
    for (const auto& c : cases) EXPECT_EQ(remoteViewMayShow(c.address), c.allowed) << c.address;
}

TEST(WindowNavigation, PortalReturnAddressIsDecodedFromTheLoginPage) {
    EXPECT_EQ(portalReturnAddress(kPortalLogin), kReturn);
    // The fragment belongs to the login page's address and must not end up in the decoded value.
    EXPECT_EQ(portalReturnAddress(kPortalLogin + "#top"), kReturn);
    EXPECT_EQ(portalReturnAddress(kPortal + "/lcuser/login.html"), std::nullopt);
    // An empty value counts as no way back, the same as a missing one, so callers have a single
    // case to handle.
    EXPECT_EQ(portalReturnAddress(kPortal + "/lcuser/login.html?redirect_url="), std::nullopt);
    // The path fits but the host is not the portal's, so the redirect_url is not used.
    EXPECT_EQ(portalReturnAddress(kWeb + "/lcuser/login.html?redirect_url=x"), std::nullopt);
}

}  // namespace
