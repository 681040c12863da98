// The backend's windows: what a window is made with, the window operations pages reach, and the
// child webviews placed in it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backend_fixture.hpp"
#include "config/front_end_origin.hpp"
#include "config/settings.hpp"
#include "config/shell_config.hpp"

namespace hxqd::testing {
namespace {

using bridge::OperationResult;
using operations::Operation;
using platform::gtk::GtkNativeWindow;

// Drives real windows through the shell's operations and compares the answers with what GTK
// reports. Creation and operation results are read straight after the call, while changes that
// depend on layout, loading or the window manager are awaited by running the main loop. The
// launcher serves the tests of configuration and window state; the child webview and the shrinking
// test make windows of their own.
class GtkNativeWindowTest : public BackendTest {
protected:
    // Opens the launcher and waits until its front-end page has loaded.
    GtkNativeWindow& openLauncher() {
        backend().createWindow(config::launcherWindowSettings());
        auto* window = windowForTesting(config::kLauncherLabel);
        EXPECT_NE(window, nullptr);
        // Being mapped and having loaded are separate events that may come in either order, so
        // both are asked again after each loop step.
        EXPECT_TRUE(runUntil([&] {
            return gtk_widget_get_mapped(GTK_WIDGET(window->gtkWindow())) &&
                   loadedAddress(window->mainView().webView(), config::isFrontEndAddress);
        }));
        return *window;
    }

    // Returns the answer of one operation, with the window's own label as the requester. The
    // callback writes to a local variable, so this suits operations that answer before
    // windowOperation returns; if none came, the "no answer" failure is returned.
    OperationResult operate(Operation operation, const std::string& label) {
        OperationResult answer = OperationResult::failure("no answer");
        backend().windowOperation(operation, label, {label, label}, [&](OperationResult result) { answer = result; });
        return answer;
    }
};

TEST_F(GtkNativeWindowTest, LauncherIsMadeAsConfigured) {
    auto& launcher = openLauncher();
    GtkWindow* window = launcher.gtkWindow();
    EXPECT_FALSE(gtk_window_get_decorated(window));
    EXPECT_FALSE(gtk_window_get_resizable(window));
    EXPECT_STREQ(gtk_window_get_title(window), std::string(settings::kProductName).c_str());
    const auto size = launcher.innerSize();
    EXPECT_EQ(size.width, 900);
    EXPECT_EQ(size.height, 700);
    // A transparent window gets the screen's RGBA visual where there is one.
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
    // Without an RGBA visual on the screen there is nothing to compare, and the check is passed
    // over.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) {
        EXPECT_EQ(gtk_widget_get_visual(GTK_WIDGET(window)), rgba);
    }
}

TEST_F(GtkNativeWindowTest, WindowOperationsAnswerFromTheWindow) {
    openLauncher();
    const std::string label(config::kLauncherLabel);
    struct Case {
        Operation operation;
        nlohmann::json expected;
    };
    // The expected values are JSON because operations answer in JSON: the inner size is an object
    // with width and height, the flags are plain booleans. The scale factor case needs a display
    // at scale 1.
    const Case cases[] = {
        {Operation::WindowIsVisible, true},
        {Operation::WindowIsDecorated, false},
        {Operation::WindowIsResizable, false},
        {Operation::WindowIsMaximizable, false},  // a fixed-size window cannot be maximized
        {Operation::WindowIsMinimizable, true},
        {Operation::WindowIsClosable, true},
        {Operation::WindowIsMaximized, false},
        {Operation::WindowIsMinimized, false},
        {Operation::WindowIsFullscreen, false},
        {Operation::WindowIsAlwaysOnTop, false},
        {Operation::WindowTitle, std::string(settings::kProductName)},
        {Operation::WindowInnerSize, {{"width", 900}, {"height", 700}}},
        {Operation::WindowScaleFactor, 1.0},
    };
    for (const auto& c : cases) {
        // Names the operation in a failure message, as the cases share the same assertions.
        SCOPED_TRACE(std::string(operations::nameOf(c.operation)));
        const auto result = operate(c.operation, label);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.value, c.expected);
    }
    // Failures come back as text in the result: the first operation is refused although the window
    // exists, the second because no window has that label.
    EXPECT_EQ(operate(Operation::WindowCurrentMonitor, label).error, "Command window.currentMonitor not found");
    EXPECT_EQ(operate(Operation::WindowIsVisible, "nope").error, "window not found: nope");
    // Maximizing a fixed-size window leaves it as it is.
    ASSERT_TRUE(operate(Operation::WindowMaximize, label).ok);
    // An accepted request says nothing about the state that follows, so the loop runs a while to
    // let a late change from the window manager arrive before the state is read.
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(operate(Operation::WindowIsMaximized, label).value, false);
}

