// What no webview lets a page raise over the windows: the print dialog, and (but for the game page)
// fullscreen. A probe connected after the backend's own handlers is reached only when the backend
// left the request to WebKit; the probe then stops it, so a failure never opens the modal dialog.
// HTTP authentication needs a real challenge: tests/e2e/remote-page-prompts.test.ts.

#include <gtest/gtest.h>

#include "backend_fixture.hpp"
#include "config/front_end_origin.hpp"
#include "config/shell_config.hpp"
#include "platform/gtk/popup_window.hpp"

namespace hxqd::testing {
namespace {

using bridge::OperationResult;

// True when the request got past every handler connected before the probe.
bool reachesProbe(WebKitWebView* view, const char* signal, const std::function<void()>& emit) {
    bool reached = false;
    const gulong probe = g_signal_connect_swapped(view, signal, G_CALLBACK(+[](bool* flag) -> gboolean {
                                                      *flag = true;
                                                      return TRUE;
                                                  }),
                                                  &reached);
    emit();
    g_signal_handler_disconnect(view, probe);
    return reached;
}

bool printReachesWebKit(WebKitWebView* view) {
    return reachesProbe(view, "print", [view] {
        g_autoptr(WebKitPrintOperation) operation = webkit_print_operation_new(view);
        gboolean handled = FALSE;
        g_signal_emit_by_name(view, "print", operation, &handled);
    });
}

bool fullscreenReachesWebKit(WebKitWebView* view) {
    return reachesProbe(view, "enter-fullscreen", [view] {
        gboolean handled = FALSE;
        g_signal_emit_by_name(view, "enter-fullscreen", &handled);
    });
}

bool mayAskForFullscreen(WebKitWebView* view) {
    return webkit_settings_get_enable_fullscreen(webkit_web_view_get_settings(view)) == TRUE;
}

class RemotePageLimitsTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        remote.add("/page", "<!doctype html><title>remote</title><body>remote page</body>");
    }
    RemotePages remote;
};

TEST_F(RemotePageLimitsTest, NoViewPrintsAndOnlyTheGamePageMayGoFullscreen) {
    backend().createWindow(config::launcherWindowSettings());
    WebKitWebView* launcher = windowForTesting(config::kLauncherLabel)->mainView().webView();
    EXPECT_TRUE(waitForLoad(launcher, config::isFrontEndAddress));

    backend().createWindow("host", bridge::WindowOptions{}, bridge::Requester{}, [](OperationResult) {});
    backend().createChildWebview("host", "child", {remote.address("/page"), 0, 0, 400, 300, false},
                                 [](OperationResult) {});
    WebKitWebView* game = windowForTesting("host")->views().back()->webView();

    // The front end's own launcher page may open a pop-up without a gesture.
    GtkWidget* popupWidget = platform::gtk::openPopup(launcher, nullptr, true);
    ASSERT_NE(popupWidget, nullptr);
    g_object_ref_sink(popupWidget);
    leaks().track(popupWidget);
    WebKitWebView* popup = WEBKIT_WEB_VIEW(popupWidget);

    for (auto [name, view] : {std::pair{"launcher", launcher}, {"game page", game}, {"pop-up", popup}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(printReachesWebKit(view)) << "WebKit would run its print dialog";
    }
    for (auto [name, view] : {std::pair{"launcher", launcher}, {"pop-up", popup}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(mayAskForFullscreen(view));
        EXPECT_FALSE(fullscreenReachesWebKit(view)) << "WebKit would take the window fullscreen";
    }
    // The game page's request goes on to its own handler (game_page.*), not emitted here: it would
    // resize the window.
    EXPECT_TRUE(mayAskForFullscreen(game));
    gtk_widget_destroy(popupWidget);
    g_object_unref(popupWidget);
}

}  // namespace
}  // namespace hxqd::testing
