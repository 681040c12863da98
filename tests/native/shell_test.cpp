// The portable shell against a recording fake of a desktop's delegate: the windows and webviews by
// label, the label rules, where requests are routed (and what is refused before any window is
// touched), close requests, when the program ends, and what the backend's events lead to.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/protocol.hpp"
#include "config/build_options.hpp"
#include "config/identity.hpp"
#include "config/shell_config.hpp"
#include "config/shell_context.hpp"
#include "shell/shell.hpp"

namespace hxqd::testing {
const assets::AssetTable& fixtureAssets();
}

namespace {
using namespace hxqd;
using bridge::OperationResult;
using nlohmann::json;
using operations::Operation;

constexpr const char* kFrontEndPage = "hxqd://localhost/index.html";
constexpr const char* kRemotePage = "http://127.0.0.1:17801/game/play";

class FakeDelegate;

class FakeWebview : public shell::NativeWebview {
public:
    explicit FakeWebview(bool devtools = false) : devtools(devtools) {}
    void setVisible(bool visible) override { this->visible = visible; }
    bool toggleDevtools() override { return devtools; }
    bool navigateAtPageRequest(const std::string& address) override {
        navigations.push_back(address);
        return mayNavigate;
    }
    void evaluateInBridgeWorld(const std::string& script) override { scripts.push_back(script); }

    bool devtools;
    bool visible = true;
    bool mayNavigate = false;
    std::vector<std::string> navigations;
    std::vector<std::string> scripts;
};

class FakeWindow : public shell::NativeWindow {
public:
    FakeWindow(FakeDelegate& delegate, config::WindowSettings settings, NativeWindow* openedFrom)
        : delegate(delegate), settings(std::move(settings)), openedFrom(openedFrom) {}

    shell::NativeWebview& ownWebview() override { return own; }
    shell::NativeWebview& addChildWebview(const std::string& label, const bridge::ChildWebviewOptions& options,
                                          bool devtools) override {
        childAddresses[label] = options.url;
        return *(children[label] = std::make_unique<FakeWebview>(devtools));
    }
    void setChildWebviewSize(std::string_view label, bridge::Size physical) override {
        childSizes[std::string(label)] = physical;
    }
    void removeChildWebview(std::string_view label) override { children.erase(std::string(label)); }
    void show() override { shown = true; }
    void showAgain() override { actions.emplace_back("show again"); }
    void hide() override { actions.emplace_back("hide"); }
    void minimize() override { actions.emplace_back("minimize"); }
    void setMaximized(bool maximized) override { actions.emplace_back(maximized ? "maximize" : "unmaximize"); }
    void present(std::string_view token) override { actions.push_back("present " + std::string(token)); }
    bool startDragging() override {
        actions.emplace_back("drag");
        return pressHeld;
    }
    shell::WindowState state() const override { return windowState; }
    std::string title() const override { return settings.title; }
    double scaleFactor() const override { return 1.5; }
    bridge::Size innerSize() const override { return {1350, 1050}; }
    std::optional<bridge::Size> outerSize() const override {
        return onScreen ? std::optional<bridge::Size>({1352, 1097}) : std::nullopt;
    }
    std::optional<windowing::Point> outerPosition() const override {
        return onScreen ? std::optional<windowing::Point>({{10, 20}}) : std::nullopt;
    }
    std::optional<windowing::Point> innerPosition() const override {
        return onScreen ? std::optional<windowing::Point>({{11, 65}}) : std::nullopt;
    }
    // As on a desktop: the window reports that it is gone from inside its destruction.
    void destroy() override;
    void showFrontEndPage(bool frontEndPage) override { pagesShown.push_back(frontEndPage); }
    void showCrashNotice(std::string_view productName) override { crashNotices.emplace_back(productName); }

