// Build-time configuration: the launcher's settings, window defaults, page addresses and where the
// front end's own windows may navigate.

#include <gtest/gtest.h>

#include "config/front_end_origin.hpp"
#include "config/navigation_policy.hpp"
#include "config/settings.hpp"
#include "config/shell_config.hpp"

namespace {
using namespace hxqd::config;

TEST(ShellConfig, LauncherSettings) {
    const auto config = makeShellConfig();
    EXPECT_EQ(config.identifier, "com.hxqd.app");
    EXPECT_EQ(config.version, "1.0.2");
    ASSERT_EQ(config.windows.size(), 1u);
    const auto& login = config.windows[0];
    EXPECT_EQ(login.label, "login");
    EXPECT_EQ(login.address,
              "index.html?ad_platform=wb&gameid=r58kqa2nvw3pe0zt9h00&referfrom=lcsingle_exe&account_id=Q7K&type=微端");
    EXPECT_EQ(login.title, hxqd::settings::kProductName);
    EXPECT_EQ(login.width, 900);
    EXPECT_EQ(login.height, 700);
    EXPECT_TRUE(login.center && login.transparent && login.visible && login.focus && login.createAtStartup);
    EXPECT_FALSE(login.resizable || login.decorations || login.shadow || login.alwaysOnTop);
    EXPECT_FALSE(login.theme.has_value());
}

TEST(WindowSettings, OptionsLeftOutTakeTheDefaults) {
    hxqd::bridge::WindowOptions options;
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
    EXPECT_TRUE(exit.alwaysOnTop && exit.transparent && exit.resizable);
    EXPECT_FALSE(exit.decorations || exit.shadow || exit.center);

    const auto bare = windowSettingsFromOptions("x", {});
    EXPECT_EQ(bare.width, 800);
    EXPECT_EQ(bare.height, 600);
    EXPECT_TRUE(bare.decorations && bare.shadow && bare.resizable);
}

TEST(PageAddress, RelativeAddressesJoinTheFrontEndOrigin) {
    EXPECT_EQ(resolvePageAddress("index.html?a=1"), "hxqd://localhost/index.html?a=1");
    EXPECT_EQ(resolvePageAddress("/?src=x"), "hxqd://localhost/?src=x");
    EXPECT_EQ(resolvePageAddress(""), "hxqd://localhost/");
    EXPECT_EQ(resolvePageAddress("https://game.example/play"), "https://game.example/play");
}

TEST(PageAddress, FrontEndOriginIsExact) {
    EXPECT_TRUE(isFrontEndAddress("hxqd://localhost/index.html"));
    EXPECT_TRUE(isFrontEndAddress("HXQD://LOCALHOST/"));
    EXPECT_TRUE(isFrontEndAddress("hxqd://localhost"));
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
    EXPECT_EQ(originWithoutPort("http://[::1]:1420"), "http://[::1]");
    EXPECT_EQ(originWithoutPort("http://[::1]"), "http://[::1]");
}

TEST(NavigationPolicy, FrontEndWindowsStayOnTheirOrigin) {
    const std::string portalLogin = std::string(hxqd::settings::kHostPortal) + "/lcuser/login.html";
    EXPECT_TRUE(frontEndNavigationAllowed("hxqd://localhost/?src=x", "webview"));
    EXPECT_TRUE(frontEndNavigationAllowed(portalLogin + "?redirect_url=hxqd%3A%2F%2Flocalhost", "login"));
    EXPECT_TRUE(frontEndNavigationAllowed(portalLogin, "login"));
    EXPECT_FALSE(frontEndNavigationAllowed(portalLogin, "webview"));
    EXPECT_FALSE(frontEndNavigationAllowed(std::string(hxqd::settings::kHostPortal) + "/lcuser/other.html", "login"));
    EXPECT_FALSE(frontEndNavigationAllowed("https://example.com/", "login"));
    EXPECT_FALSE(frontEndNavigationAllowed("file:///etc/passwd", "exit"));
}

}  // namespace
