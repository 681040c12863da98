// The process runner's ownership: the platform (windows, web context, bridge dispatcher) points
// into ShellContext from `prepare` on, so the context must outlive it; and the exit statuses.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/process.hpp"

namespace hxqd::testing {
const assets::AssetTable& fixtureAssets();
}

namespace {
using namespace hxqd;

using Events = std::vector<std::string>;

// Notes in the shared record when it is destroyed.
class Sentinel {
public:
    Sentinel(Events& events, std::string name) : events_(events), name_(std::move(name)) {}
    ~Sentinel() { events_.push_back(name_ + " destroyed"); }
    Sentinel(const Sentinel&) = delete;
    Sentinel& operator=(const Sentinel&) = delete;

private:
    Events& events_;
    std::string name_;
};

// Records what the process asks of it. The GTK backend keeps pointers into the context it is
// prepared with until it is destroyed; this one only records when it goes.
class RecordingPlatform : public shell::Desktop {
public:
    RecordingPlatform(Events& events, shell::InstanceClaim claim) : events_(events), claim_(claim) {}
    ~RecordingPlatform() override { events_.push_back("platform destroyed"); }

    shell::InstanceClaim claimSingleInstance(const single_instance::InstanceNames&,
                                             const single_instance::SecondLaunch&,
                                             shell::SecondLaunchCallback) override {
        return claim_;
    }
    void prepare(const config::ShellContext&) override { events_.push_back("prepare"); }
    void createWindow(const config::WindowSettings& settings) override {
        events_.push_back("window " + settings.label);
    }
    void focusWindow(std::string_view, std::string_view) override {}
    void runEventLoop() override { events_.push_back("loop"); }

private:
    Events& events_;
    shell::InstanceClaim claim_;
};

// Runs the process with a recording platform and a context whose destruction is recorded too:
// a sentinel rides in its permission set's address test, which goes with the context.
int runRecorded(Events& events, shell::InstanceClaim claim = shell::InstanceClaim::Primary) {
    return app::runProcess([&] { return std::make_unique<RecordingPlatform>(events, claim); }, {"/tmp", {"hxqd"}},
                           [&] {
                               auto context = config::buildShellContext(hxqd::testing::fixtureAssets(),
                                                                        std::string(128 * 128 * 4, '\0'));
                               auto sentinel = std::make_shared<Sentinel>(events, "context");
                               context->permissions = std::make_unique<permissions::PermissionSet>(
                                   "lichuan.localhost", [sentinel](std::string_view) { return false; });
                               return context;
                           });
}

TEST(ProcessRun, ThePlatformGoesBeforeTheContextItWasPreparedWith) {
    Events events;
    EXPECT_EQ(runRecorded(events), 0);
    EXPECT_EQ(events, (Events{"prepare", "window login", "loop", "platform destroyed", "context destroyed"}));
}

TEST(ProcessRun, AHandedOverLaunchEndsWithZeroBeforeAnyWindow) {
    Events events;
    EXPECT_EQ(runRecorded(events, shell::InstanceClaim::HandedOver), 0);
    EXPECT_EQ(events, (Events{"platform destroyed", "context destroyed"}));
}

TEST(ProcessRun, AContextThatCannotBeBuiltEndsWith101) {
    Events events;
    const int status = app::runProcess(
        [&] { return std::make_unique<RecordingPlatform>(events, shell::InstanceClaim::Primary); }, {"/tmp", {"hxqd"}},
        []() -> std::unique_ptr<config::ShellContext> { throw config::ContextError("broken"); });
    EXPECT_EQ(status, 101);
    EXPECT_EQ(events, (Events{"platform destroyed"}));
}

}  // namespace