    FakeDelegate& delegate;
    config::WindowSettings settings;
    NativeWindow* openedFrom;
    FakeWebview own{false};
    std::map<std::string, std::unique_ptr<FakeWebview>> children;
    std::map<std::string, std::string> childAddresses;
    std::map<std::string, bridge::Size> childSizes;
    bool shown = false;
    bool destroyed = false;
    shell::WindowState windowState{.visible = true, .decorated = true, .closable = true, .enabled = true};
    bool onScreen = true;
    bool pressHeld = true;
    // What the shell told the window to do, in order.
    std::vector<std::string> actions;
    std::vector<bool> pagesShown;
    std::vector<std::string> crashNotices;
};

class FakeDelegate : public shell::PlatformDelegate {
public:
    shell::InstanceClaim claimSingleInstance(const single_instance::InstanceNames&,
                                             const single_instance::SecondLaunch&,
                                             shell::SecondLaunchCallback) override {
        calls.push_back("claim");
        return shell::InstanceClaim::Independent;
    }
    void prepare(const config::ShellContext&, shell::ShellEvents& shellEvents) override {
        events = &shellEvents;
        calls.push_back("prepare");
    }
    std::unique_ptr<shell::NativeWindow> createWindow(const config::WindowSettings& settings,
                                                      shell::NativeWindow* openedFrom) override {
        calls.push_back("window " + settings.label);
        auto window = std::make_unique<FakeWindow>(*this, settings, openedFrom);
        made[settings.label] = window.get();
        return window;
    }
    void releaseWindow(std::unique_ptr<shell::NativeWindow> window) override {
        calls.push_back("release " + static_cast<FakeWindow&>(*window).settings.label);
        released.push_back(std::move(window));  // kept, so that the test can still look at it
    }
    bool openWithDefaultHandler(const std::string& address, std::string& problem) override {
        calls.push_back("open " + address);
        if (!openSucceeds) problem = "no program opens such addresses";
        return openSucceeds;
    }
    std::string systemTheme() const override { return theme; }
    void completeLaunch(std::string_view token) override { calls.push_back("complete " + std::string(token)); }
    void runEventLoop() override {
        calls.push_back("loop");
        if (duringLoop) duringLoop();
        calls.push_back("loop ended");
    }
    void quitEventLoop() override { calls.push_back("quit"); }

    shell::ShellEvents* events = nullptr;
    std::vector<std::string> calls;
    std::map<std::string, FakeWindow*> made;
    std::vector<std::unique_ptr<shell::NativeWindow>> released;
    bool openSucceeds = true;
    std::string theme = "light";
    std::function<void()> duringLoop;
};

void FakeWindow::destroy() {
    if (destroyed) return;
    destroyed = true;
    delegate.events->windowClosed(settings.label);
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = config::buildShellContext(hxqd::testing::fixtureAssets(), std::string(128 * 128 * 4, '\0'));
        auto owned = std::make_unique<FakeDelegate>();
        delegate = owned.get();
        shell = std::make_unique<shell::Shell>(std::move(owned));
        shell->prepare(*context);
    }

    // The launcher ("login") and the game window ("webview") with its game page ("webview_core").
    void openLauncherAndGame() {
        shell->createWindow(config::launcherWindowSettings());
        EXPECT_TRUE(create(config::kGameWindowLabel).ok);
        EXPECT_TRUE(addChild(config::kGameWindowLabel, "webview_core", kRemotePage).ok);
    }

    OperationResult create(std::string_view label, const bridge::Requester& from = {}) {
        return answer([&](bridge::Completion done) { shell->createWindow(std::string(label), {}, from, done); });
    }
    OperationResult addChild(std::string_view window, const std::string& label, const std::string& url,
                             bool devtools = false) {
        return answer([&](bridge::Completion done) {
            shell->createChildWebview(std::string(window), label, {url, 0, 0, 100, 100, devtools}, done);
        });
    }
    OperationResult operate(Operation op, std::string_view label) {
        const std::string name(label);
        return answer([&](bridge::Completion done) { shell->windowOperation(op, name, {name, name}, done); });
    }
    static OperationResult answer(const std::function<void(bridge::Completion)>& call) {
        OperationResult result = OperationResult::failure("<no answer>");
        int answers = 0;
        call([&](OperationResult r) {
            ++answers;
            result = std::move(r);
        });
        EXPECT_EQ(answers, 1);
        return result;
    }

