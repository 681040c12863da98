// What the backend tests rely on from their fixture: each backend keeps what pages store to
// itself, and the end-of-test check names a window's webview that something still holds.

#include <gtest/gtest.h>

#include "backend_fixture.hpp"

namespace hxqd::testing {
namespace {

using bridge::OperationResult;

// Serves one remote page to backends and checks two promises of the fixture: cookies and local
// storage stay in one backend's profile, and a webview with a leftover reference is reported. Each
// test gets its page through openRemotePage, which takes the backend to use. The server is a
// member of the test object, so it outlives the backend that TearDown ends.
class BackendFixtureTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        remote.add("/page", "<!doctype html><title>remote</title><body>remote page</body>");
    }

    // A window with a child webview on the remote page, loaded.
    WebKitWebView* openRemotePage(Backend& on) {
        on.shell().createWindow("host", bridge::WindowOptions{}, bridge::Requester{}, [](OperationResult) {});
        on.shell().createChildWebview("host", "child", {remote.address("/page"), 0, 0, 400, 300, false},
                                      [](OperationResult) {});
        // A new child goes to the back of the list; if its creation failed, this would be the
        // window's own view and the wait below would fail.
        WebKitWebView* view = on.window("host")->views().back()->webView();
        EXPECT_TRUE(waitForLoad(view, [&](auto& uri) { return uri == remote.address("/page"); }));
        return view;
    }

    RemotePages remote;
};

TEST_F(BackendFixtureTest, StoredDataStaysWithItsBackend) {
    WebKitWebView* first = openRemotePage(backendObject());
    evaluate(first, "document.cookie = 'kept=1; max-age=3600'; localStorage.setItem('kept', '1')");
    // Results are JSON text, so a string keeps its quotes; a script that threw gives nothing and
    // fails the comparison too.
    ASSERT_EQ(evaluate(first, "document.cookie"), "\"kept=1\"");
    ASSERT_EQ(evaluate(first, "localStorage.getItem('kept')"), "\"1\"");
    closeAllWindows();

    // Declared in the test body, so its windows close and its shell ends before TearDown looks for
    // survivors.
    Backend next;
    EXPECT_NE(next.profileDataFolder(), backendObject().profileDataFolder());
    WebKitWebView* view = openRemotePage(next);
    EXPECT_EQ(evaluate(view, "document.cookie"), "\"\"") << "a cookie came from the other backend's profile";
    EXPECT_EQ(evaluate(view, "localStorage.getItem('kept')"), "null") << "stored data came from the other profile";
}

TEST_F(BackendFixtureTest, WebviewKeptAfterItsWindowClosedIsReported) {
    LeakWatch watch;
    WebKitWebView* view = openRemotePage(backendObject());
    EXPECT_GE(watch.watched(), 3u) << "the window, its own webview and the child webview";
    g_object_ref(view);
    closeAllWindows();
    const auto alive = watch.survivors(std::chrono::seconds(3));
    // Released before the assertions, since a failing ASSERT returns at once and the reference
    // would then keep the view alive into TearDown's own check.
    g_object_unref(view);
    ASSERT_EQ(alive.size(), 1u);
    EXPECT_NE(alive.front().find("WebKitWebView"), std::string::npos) << alive.front();
    EXPECT_NE(alive.front().find(remote.address("/page")), std::string::npos) << alive.front();
    const auto afterRelease = watch.survivors();
    EXPECT_TRUE(afterRelease.empty()) << afterRelease.front();
}

}  // namespace
}  // namespace hxqd::testing
