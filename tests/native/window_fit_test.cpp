// How a window drawn for a fixed size fits a monitor's usable area and where it is placed: the
// launcher (900 × 700, no frame), the game window (1440 × 700 inside the window manager's frame)
// and the exit window (460 × 315) on common screens with panels, on a second monitor, at the
// minimum zoom and below it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "windowing/window_fit.hpp"

namespace {
using namespace hxqd::windowing;

constexpr Size kLauncher{900, 700};
constexpr Size kGame{1440, 700};
constexpr Size kExit{460, 315};
constexpr FrameExtents kNoFrame{};
constexpr FrameExtents kFrame{4, 4, 28, 4};  // a title bar and thin borders

struct FitCase {
    std::string name;
    Size designed;
    FrameExtents frame;
    Rect area;
    double zoom;
    Size content;
    bool whole;
    Point outerOrigin;
};

class WindowFitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFitTable, ShrinksUniformlyAndPlacesInTheArea) {
    const auto& c = GetParam();
    const Fit fit = fitWindow(c.designed, c.frame, c.area);
    EXPECT_NEAR(fit.zoom, c.zoom, 1e-4);
    EXPECT_EQ(fit.content, c.content);
    EXPECT_EQ(fit.whole, c.whole);
    const Point origin = centredOuterOrigin(fit.content, c.frame, c.area);
    EXPECT_EQ(origin, c.outerOrigin);
    const Rect outer{origin.x, origin.y, fit.content.width + c.frame.left + c.frame.right,
                     fit.content.height + c.frame.top + c.frame.bottom};
    EXPECT_EQ(contains(c.area, outer), c.whole);
    if (c.zoom == 1.0) EXPECT_EQ(fit.zoom, 1.0) << "a window that fits is not zoomed at all";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowFitTable,
    ::testing::Values(
        // 1920 × 1080 without panels: everything fits, unchanged.
        FitCase{"launcher_full_hd", kLauncher, kNoFrame, {0, 0, 1920, 1080}, 1.0, {900, 700}, true, {510, 190}},
        FitCase{"game_full_hd", kGame, kFrame, {0, 0, 1920, 1080}, 1.0, {1440, 700}, true, {236, 174}},
        FitCase{"exit_full_hd", kExit, kNoFrame, {0, 0, 1920, 1080}, 1.0, {460, 315}, true, {730, 382}},
        // 1366 × 768 with a 32 px panel at the bottom: the launcher fits; the game window is held
        // by its width (1366 - 8 = 1358 of 1440).
        FitCase{"launcher_1366_bottom_panel", kLauncher, kNoFrame, {0, 0, 1366, 736}, 1.0, {900, 700}, true, {233, 18}},
        FitCase{"game_1366_bottom_panel", kGame, kFrame, {0, 0, 1366, 736}, 1358.0 / 1440, {1358, 661}, true, {0, 21}},
        // 1280 × 720 (a 1920 × 1080 laptop at 150 %, or 2560 × 1440 at scale 2) with a 32 px top
        // panel: the launcher is held by its height, the game window by its width.
        FitCase{"launcher_720_top_panel",
                kLauncher,
                kNoFrame,
                {0, 32, 1280, 688},
                688.0 / 700,
                {885, 688},
                true,
                {197, 32}},
        FitCase{"game_720_top_panel", kGame, kFrame, {0, 32, 1280, 688}, 1272.0 / 1440, {1272, 619}, true, {0, 50}},
        FitCase{"exit_720_top_panel", kExit, kNoFrame, {0, 32, 1280, 688}, 1.0, {460, 315}, true, {410, 218}},
        // 1280 × 800 with a 24 px top panel.
        FitCase{"game_800_top_panel", kGame, kFrame, {0, 24, 1280, 776}, 1272.0 / 1440, {1272, 619}, true, {0, 86}},
        // A second monitor right of the first: centred in its own area.
        FitCase{
            "launcher_second_monitor", kLauncher, kNoFrame, {1920, 0, 1280, 720}, 1.0, {900, 700}, true, {2110, 10}},
        // Exactly the room: fits, not zoomed.
        FitCase{"game_exact_room", kGame, kFrame, {0, 0, 1448, 732}, 1.0, {1440, 700}, true, {0, 0}},
        // One pixel short of the height: held by the height, the width rounded up.
        FitCase{"launcher_one_short", kLauncher, kNoFrame, {0, 0, 1000, 699}, 699.0 / 700, {899, 699}, true, {50, 0}},
        // Exactly the minimum zoom is applied.
        FitCase{"game_minimum_zoom", kGame, kFrame, {0, 0, 872, 500}, 0.6, {864, 420}, true, {0, 24}},
        // Below it, the window keeps its size; its title bar stays on the area with the close
        // control at the area's right edge.
        FitCase{"game_below_minimum", kGame, kFrame, {0, 0, 800, 600}, 1.0, {1440, 700}, false, {-648, 0}},
        FitCase{"launcher_below_minimum", kLauncher, kNoFrame, {100, 40, 1024, 400}, 1.0, {900, 700}, false, {162, 40}},
        // No room at all (a degenerate area).
        FitCase{"exit_no_room", kExit, kFrame, {0, 0, 0, 0}, 1.0, {460, 315}, false, {-468, 0}}),
    [](const auto& info) { return info.param.name; });

