// The backend's webviews: where a window's own page may go, where a child webview may go, and
// which pages get the page bridge.

#include <gtest/gtest.h>

#include "backend_fixture.hpp"
#include "config/front_end_origin.hpp"
#include "config/shell_config.hpp"

namespace hxqd::testing {
namespace {

using bridge::OperationResult;
using platform::gtk::PageView;

// Drives webviews of the GTK backend against pages that a RemotePages object serves, and checks
// navigation, the page bridge, autoplay, zoom and downloads. SetUp runs the base fixture first and
// then registers two pages. The two openers build a view through the backend and wait for its
// address to load, so a test can run script in it straight away. RemotePages counts requests per
// path, which lets a test tell a navigation that was refused outright from one that was requested
// first and dropped later.
class PageViewTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        remote.add("/page", "<!doctype html><title>remote</title><body>remote page</body>");
        remote.add("/other", "<!doctype html><title>other</title><body>other page</body>");
    }

    PageView& openLauncher() {
        backend().createWindow(config::launcherWindowSettings());
        auto& view = windowForTesting(config::kLauncherLabel)->mainView();
        EXPECT_TRUE(waitForLoad(view.webView(), config::isFrontEndAddress));
        return view;
    }

    // The child is taken from views().back(), so its view must have been added by the time
    // createChildWebview returns, and no other view may be added to "host" in between.
    PageView& openChild() {
        bridge::WindowOptions options;
        backend().createWindow("host", options, bridge::Requester{}, [](OperationResult) {});
        backend().createChildWebview("host", "child", {remote.address("/page"), 0, 0, 400, 300, false},
                                     [](OperationResult) {});
        auto& view = *windowForTesting("host")->views().back();
        EXPECT_TRUE(waitForLoad(view.webView(), [&](auto& uri) { return uri == remote.address("/page"); }));
        return view;
    }

    RemotePages remote;
};

TEST_F(PageViewTest, WindowPageCannotTakeItsWindowElsewhere) {
    auto& launcher = openLauncher();
    const std::string target = remote.address("/page");
    for (const char* how : {"location.href = '%s'", "location.replace('%s')", "window.open('%s', '_self')"}) {
        SCOPED_TRACE(how);
        g_autofree char* script = g_strdup_printf(how, target.c_str());
        evaluate(launcher.webView(), script);
        // A refused navigation gives no event to wait for, so the page gets half a second in which
        // a wrong one would show up in the URI or in the request count.
        runFor(std::chrono::milliseconds(500));
        EXPECT_TRUE(config::isFrontEndAddress(webkit_web_view_get_uri(launcher.webView())));
    }
    EXPECT_EQ(remote.requestsFor("/page"), 0) << "the refused page was requested all the same";
}

TEST_F(PageViewTest, ChildWebviewFollowsItsPageLinks) {
    auto& child = openChild();
    evaluate(child.webView(), "location.href = '" + remote.address("/other") + "'");
    EXPECT_TRUE(waitForLoad(child.webView(), [&](auto& uri) { return uri == remote.address("/other"); }));
}

TEST_F(PageViewTest, BridgeIsInFrontEndPagesOnly) {
    auto& launcher = openLauncher();
    // evaluate gives its result as JSON text, so a string arrives with its quotes.
    EXPECT_EQ(evaluate(launcher.webView(), "typeof window.__HXQD__"), "\"object\"");
    EXPECT_EQ(evaluate(launcher.webView(), "window.__HXQD__.windowLabel"), "\"login\"");
    auto& child = openChild();
    EXPECT_EQ(evaluate(child.webView(), "typeof window.__HXQD__"), "\"undefined\"");
}

TEST_F(PageViewTest, GamePageViewPlaysWithoutAGestureAndKeepsItsZoom) {
    auto& launcher = openLauncher();
    auto& child = openChild();
    EXPECT_EQ(webkit_website_policies_get_autoplay_policy(webkit_web_view_get_website_policies(child.webView())),
              WEBKIT_AUTOPLAY_ALLOW);
    // The front end's own pages keep the webview's default.
    EXPECT_NE(webkit_website_policies_get_autoplay_policy(webkit_web_view_get_website_policies(launcher.webView())),
              WEBKIT_AUTOPLAY_ALLOW);
    webkit_web_view_set_zoom_level(child.webView(), 2.0);
    // The zoom may go back after the setter has returned, so the test polls for 1.0 instead of
    // reading it once.
    EXPECT_TRUE(runUntil([&] { return webkit_web_view_get_zoom_level(child.webView()) == 1.0; }));
}

TEST_F(PageViewTest, DownloadThePageStartsItselfIsRefused) {
    remote.addAttachment("/client.bin", "not for the disk");
    int downloads = 0;
    // The unary plus turns the lambda into a plain function pointer for G_CALLBACK. The handler
    // writes to a local counter, so it must be disconnected before the test returns.
    const gulong watch =
        g_signal_connect(backendWebContext(), "download-started",
                         G_CALLBACK(+[](WebKitWebContext*, WebKitDownload*, int* count) { ++*count; }), &downloads);
    auto& child = openChild();
    evaluate(child.webView(), "location.href = '/client.bin'");
    // Seeing the request first proves that the navigation went out; otherwise a count of zero
    // could mean that nothing had happened yet.
    EXPECT_TRUE(runUntil([&] { return remote.requestsFor("/client.bin") > 0; }));
    runFor(std::chrono::milliseconds(500));
    g_signal_handler_disconnect(backendWebContext(), watch);
    EXPECT_EQ(downloads, 0);
    EXPECT_EQ(webkit_web_view_get_uri(child.webView()), remote.address("/page"));
}

}  // namespace
}  // namespace hxqd::testing