    // A page's request through the bridge, as the backend hands it over; the decoded reply.
    json request(const bridge::Requester& from, const std::string& page, const std::string& op, const json& args) {
        json reply = nullptr;
        shell->pageMessage(from, page, json({{"id", 1}, {"op", op}, {"args", args}}).dump(),
                           [&](std::string text) { reply = json::parse(text); });
        return reply;
    }
    json listen(const std::string& webview, const std::string& event, const std::string& target,
                std::string windowLabel = {}) {
        if (windowLabel.empty()) windowLabel = webview;
        return request({windowLabel, webview}, kFrontEndPage, "event.listen",
                       {{"event", event}, {"target", target}, {"handler", 7}});
    }

    FakeWindow& window(std::string_view label) { return *delegate->made.at(std::string(label)); }

    std::unique_ptr<config::ShellContext> context;
    FakeDelegate* delegate = nullptr;
    std::unique_ptr<shell::Shell> shell;
};

TEST_F(ShellTest, KeepsWindowsAndTheirWebviewsByLabel) {
    openLauncherAndGame();
    EXPECT_TRUE(addChild(config::kGameWindowLabel, "notice", kRemotePage).ok);
    EXPECT_EQ(shell->windowLabels(), (std::vector<std::string>{"login", "webview"}));
    const auto webviews = shell->webviews();
    ASSERT_EQ(webviews.size(), 4u);
    // A window's own webview is labelled as its window and comes first, then its children in order.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"login", "login"}, {"webview", "webview"}, {"webview_core", "webview"}, {"notice", "webview"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(webviews[i].label, expected[i].first);
        EXPECT_EQ(webviews[i].windowLabel, expected[i].second);
    }
    EXPECT_TRUE(window("login").shown);
    EXPECT_EQ(window("webview").childAddresses.at("webview_core"), kRemotePage);
}

TEST_F(ShellTest, AStartupWindowWithATakenLabelIsAnError) {
    shell->createWindow(config::launcherWindowSettings());
    FakeWindow* first = &window("login");
    EXPECT_THROW(shell->createWindow(config::launcherWindowSettings()), std::runtime_error);
    EXPECT_EQ(delegate->made.at("login"), first);
    EXPECT_EQ(shell->windowLabels(), (std::vector<std::string>{"login"}));
}

TEST_F(ShellTest, LabelsAreUniqueAcrossWindowsAndWebviews) {
    openLauncherAndGame();
    const auto windowsMade = delegate->made.size();
    struct Case {
        const char* what;
        std::function<OperationResult()> call;
        const char* error;
    };
    const std::vector<Case> cases{
        {"window named as a window", [&] { return create("login"); }, "a window with label `login` already exists"},
        {"window named as a child webview", [&] { return create("webview_core"); },
         "a window with label `webview_core` already exists"},
        {"webview named as a window", [&] { return addChild("webview", "login", kRemotePage); },
         "a webview with label `login` already exists"},
        {"webview named as a webview", [&] { return addChild("login", "webview_core", kRemotePage); },
         "a webview with label `webview_core` already exists"},
        {"webview in no window", [&] { return addChild("nowhere", "fresh", kRemotePage); },
         "window not found: nowhere"},
    };
    for (const auto& c : cases) {
        const auto result = c.call();
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.error, c.error) << c.what;
    }
    EXPECT_EQ(delegate->made.size(), windowsMade);
    EXPECT_TRUE(window("login").children.empty());
    EXPECT_EQ(window("webview").children.size(), 1u);
    EXPECT_EQ(shell->webviews().size(), 3u);
}