TEST_F(GtkNativeWindowTest, MinimizedWindowIsNotFocusedAgainByAPage) {
    openLauncher();
    const std::string label(config::kLauncherLabel);
    ASSERT_TRUE(operate(Operation::WindowMinimize, label).ok);
    // The minimised state arrives later through the loop, so it is polled; the focus check below
    // means nothing until it holds.
    ASSERT_TRUE(runUntil([&] { return operate(Operation::WindowIsMinimized, label).value == true; }))
        << "the window manager never reported the window minimised";
    // The focus rule: a minimised window stays minimised when a page asks for focus.
    ASSERT_TRUE(operate(Operation::WindowSetFocus, label).ok);
    // Nothing is expected to happen, so there is no event to wait for; the pause gives a wrongly
    // restored window time to show itself.
    runFor(std::chrono::milliseconds(500));
    EXPECT_EQ(operate(Operation::WindowIsMinimized, label).value, true);
}

TEST_F(GtkNativeWindowTest, ChildWebviewIsPlacedAndSizedInPhysicalPixels) {
    RemotePages remote;
    remote.add("/game", "<!doctype html><title>game</title><body style='background:#0a0'>game</body>");
    bridge::WindowOptions options;
    options.width = 640;
    options.height = 400;
    options.resizable = false;
    backend().createWindow("host", options, bridge::Requester{}, [](OperationResult) {});
    auto* host = windowForTesting("host");
    ASSERT_NE(host, nullptr);

    OperationResult created = OperationResult::failure("no answer");
    backend().createChildWebview("host", "child", {remote.address("/game"), 10, 20, 300, 200, false},
                                 [&](OperationResult result) { created = result; });
    // No loop step lies between the call and this check, so the creation has to answer within the
    // call, although the layout and the page load come later.
    ASSERT_TRUE(created.ok) << created.error;
    // The window's own webview comes first and the new child last, which is why back() is the
    // child from here on.
    ASSERT_EQ(host->views().size(), 2u);
    GtkWidget* child = host->views().back()->widget();
    GtkAllocation seen{};
    // The child's place within the window's own webview, which fills the window.
    const auto allocationIs = [&](int x, int y, int width, int height) {
        gtk_widget_get_allocation(child, &seen);
        if (!gtk_widget_translate_coordinates(child, host->mainView().widget(), 0, 0, &seen.x, &seen.y)) return false;
        return seen.x == x && seen.y == y && seen.width == width && seen.height == height;
    };
    EXPECT_TRUE(runUntil([&] { return allocationIs(10, 20, 300, 200); }))
        << seen.x << "," << seen.y << " " << seen.width << "x" << seen.height;
    EXPECT_TRUE(waitForLoad(host->views().back()->webView(),
                            [&](const std::string& uri) { return uri == remote.address("/game"); }));

    OperationResult resized = OperationResult::failure("no answer");
    backend().setWebviewSize("child", {200, 100}, [&](OperationResult result) { resized = result; });
    ASSERT_TRUE(resized.ok) << resized.error;
    // Only a size was passed, so the position must still be 10,20 while 300x200 becomes 200x100.
    EXPECT_TRUE(runUntil([&] { return allocationIs(10, 20, 200, 100); }))
        << seen.x << "," << seen.y << " " << seen.width << "x" << seen.height;

    OperationResult closed = OperationResult::failure("no answer");
    backend().closeWebview("child", [&](OperationResult result) { closed = result; });
    ASSERT_TRUE(closed.ok) << closed.error;
    // The view leaves the window's list before the close is answered, so no waiting is needed
    // here.
    EXPECT_EQ(host->views().size(), 1u);
}

// A fixed-size window wider than its monitor's usable area is shrunk to fit it, its webview zoomed
// by the same factor. Meaningful on a screen narrower than 1440 px (HXQD_SCREEN=1366x768x24).
TEST_F(GtkNativeWindowTest, FixedWindowWiderThanTheScreenIsShrunkToFit) {
    GdkMonitor* monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    // Skips before any window is made, leaving TearDown nothing to close. With a work area 1366 px
    // wide the test goes on, since 1440 does not fit.
    if (area.width >= 1500) GTEST_SKIP() << "the screen holds the window: " << area.width << " px wide";
    bridge::WindowOptions options;
    options.width = 1440;
    options.height = 700;
    options.resizable = false;
    options.center = true;
    backend().createWindow("wide", options, bridge::Requester{}, [](OperationResult) {});
    auto* wide = windowForTesting("wide");
    ASSERT_NE(wide, nullptr);
    int width = 0, height = 0;
    // The size is read again on each pass and kept for the failure message. Being mapped is
    // required as well, so a narrow size read before the window is shown does not count.
    EXPECT_TRUE(runUntil([&] {
        gtk_window_get_size(wide->gtkWindow(), &width, &height);
        return gtk_widget_get_mapped(GTK_WIDGET(wide->gtkWindow())) && width < area.width;
    })) << width
        << "x" << height << " in " << area.width << "x" << area.height;
    // The zoom has to drop along with the width: getting 1440 px below 1366 takes a factor under
    // about 0.949. The check asks just for less than 1, as the exact factor depends on the screen.
    EXPECT_LT(webkit_web_view_get_zoom_level(wide->mainView().webView()), 1.0);
}

}  // namespace
}  // namespace hxqd::testing
