// What a window shows of a remote page's address, and which frames of a remote page in a
// front-end window may load.
#include <string>

#include <gtest/gtest.h>

#include "config/address_title.hpp"
#include "shell/navigation_policy.hpp"
#include "config/settings.hpp"

namespace {
using namespace hxqd::config;
using namespace hxqd::shell;

TEST(AddressTitle, ShowsOnlyTheOriginOfHostileAddresses) {
    struct Case {
        const char* address;
        const char* title;
    };
    const Case cases[] = {
        // User information made to read like the provider's host; the real host came after it.
        {"http://graph.qq.com.login-secure.qq.com@127.0.0.1:17808/authorize?x=1", "http://127.0.0.1:17808"},
        {"https://graph.qq.com:443@evil.example/", "https://evil.example"},
        {"http://user:password@evil.example/", "http://evil.example"},
        {"http://a.com%2F@evil.example/", "http://evil.example"},
        {"http://:pw@evil.example/", "http://evil.example"},
        // Paths, queries and fragments that look like hosts are not shown at all.
        {"https://evil.example/graph.qq.com/oauth2.0/authorize", "https://evil.example"},
        {"https://evil.example/?@graph.qq.com", "https://evil.example"},
        {"https://evil.example/#https://graph.qq.com/", "https://evil.example"},
        {"https://evil.example/%E2%80%AEmoc.qq.hparg", "https://evil.example"},
        // Case, default ports, other ports, IPv6, international names.
        {"HTTPS://Graph.QQ.com/", "https://graph.qq.com"},
        {"https://graph.qq.com:443/", "https://graph.qq.com"},
        {"http://graph.qq.com:80/", "http://graph.qq.com"},
        {"https://graph.qq.com:8443/", "https://graph.qq.com:8443"},
        {"http://[::1]:17808/x", "http://[::1]:17808"},
        {"https://b\xC3\xBC"
         "cher.example/",
         "https://xn--bcher-kva.example"},
        {"https://xn--bcher-kva.example/", "https://xn--bcher-kva.example"},
        // Addresses without a host show their scheme alone.
        {"about:blank", "about:"},
        {"data:text/html,<title>graph.qq.com</title>", "data:"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(titleForAddress(c.address), c.title) << c.address;
}

TEST(AddressTitle, AVeryLongHostKeepsTheEndThatNamesTheSite) {
    const std::string padding(120, 'a');
    const std::string title = titleForAddress("https://graph.qq.com." + padding + ".evil.example/");
    EXPECT_TRUE(title.starts_with("https://\u2026")) << title;
    EXPECT_TRUE(title.ends_with("aaaa.evil.example")) << title;
    EXPECT_EQ(title.find("graph.qq.com"), std::string::npos) << title;
    EXPECT_LT(title.size(), 80u);
}

TEST(AddressTitle, NoControlOrDirectionCharacterReachesTheTitle) {
    // A right-to-left override in the host would turn what follows it around in the title bar.
    for (const char* address : {"http://evil\xE2\x80\xAE"
                                "moc.qq/",
                                "http://evil%E2%80%AEmoc.qq/"}) {
        const std::string title = titleForAddress(address);
        EXPECT_EQ(title.find("\xE2\x80\xAE"), std::string::npos) << title;
    }
}

TEST(AddressTitle, UserInformationIsFoundWhereverTheAuthorityHasIt) {
    struct Case {
        const char* address;
        bool userInfo;
    };
    const Case cases[] = {
        {"http://graph.qq.com.login-secure.qq.com@127.0.0.1:17808/", true},
        {"http://user:password@example.com/", true},
        {"http://@example.com/", true},
        {"http://:@example.com/", true},
        {"https://example.com/", false},
        {"https://example.com/path@elsewhere", false},
        {"https://example.com/?q=a@b", false},
        {"https://example.com/#a@b", false},
        {"https://example.com\\@evil.example/", false},  // a browser ends the host at '\'
        {"about:blank", false},
        {"mailto:player@example.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(hasUserInfo(c.address), c.userInfo) << c.address;
}

const std::string kLauncher = "hxqd://localhost/index.html?ad_platform=wb&gameid=g";
const std::string kPortalLogin = std::string(hxqd::settings::kHostPortal) + "/lcuser/login.html?redirect_url=" +
                                 "http%3A%2F%2F127.0.0.1%3A17801%2Fgamerun%3Fgameid%3Dg";

// A launcher taken to the portal by the shell at its page's request, the portal page committed.
WindowNavigation launcherOnThePortal() {
    WindowNavigation launcher("login");
    launcher.expectShellLoad(kLauncher);
    EXPECT_EQ(launcher.decide(kLauncher, NavigationKind::Other, false), NavigationVerdict::Allow);
    EXPECT_TRUE(launcher.allowsMainFrameDocument(kLauncher));
    launcher.committed(kLauncher);
    EXPECT_TRUE(launcher.acceptPageRequest(kPortalLogin));
    EXPECT_EQ(launcher.decide(kPortalLogin, NavigationKind::Other, false), NavigationVerdict::Allow);
    EXPECT_TRUE(launcher.allowsMainFrameDocument(kPortalLogin));
    launcher.committed(kPortalLogin);
    return launcher;
}

TEST(WindowNavigation, FramesOfOtherSitesLoadInsideARemotePageButNeverAsItsMainDocument) {
    struct Case {
        const char* what;
        std::string address;
        NavigationVerdict verdict;
    };
    const Case cases[] = {
        {"a captcha of another origin", "https://captcha.example/widget?k=1", NavigationVerdict::SubframeOnly},
        {"a plain-http widget", "http://widget.example/", NavigationVerdict::SubframeOnly},
        {"the front end", "hxqd://localhost/index.html?account_id=EVIL", NavigationVerdict::Refuse},
        {"the front end's address in capitals", "HXQD://LOCALHOST/index.html", NavigationVerdict::Refuse},
        {"an address with user information", "https://graph.qq.com@evil.example/", NavigationVerdict::Refuse},
        {"about:blank", "about:blank", NavigationVerdict::Refuse},
        {"a data address", "data:text/html,x", NavigationVerdict::Refuse},
        {"a file", "file:///etc/passwd", NavigationVerdict::Refuse},
        {"the portal's other pages", std::string(hxqd::settings::kHostPortal) + "/lcuser/verify.html",
         NavigationVerdict::Allow},
    };
    for (const auto& c : cases) {
        WindowNavigation launcher = launcherOnThePortal();
        EXPECT_EQ(launcher.decide(c.address, NavigationKind::Other, true), c.verdict) << c.what;
        // Whatever a frame was let through for, the main frame takes only what the rules allowed.
        EXPECT_EQ(launcher.allowsMainFrameDocument(c.address), c.verdict == NavigationVerdict::Allow) << c.what;
    }
}

TEST(WindowNavigation, AFrontEndPageKeepsTheRulesForEveryFrame) {
    WindowNavigation launcher("login");
    launcher.expectShellLoad(kLauncher);
    ASSERT_EQ(launcher.decide(kLauncher, NavigationKind::Other, false), NavigationVerdict::Allow);
    launcher.committed(kLauncher);
    EXPECT_EQ(launcher.decide("https://captcha.example/widget", NavigationKind::Other, false),
              NavigationVerdict::Refuse);
    EXPECT_EQ(launcher.decide("hxqd://localhost/other.html", NavigationKind::Other, false), NavigationVerdict::Refuse);
}

TEST(WindowNavigation, EachAllowanceServesOneMainDocument) {
    WindowNavigation launcher = launcherOnThePortal();
    const std::string verify = std::string(hxqd::settings::kHostPortal) + "/lcuser/verify.html";
    ASSERT_EQ(launcher.decide(verify + "#step", NavigationKind::Link, true), NavigationVerdict::Allow);
    EXPECT_TRUE(launcher.allowsMainFrameDocument(verify));  // the fragment is not the document's
    EXPECT_FALSE(launcher.allowsMainFrameDocument(verify));
    // The shell's own load, allowed once, is not a second document either.
    EXPECT_FALSE(launcher.allowsMainFrameDocument(kPortalLogin));

    // Back on the front end, what the portal trip allowed and did not use is gone.
    ASSERT_EQ(launcher.decide(verify, NavigationKind::Link, true), NavigationVerdict::Allow);
    launcher.committed(kLauncher);
    EXPECT_FALSE(launcher.allowsMainFrameDocument(verify));
}

}  // namespace