TEST_F(ShellTest, AChildWebviewNeverShowsTheFrontEnd) {
    shell->createWindow(config::launcherWindowSettings());
    struct Case {
        std::string url;
        bool allowed;
    };
    const std::vector<Case> cases{
        {"index.html", false},  // relative: resolved on the front end's origin
        {"hxqd://localhost/index.html", false},
        {"hxqd://localhost/game.html", false},
        {kRemotePage, true},
        {"https://example.com/", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string label = "child" + std::to_string(++n);
        const auto result = addChild("login", label, c.url);
        EXPECT_EQ(result.ok, c.allowed) << c.url;
        EXPECT_EQ(window("login").children.contains(label), c.allowed) << c.url;
        if (!c.allowed) {
            EXPECT_EQ(result.error, "a child webview cannot show the front end's pages: " + c.url);
        }
    }
}

TEST_F(ShellTest, ChildWebviewsGetDeveloperToolsOnlyInBuildsThatHaveThem) {
    shell->createWindow(config::launcherWindowSettings());
    ASSERT_TRUE(addChild("login", "asked", kRemotePage, true).ok);
    ASSERT_TRUE(addChild("login", "not-asked", kRemotePage, false).ok);
    EXPECT_EQ(window("login").children.at("asked")->devtools, build::kDeveloperTools);
    EXPECT_FALSE(window("login").children.at("not-asked")->devtools);
}

TEST_F(ShellTest, APageOpensItsNewWindowFromItsOwnWindow) {
    shell->createWindow(config::launcherWindowSettings());
    ASSERT_TRUE(create("exit", {"login", "login"}).ok);
    EXPECT_EQ(window("exit").openedFrom, &window("login"));
    EXPECT_TRUE(window("exit").shown);
    ASSERT_TRUE(create("other", {"gone", "gone"}).ok);
    EXPECT_EQ(window("other").openedFrom, nullptr);
}

TEST_F(ShellTest, WindowOperationsReachTheirWindowOnly) {
    openLauncherAndGame();
    const auto minimized = operate(Operation::WindowMinimize, "webview");
    EXPECT_TRUE(minimized.ok);
    EXPECT_EQ(window("webview").actions, (std::vector<std::string>{"minimize"}));
    EXPECT_TRUE(window("login").actions.empty());

    const auto unknown = operate(Operation::WindowMinimize, "nowhere");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.error, "window not found: nowhere");
    // A child webview is not a window.
    EXPECT_EQ(operate(Operation::WindowShow, "webview_core").error, "window not found: webview_core");
}

TEST_F(ShellTest, WindowQuestionsAreAnsweredFromTheWindowAndItsSettings) {
    openLauncherAndGame();
    auto& login = window("login");
    login.windowState = {.visible = true,
                         .minimized = true,
                         .focused = false,
                         .decorated = false,
                         .resizable = false,
                         .closable = true,
                         .enabled = true};
    struct Case {
        Operation op;
        json value;
    };
    const json size1350{{"width", 1350}, {"height", 1050}};
    const std::vector<Case> cases{
        {Operation::WindowIsVisible, true},
        {Operation::WindowIsMinimized, true},
        {Operation::WindowIsMaximized, false},
        {Operation::WindowIsFullscreen, false},
        {Operation::WindowIsFocused, false},
        {Operation::WindowIsDecorated, false},
        {Operation::WindowIsResizable, false},
        {Operation::WindowIsClosable, true},
        {Operation::WindowIsEnabled, true},
        // From the launcher's settings: fixed size, so never maximizable.
        {Operation::WindowIsMaximizable, false},
        {Operation::WindowIsMinimizable, true},
        {Operation::WindowIsAlwaysOnTop, login.settings.alwaysOnTop},
        {Operation::WindowTitle, login.settings.title},
        {Operation::WindowScaleFactor, 1.5},
        {Operation::WindowInnerSize, size1350},
        {Operation::WindowOuterSize, {{"width", 1352}, {"height", 1097}}},
        {Operation::WindowOuterPosition, {{"x", 10}, {"y", 20}}},
        {Operation::WindowInnerPosition, {{"x", 11}, {"y", 65}}},
    };
    for (const auto& c : cases) {
        const auto answer = operate(c.op, "login");
        EXPECT_TRUE(answer.ok) << operations::nameOf(c.op);
        EXPECT_EQ(answer.value, c.value) << operations::nameOf(c.op);
    }
    EXPECT_TRUE(login.actions.empty());  // questions change nothing

    // Off the screen, where a window is has no answer.
    login.onScreen = false;
    for (const auto op : {Operation::WindowOuterSize, Operation::WindowOuterPosition, Operation::WindowInnerPosition})
        EXPECT_EQ(operate(op, "login").error, "the window is not on screen") << operations::nameOf(op);
    // An operation the shell does not offer is "not found", not "not allowed".
    EXPECT_EQ(operate(Operation::WindowCurrentMonitor, "login").error, "Command window.currentMonitor not found");
}