// For every area the fit produces, the page's viewport (content ÷ zoom) is its designed size or at
// most a rounding above it, and the window lies wholly in the area.
TEST(WindowFit, ViewportKeepsTheDesignedSizeOnEveryArea) {
    for (const Size designed : {kLauncher, kGame, kExit}) {
        for (int width = 300; width <= 2000; width += 13) {
            for (int height = 250; height <= 1200; height += 11) {
                const Rect area{7, 31, width, height};
                const Fit fit = fitWindow(designed, kFrame, area);
                if (!fit.whole) {
                    EXPECT_EQ(fit.zoom, 1.0);
                    continue;
                }
                EXPECT_GE(fit.zoom, kMinimumZoom);
                EXPECT_LE(fit.zoom, 1.0);
                for (const auto [content, design] :
                     {std::pair{fit.content.width, designed.width}, std::pair{fit.content.height, designed.height}}) {
                    const double viewport = content / fit.zoom;
                    EXPECT_GE(viewport, design - 1e-6) << width << " x " << height;
                    EXPECT_LT(viewport, design + 1 / fit.zoom + 1e-6) << width << " x " << height;
                }
                const Point origin = centredOuterOrigin(fit.content, kFrame, area);
                const Rect outer{origin.x, origin.y, fit.content.width + 8, fit.content.height + 32};
                EXPECT_TRUE(contains(area, outer)) << width << " x " << height;
            }
        }
    }
}

struct KeepCase {
    std::string name;
    Rect outer;
    Rect area;
    Point expected;
};

class KeptInsideTable : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeptInsideTable, MovesAsLittleAsPossible) {
    const auto& c = GetParam();
    EXPECT_EQ(keptInside(c.outer, c.area), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, KeptInsideTable,
    ::testing::Values(KeepCase{"inside_stays", {100, 100, 900, 700}, {0, 0, 1920, 1080}, {100, 100}},
                      KeepCase{"under_a_top_panel", {100, 0, 900, 600}, {0, 32, 1280, 688}, {100, 32}},
                      KeepCase{"past_the_right_edge", {1000, 20, 900, 600}, {0, 0, 1366, 768}, {466, 20}},
                      // Its monitor went away: the window was at x 2000, the remaining monitor ends at 1920.
                      KeepCase{"on_a_removed_monitor", {2200, 300, 900, 700}, {0, 0, 1920, 1080}, {1020, 300}},
                      KeepCase{"left_of_the_area", {-300, 900, 460, 315}, {0, 0, 1920, 1080}, {0, 765}},
                      KeepCase{"larger_than_the_area", {50, 50, 1448, 732}, {0, 24, 1280, 696}, {-168, 24}}),
    [](const auto& info) { return info.param.name; });

// A centred window that fits unzoomed goes where GTK's own centring put it (content centred, the
// frame hanging below and right of that corner); one that is zoomed, or whose frame would leave the
// area there, has its whole frame centred.
TEST(WindowFit, CentredWindowKeepsTheUsualPlaceWhereItFits) {
    const FrameExtents frame{1, 1, 24, 1};
    const Rect area{0, 0, 1920, 1040};
    const Fit game = fitWindow({1440, 700}, frame, area);
    ASSERT_EQ(game.zoom, 1.0);
    EXPECT_EQ(centredWindowOrigin(game, frame, area), (Point{240, 170}));
    const Fit frameless = fitWindow({900, 700}, {}, area);
    EXPECT_EQ(centredWindowOrigin(frameless, {}, area), (Point{510, 170}));
    // Unzoomed, but the frame would reach below the area from the usual place.
    const Rect tight{0, 0, 1500, 726};
    const Fit snug = fitWindow({1440, 700}, frame, tight);
    ASSERT_EQ(snug.zoom, 1.0);
    EXPECT_EQ(centredWindowOrigin(snug, frame, tight), centredOuterOrigin(snug.content, frame, tight));
    EXPECT_EQ(centredWindowOrigin(snug, frame, tight), (Point{29, 0}));
    // Zoomed: the whole frame is centred.
    const Rect laptop{0, 0, 1366, 736};
    const Fit zoomed = fitWindow({1440, 700}, frame, laptop);
    ASSERT_LT(zoomed.zoom, 1.0);
    EXPECT_EQ(centredWindowOrigin(zoomed, frame, laptop), centredOuterOrigin(zoomed.content, frame, laptop));
}

TEST(WindowFit, OuterRectAddsTheFrame) {
    EXPECT_EQ(outerRect({10, 40}, {1440, 700}, kFrame), (Rect{6, 12, 1448, 732}));
    EXPECT_EQ(outerRect({10, 40}, {900, 700}, kNoFrame), (Rect{10, 40, 900, 700}));
}

}  // namespace
