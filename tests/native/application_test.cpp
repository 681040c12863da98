// The start sequence against a recording platform: services initialised in registration order,
// a hand-over ending the process before any window, then the launcher and the event loop; and
// SecondLaunchHandler's focus order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.hpp"

namespace hxqd::testing {
// Runs app::Application and app::handleSecondLaunch against a desktop that opens nothing and
// writes each call down as a line of text, so that a test can compare a whole sequence as a list
// of strings. The StartSequence fixture registers a single-instance guard and then two recording
// services. Desktop and services write into the same list, which makes their order relative to
// each other visible. The platform's claim value is the answer the guard receives, so a test sets
// it before start().
const assets::AssetTable& fixtureAssets();
}

namespace {
using namespace hxqd;

class RecordingPlatform : public shell::Desktop {
public:
    shell::InstanceClaim claimSingleInstance(const single_instance::InstanceNames& names,
                                             const single_instance::SecondLaunch&,
                                             shell::SecondLaunchCallback) override {
        calls.push_back("claim " + names.lock);
        return claim;
    }
    void prepare(const config::ShellContext&) override { calls.push_back("prepare"); }
    void createWindow(const config::WindowSettings& settings) override {
        calls.push_back("window " + settings.label + " " + settings.address);
    }
    void focusWindow(std::string_view label, std::string_view token) override {
        // The token is added only when there is one: "login" with "launch_TIME77" gives "focus
        // login token launch_TIME77", with an empty token just "focus login".
        calls.push_back("focus " + std::string(label) + (token.empty() ? "" : " token " + std::string(token)));
    }
    void completeLaunch(std::string_view token) override { calls.push_back("complete " + std::string(token)); }
    void runEventLoop() override { calls.push_back("loop"); }

    shell::InstanceClaim claim = shell::InstanceClaim::Primary;
    std::vector<std::string> calls;
};

// The name is copied into the lambda but the list is held by reference, so the list must outlive
// the service.
app::Service recordingService(const std::string& name, std::vector<std::string>& calls) {
    return {[name, &calls](shell::Desktop&) {
        calls.push_back("init " + name);
        return app::StartupStep::Continue;
    }};
}

class StartSequence : public ::testing::Test {
protected:
    void SetUp() override {
        context = config::buildShellContext(hxqd::testing::fixtureAssets(), std::string(128 * 128 * 4, '\0'));
        // Registered first, so the claim is made before another service starts; a launch that is
        // handed over then leaves no "init" line.
        application.registerService(app::makeSingleInstanceGuard("com.hxqd.app", {"/tmp", {"hxqd"}}, nullptr));
        application.registerService(recordingService("FetchService", platform.calls));
        application.registerService(recordingService("ShellOpenService", platform.calls));
    }
    RecordingPlatform platform;
    // Declared after platform, which it refers to: members are built in this order and destroyed
    // in reverse.
    app::Application application{platform};
    std::unique_ptr<config::ShellContext> context;
    const std::string lock = "com.hxqd.app-sim";
};

TEST_F(StartSequence, InitialisesServicesThenOpensTheLauncherThenRunsTheLoop) {
    EXPECT_EQ(application.start(*context), 0);
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{"claim " + lock, "init FetchService", "init ShellOpenService", "prepare",
                                        "window login index.html?" + std::string(config::kLaunchQuery), "loop"}));
}

TEST_F(StartSequence, HandedOverLaunchEndsWithZeroBeforeAnyWindow) {
    platform.claim = shell::InstanceClaim::HandedOver;
    EXPECT_EQ(application.start(*context), 0);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"claim " + lock}));
}

TEST_F(StartSequence, IndependentInstanceStartsNormally) {
    platform.claim = shell::InstanceClaim::Independent;
    EXPECT_EQ(application.start(*context), 0);
    EXPECT_EQ(platform.calls.back(), "loop");
}

// The folder and the extra argument leave no trace in the calls, and an empty token means that no
// "complete" call follows.
TEST(SecondLaunchHandler, FocusesTheLauncherThenTheGameWindow) {
    RecordingPlatform platform;
    app::handleSecondLaunch(platform, {"/somewhere", {"hxqd", "--ignored"}, ""});
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"focus login", "focus webview"}));
}

// The same token goes to both windows, and the launch is completed last, after both have used it.
TEST(SecondLaunchHandler, FocusesWithTheLaunchsActivationTokenThenCompletesTheLaunch) {
    RecordingPlatform platform;
    app::handleSecondLaunch(platform, {"/somewhere", {"hxqd"}, "launch_TIME77"});
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{"focus login token launch_TIME77", "focus webview token launch_TIME77",
                                        "complete launch_TIME77"}));
}

}  // namespace