TEST_F(ShellTest, AWindowsThemeIsItsOwnOrElseTheDesktops) {
    shell->createWindow(config::launcherWindowSettings());
    auto settings = config::windowSettingsFromOptions("dark-one", {});
    settings.theme = "dark";
    shell->createWindow(settings);
    delegate->theme = "light";
    EXPECT_EQ(operate(Operation::WindowTheme, "dark-one").value, "dark");
    EXPECT_EQ(operate(Operation::WindowTheme, "login").value, window("login").settings.theme.value_or("light"));
    delegate->theme = "dark";
    EXPECT_EQ(operate(Operation::WindowTheme, "login").value, window("login").settings.theme.value_or("dark"));
}

TEST_F(ShellTest, OnlyResizableWindowsAreMaximized) {
    shell->createWindow(config::launcherWindowSettings());               // fixed size
    shell->createWindow(config::windowSettingsFromOptions("free", {}));  // resizable by default
    ASSERT_FALSE(window("login").settings.resizable);
    ASSERT_TRUE(window("free").settings.resizable);
    struct Case {
        Operation op;
        bool maximizedBefore;
        const char* action;  // what a resizable window is told; nothing for a fixed one
    };
    const std::vector<Case> cases{
        {Operation::WindowMaximize, false, "maximize"},        {Operation::WindowMaximize, true, "maximize"},
        {Operation::WindowUnmaximize, true, "unmaximize"},     {Operation::WindowToggleMaximize, false, "maximize"},
        {Operation::WindowToggleMaximize, true, "unmaximize"},
    };
    for (const auto& c : cases) {
        for (const char* label : {"login", "free"}) {
            window(label).actions.clear();
            window(label).windowState.maximized = c.maximizedBefore;
            EXPECT_TRUE(operate(c.op, label).ok);
        }
        EXPECT_TRUE(window("login").actions.empty()) << operations::nameOf(c.op);
        EXPECT_EQ(window("free").actions, (std::vector<std::string>{c.action})) << operations::nameOf(c.op);
    }
}

TEST_F(ShellTest, FocusGoesOnlyToAVisibleRestoredWindowThatLacksIt) {
    shell->createWindow(config::launcherWindowSettings());
    struct Case {
        bool visible, minimized, focused, presented;
    };
    const std::vector<Case> cases{
        {true, false, false, true},
        {true, false, true, false},    // already the active window
        {true, true, false, false},    // minimized: left as the player left it
        {false, false, false, false},  // hidden
    };
    for (const auto& c : cases) {
        auto& login = window("login");
        login.actions.clear();
        login.windowState.visible = c.visible;
        login.windowState.minimized = c.minimized;
        login.windowState.focused = c.focused;
        shell->focusWindow("login", "token");
        EXPECT_TRUE(operate(Operation::WindowSetFocus, "login").ok);
        const std::vector<std::string> presented{"present token", "present "};
        EXPECT_EQ(login.actions, c.presented ? presented : std::vector<std::string>{})
            << c.visible << c.minimized << c.focused;
    }
}

TEST_F(ShellTest, WindowActionsReachTheWindowAsTold) {
    shell->createWindow(config::launcherWindowSettings());
    auto& login = window("login");
    for (const auto op :
         {Operation::WindowShow, Operation::WindowHide, Operation::WindowMinimize, Operation::WindowStartDragging})
        EXPECT_TRUE(operate(op, "login").ok) << operations::nameOf(op);
    EXPECT_EQ(login.actions, (std::vector<std::string>{"show again", "hide", "minimize", "drag"}));
    login.pressHeld = false;
    EXPECT_EQ(operate(Operation::WindowStartDragging, "login").error, "no mouse button is pressed on the window");
}

