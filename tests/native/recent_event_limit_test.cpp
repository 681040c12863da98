// How often a limited event may happen.
#include <gtest/gtest.h>

#include "common/recent_event_limit.hpp"

namespace {
using hxqd::common::RecentEventLimit;

TEST(RecentEventLimit, AllowsUpToTheLimitWithinAnyWindow) {
    RecentEventLimit limit(3, 100);
    struct Step {
        std::int64_t at;
        bool allowed;
    };
    const Step steps[] = {
        {0, true},
        {10, true},
        {20, true},
        {30, false},   // a fourth within 100 of the first
        {99, false},   // still within the first's window
        {100, true},   // the first has left the window
        {105, false},  // 10, 20 and 100 are within it
        {120, true},   // 10 and 20 have left
        {121, true},   // 100, 120 and now this one
        {122, false},
        // refusals are not counted: after a long quiet spell all three are back
        {500, true},
        {501, true},
        {502, true},
        {503, false},
    };
    for (const Step& step : steps) EXPECT_EQ(limit.allow(step.at), step.allowed) << "at " << step.at;
}

TEST(RecentEventLimit, ALimitOfZeroAllowsNothing) {
    RecentEventLimit limit(0, 100);
    EXPECT_FALSE(limit.allow(0));
    EXPECT_FALSE(limit.allow(1000));
}

}  // namespace
