// Where a pop-up is placed: inside the work area of its opener's monitor, whatever the page asks.

#include <gtest/gtest.h>

#include "platform/gtk/popup_window.hpp"

namespace hxqd::platform::gtk {
namespace {

struct ClampCase {
    const char* name;
    GdkRectangle requested;
    GdkRectangle expected;
};

TEST(PopupPlacement, StaysInsideTheWorkArea) {
    const GdkRectangle area{100, 50, 1000, 700};  // a monitor at (100, 50) less its panels
    const ClampCase cases[] = {
        {"inside stays", {200, 100, 400, 300}, {200, 100, 400, 300}},
        {"no size takes the default", {200, 100, 0, 0}, {200, 100, 800, 600}},
        {"left of the area moves in", {-500, 100, 400, 300}, {100, 100, 400, 300}},
        {"beyond the right edge moves in", {900, 100, 400, 300}, {700, 100, 400, 300}},
        {"beyond the bottom moves up", {200, 700, 400, 300}, {200, 450, 400, 300}},
        {"larger than the area shrinks", {0, 0, 5000, 5000}, {100, 50, 1000, 700}},
        {"far away comes back", {1 << 20, 1 << 20, 10, 10}, {1090, 740, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = clampToWorkArea(c.requested, area, 800, 600);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

}  // namespace
}  // namespace hxqd::platform::gtk