TEST_F(ShellTest, WebviewOperationsReachTheirWebviewByLabel) {
    openLauncherAndGame();
    auto& game = window("webview");
    FakeWebview& child = *game.children.at("webview_core");

    EXPECT_TRUE(answer([&](auto done) { shell->setWebviewSize("webview_core", {640, 480}, done); }).ok);
    ASSERT_TRUE(game.childSizes.contains("webview_core"));
    EXPECT_EQ(game.childSizes.at("webview_core").width, 640);
    // A window's own webview always fills its window: answered, but nothing changes.
    EXPECT_TRUE(answer([&](auto done) { shell->setWebviewSize("webview", {10, 10}, done); }).ok);
    EXPECT_FALSE(game.childSizes.contains("webview"));

    EXPECT_TRUE(answer([&](auto done) { shell->setWebviewVisible("webview_core", false, done); }).ok);
    EXPECT_FALSE(child.visible);
    EXPECT_TRUE(game.own.visible);
    EXPECT_TRUE(answer([&](auto done) { shell->setWebviewVisible("webview", false, done); }).ok);
    EXPECT_FALSE(game.own.visible);
    EXPECT_FALSE(game.destroyed);  // its window stays

    for (const char* label : {"nowhere", "login-x"}) {
        const std::string expected = std::string("webview not found: ") + label;
        EXPECT_EQ(answer([&](auto done) { shell->setWebviewSize(label, {1, 1}, done); }).error, expected);
        EXPECT_EQ(answer([&](auto done) { shell->setWebviewVisible(label, true, done); }).error, expected);
        EXPECT_EQ(answer([&](auto done) { shell->closeWebview(label, done); }).error, expected);
    }
}

TEST_F(ShellTest, ClosingAChildWebviewKeepsItsWindowAndEndsItsPageSubscriptions) {
    openLauncherAndGame();
    // A child webview's requests are refused; its subscription is made as a window's own page's
    // would be, so that its end can be seen.
    ASSERT_EQ(listen("webview_core", "window:resized", "login", "webview")["ok"], true);
    ASSERT_EQ(listen("webview", "window:resized", "login")["ok"], true);

    EXPECT_TRUE(answer([&](auto done) { shell->closeWebview("webview_core", done); }).ok);
    EXPECT_FALSE(window("webview").children.contains("webview_core"));
    EXPECT_FALSE(window("webview").destroyed);
    EXPECT_EQ(shell->webviews().size(), 2u);
    // The label is free again.
    EXPECT_TRUE(addChild("webview", "webview_core", kRemotePage).ok);

    shell->windowResized("login", {100, 50});
    EXPECT_EQ(window("webview").own.scripts.size(), 1u);
    EXPECT_TRUE(window("webview").children.at("webview_core")->scripts.empty());
}

TEST_F(ShellTest, ClosingAWindowsOwnWebviewClosesTheWindow) {
    openLauncherAndGame();
    EXPECT_TRUE(answer([&](auto done) { shell->closeWebview("webview", done); }).ok);
    EXPECT_TRUE(window("webview").destroyed);
    EXPECT_EQ(shell->windowLabels(), (std::vector<std::string>{"login"}));
    EXPECT_EQ(shell->webviews().size(), 1u);
    EXPECT_EQ(delegate->released.size(), 1u);
}

TEST_F(ShellTest, CloseRequestsAreTheSubscribedPagesToDecide) {
    openLauncherAndGame();
    // Nobody subscribed: the window goes.
    EXPECT_FALSE(shell->closeRequested("webview"));
    EXPECT_TRUE(operate(Operation::WindowClose, "login").ok);
    EXPECT_TRUE(window("login").destroyed);

    // The game window's page subscribed: it hears of the request, and the window stays.
    ASSERT_EQ(listen("webview", "window:close-requested", "webview")["ok"], true);
    EXPECT_TRUE(operate(Operation::WindowClose, "webview").ok);
    EXPECT_FALSE(window("webview").destroyed);
    ASSERT_EQ(window("webview").own.scripts.size(), 1u);
    EXPECT_NE(window("webview").own.scripts[0].find(R"("event":"window:close-requested")"), std::string::npos);
    // The same from the title bar.
    EXPECT_TRUE(shell->closeRequested("webview"));
    EXPECT_EQ(window("webview").own.scripts.size(), 2u);
    // window.destroy asks nobody.
    EXPECT_TRUE(operate(Operation::WindowDestroy, "webview").ok);
    EXPECT_TRUE(window("webview").destroyed);
    EXPECT_TRUE(shell->windowLabels().empty());
    // Close and destroy are the shell's: the native windows were only destroyed.
    EXPECT_TRUE(window("webview").actions.empty());
    EXPECT_TRUE(window("login").actions.empty());
}

TEST_F(ShellTest, AClosedWindowLeavesTheShellAndTakesItsPagesSubscriptionsWithIt) {
    openLauncherAndGame();
    ASSERT_EQ(listen("webview", "window:resized", "login")["ok"], true);
    ASSERT_EQ(listen("login", "window:resized", "login")["ok"], true);
    shell->windowResized("login", {1, 1});
    ASSERT_EQ(window("webview").own.scripts.size(), 1u);

    window("webview").destroy();
    EXPECT_EQ(shell->windowLabels(), (std::vector<std::string>{"login"}));
    EXPECT_EQ(delegate->calls.back(), "release webview");
    shell->windowResized("login", {2, 2});
    EXPECT_EQ(window("webview").own.scripts.size(), 1u);
    EXPECT_EQ(window("login").own.scripts.size(), 2u);
    // Its labels are free again, and a repeated report changes nothing.
    shell->windowClosed("webview");
    EXPECT_EQ(delegate->released.size(), 1u);
    EXPECT_TRUE(create("webview_core").ok);
    // A new window of the same label starts with no subscriptions of the old one's page.
    ASSERT_TRUE(create("webview").ok);
    shell->windowResized("login", {3, 3});
    EXPECT_TRUE(window("webview").own.scripts.empty());
    EXPECT_EQ(window("login").own.scripts.size(), 3u);
}

TEST_F(ShellTest, TheProgramEndsWithTheLastWindow) {
    openLauncherAndGame();
    std::vector<std::string> seen;
    delegate->duringLoop = [&] {
        ASSERT_TRUE(create("exit").ok);
        for (const char* label : {"login", "webview", "exit"}) {
            window(label).destroy();
            seen.push_back(delegate->calls.back());
        }
    };
    shell->runEventLoop();
    // Only the last one ends the loop (once released).
    EXPECT_EQ(seen, (std::vector<std::string>{"release login", "release webview", "quit"}));
    EXPECT_EQ(std::count(delegate->calls.begin(), delegate->calls.end(), "quit"), 1);
}

TEST_F(ShellTest, WithoutWindowsTheEventLoopDoesNotRun) {
    // The last window gone before the loop runs: there is no loop to end yet, and none starts.
    shell->createWindow(config::launcherWindowSettings());
    window("login").destroy();
    shell->runEventLoop();
    EXPECT_EQ(std::count(delegate->calls.begin(), delegate->calls.end(), "quit"), 0);
    EXPECT_EQ(std::count(delegate->calls.begin(), delegate->calls.end(), "loop"), 0);
}

TEST_F(ShellTest, APageThatKeepsCrashingLeavesANoticeInItsOwnWindowOnly) {
    openLauncherAndGame();
    shell->pageCannotRecover("webview_core");  // the game window's own page can still close it
    shell->pageCannotRecover("nowhere");
    EXPECT_TRUE(window("webview").crashNotices.empty());
    shell->pageCannotRecover("webview");
    EXPECT_EQ(window("webview").crashNotices, (std::vector<std::string>{context->config.productName}));
    EXPECT_TRUE(window("login").crashNotices.empty());
}

TEST_F(ShellTest, AWindowIsToldWhichKindOfPageItsOwnWebviewShows) {
    openLauncherAndGame();
    shell->pageShown("login", false);
    shell->pageShown("login", true);
    shell->pageShown("nowhere", false);
    EXPECT_EQ(window("login").pagesShown, (std::vector<bool>{false, true}));
    EXPECT_TRUE(window("webview").pagesShown.empty());
}

TEST_F(ShellTest, PageRequestsArePermittedBeforeTheyReachAWindow) {
    openLauncherAndGame();
    // The launcher's own page may minimise its window.
    const auto allowed = request({"login", "login"}, kFrontEndPage, "window.minimize", {{"label", "login"}});
    EXPECT_EQ(allowed["ok"], true);
    EXPECT_EQ(window("login").actions, (std::vector<std::string>{"minimize"}));

    // The game page, and a remote page in the launcher, may not; nothing reaches a window.
    struct Case {
        bridge::Requester from;
        const char* page;
    };
    const std::vector<Case> refused{
        {{"webview", "webview_core", permissions::ViewKind::Child}, kFrontEndPage},
        {{"webview", "webview_core", permissions::ViewKind::Child}, kRemotePage},
        {{"login", "login"}, kRemotePage},
    };
    for (const auto& c : refused) {
        const auto reply = request(c.from, c.page, "window.close", {{"label", "login"}});
        EXPECT_EQ(reply["ok"], false) << c.from.webviewLabel << " " << c.page;
        EXPECT_EQ(reply["error"], "Command window.close not allowed by ACL") << c.from.webviewLabel << " " << c.page;
    }
    EXPECT_FALSE(window("login").destroyed);
    EXPECT_EQ(window("login").actions.size(), 1u);

    // A page's subscriptions end when the page goes.
    ASSERT_EQ(listen("login", "window:resized", "login")["ok"], true);
    shell->pageGone("login");
    shell->windowResized("login", {1, 1});
    EXPECT_TRUE(window("login").own.scripts.empty());
}

TEST_F(ShellTest, RefusalsOfTheRequestingWebviewAndTheDesktopAreTextsForThePage) {
    openLauncherAndGame();
    auto& launcher = window("login");
    const bridge::Requester fromLauncher{"login", "login"};

    EXPECT_EQ(answer([&](auto done) { shell->navigateWebview(fromLauncher, "https://elsewhere/", done); }).error,
              "Not allowed to navigate to https://elsewhere/");
    EXPECT_EQ(launcher.own.navigations, (std::vector<std::string>{"https://elsewhere/"}));
    launcher.own.mayNavigate = true;
    EXPECT_TRUE(answer([&](auto done) { shell->navigateWebview(fromLauncher, "https://portal/", done); }).ok);
    EXPECT_EQ(answer([&](auto done) {
                  shell->navigateWebview({"x", "gone"}, "https://portal/", done);
              }).error,
              "Not allowed to navigate to https://portal/");

    EXPECT_EQ(answer([&](auto done) { shell->toggleDevtools(fromLauncher, done); }).error,
              "developer tools are not available in this build");
    launcher.own.devtools = true;
    EXPECT_TRUE(answer([&](auto done) { shell->toggleDevtools(fromLauncher, done); }).ok);

    EXPECT_TRUE(answer([&](auto done) { shell->openWithDefaultHandler("https://example.com/", done); }).ok);
    delegate->openSucceeds = false;
    EXPECT_EQ(answer([&](auto done) { shell->openWithDefaultHandler("mailto:a@b", done); }).error,
              "cannot open the address: no program opens such addresses");
}

TEST_F(ShellTest, ASecondLaunchFocusesOnlyWindowsThatExist) {
    openLauncherAndGame();
    shell->focusWindow("login", "token-1");
    shell->focusWindow("nowhere", "token-2");
    shell->focusWindow("webview_core", "token-3");
    EXPECT_EQ(window("login").actions, (std::vector<std::string>{"present token-1"}));
    EXPECT_TRUE(window("webview").actions.empty());
    shell->completeLaunch("token-1");
    EXPECT_EQ(delegate->calls.back(), "complete token-1");
}

TEST_F(ShellTest, WebDriverGetsTheLauncherFirstThenWindowsOfItsOwn) {
    shell->createWindow(config::launcherWindowSettings());
    auto& first = shell->windowForAutomation();
    EXPECT_EQ(&first, &window("login"));
    auto& second = shell->windowForAutomation();
    EXPECT_EQ(&second, &window("automation-1"));
    EXPECT_TRUE(window("automation-1").shown);
    auto& third = shell->windowForAutomation();
    EXPECT_EQ(&third, &window("automation-2"));
    EXPECT_EQ(shell->windowLabels(), (std::vector<std::string>{"automation-1", "automation-2", "login"}));
}

}  // namespace
