// The rules the backend applies to pages: when a pop-up opens and where its window goes, when a
// crashed page is loaded again, which downloads the player started, how often the game view moves.
#include <gtest/gtest.h>

#include "shell/page_rules.hpp"

namespace hxqd::shell {
namespace {

// The times in these tests are in microseconds, so every count of seconds is multiplied by this.
constexpr std::int64_t kSecond = kMicrosecondsPerSecond;

TEST(PopupRules, OpenOnlyOnTheirOwnGestureAndNeverPastTheLimit) {
    struct Case {
        const char* name;
        PopupRequest request;
        bool opens;
    };
    // Fields left out keep their defaults, so {} is a request with neither a gesture nor the front
    // end behind it. Coming from the front end waives only the gesture: the limit and the ban on
    // user information still refuse it.
    const Case cases[] = {
        {"a remote page on the player's click", {.userGesture = true}, true},
        {"a remote page by itself", {}, false},
        {"a second pop-up from the same click", {.userGesture = true, .gestureSpent = true}, false},
        {"the front end needs no gesture", {.fromFrontEnd = true}, true},
        {"one below the limit", {.openPopups = kMaxOpenPopups - 1, .userGesture = true}, true},
        {"at the limit", {.openPopups = kMaxOpenPopups, .userGesture = true}, false},
        {"at the limit, even for the front end", {.openPopups = kMaxOpenPopups, .fromFrontEnd = true}, false},
        {"an address with user information", {.userGesture = true, .addressHasUserInfo = true}, false},
        {"user information from the front end too", {.fromFrontEnd = true, .addressHasUserInfo = true}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(popupMayOpen(c.request), c.opens) << c.name;
}

TEST(PopupRules, PlacedInsideTheWorkArea) {
    // The area spans x 100 to 1100 and y 50 to 750. The size is settled first, each missing side
    // taking its own default (800 by 600) and each side cut to the area; then the position is
    // moved so that the window fits. For a 400 by 300 window the furthest corner is 1100 - 400 =
    // 700 and 750 - 300 = 450.
    const windowing::Rect area{100, 50, 1000, 700};  // a monitor at (100, 50) less its panels
    struct Case {
        const char* name;
        windowing::Rect requested;
        windowing::Rect expected;
    };
    const Case cases[] = {
        {"inside stays", {200, 100, 400, 300}, {200, 100, 400, 300}},
        {"no size takes the default", {200, 100, 0, 0}, {200, 100, 800, 600}},
        {"one side given", {200, 100, 500, 0}, {200, 100, 500, 600}},
        {"left of the area moves in", {-500, 100, 400, 300}, {100, 100, 400, 300}},
        {"beyond the right edge moves in", {900, 100, 400, 300}, {700, 100, 400, 300}},
        {"beyond the bottom moves up", {200, 700, 400, 300}, {200, 450, 400, 300}},
        {"larger than the area shrinks", {0, 0, 5000, 5000}, {100, 50, 1000, 700}},
        {"far away comes back", {1 << 20, 1 << 20, 10, 10}, {1090, 740, 10, 10}},
    };
    for (const auto& c : cases) EXPECT_EQ(popupGeometry(c.requested, area), c.expected) << c.name;
}

TEST(CrashRecoveryRule, ReloadsUnlessThePageCrashedAgainSoonAfter) {
    struct Case {
        const char* name;
        std::int64_t secondCrash;  // seconds after the first
        bool reloadedAgain;
    };
    // The division gives whole seconds, so the row at the interval hits the edge exactly only
    // while kCrashReloadInterval is a multiple of kSecond.
    const Case cases[] = {
        {"at once", 0, false},
        {"just inside the interval", kCrashReloadInterval / kSecond - 1, false},
        {"at the interval", kCrashReloadInterval / kSecond, true},
        {"long after", 3600, true},
    };
    for (const auto& c : cases) {
        // A granted reload is remembered, so each row needs a fresh object.
        CrashRecovery recovery;
        const std::int64_t first = 5 * kSecond;
        ASSERT_TRUE(recovery.mayReload(first)) << c.name;
        EXPECT_EQ(recovery.mayReload(first + c.secondCrash * kSecond), c.reloadedAgain) << c.name;
    }
    // A refusal does not restart the interval.
    CrashRecovery recovery;
    ASSERT_TRUE(recovery.mayReload(kSecond));
    // Refused at 10 s, 9 s after the reload granted at 1 s, which needs an interval longer than 9
    // s. Had the refusal counted as a new start, the last call would come 9 s too early and be
    // refused as well.
    ASSERT_FALSE(recovery.mayReload(kSecond + 9 * kSecond));
    EXPECT_TRUE(recovery.mayReload(kSecond + kCrashReloadInterval));
}

TEST(GestureNavigationsRule, ADownloadCountsAsThePlayersOnlyWhereTheirClickLed) {
    const std::int64_t click = 100 * kSecond;
    struct Case {
        const char* name;
        const char* download;
        // Counted from the click, not from the redirect that follows it half a second later.
        std::int64_t after;
        bool players;
    };
    const Case cases[] = {
        {"the clicked address", "https://game.example/client.exe", kSecond, true},
        {"where the click was redirected", "https://cdn.example/client.exe", kSecond, true},
        {"another address", "https://evil.example/x.exe", kSecond, false},
        {"the clicked address too late", "https://game.example/client.exe", kGestureNavigationWindow, false},
    };
    for (const auto& c : cases) {
        GestureNavigations gestures;
        // The two flags are the user's gesture and the redirect, in that order. The redirect has
        // no gesture of its own and counts only because it follows the click in time.
        gestures.navigation("https://game.example/client.exe", true, false, click);
        gestures.navigation("https://cdn.example/client.exe", false, true, click + kSecond / 2);
        EXPECT_EQ(gestures.startedByGesture(c.download, click + c.after), c.players) << c.name;
    }

    GestureNavigations none;
    EXPECT_FALSE(none.startedByGesture("https://game.example/client.exe", kSecond));
    // A redirect long after the click, or with no click before it, is the page's own.
    GestureNavigations late;
    late.navigation("https://game.example/a", true, false, click);
    // The redirect arrives exactly when the window closes, which is already too late. The download
    // is asked about one second after the click, so it is the late redirect that causes the
    // refusal, not a late download.
    late.navigation("https://cdn.example/b", false, true, click + kGestureNavigationWindow);
    EXPECT_FALSE(late.startedByGesture("https://cdn.example/b", click + kSecond));
    // A navigation of the page's own (neither click nor redirect) changes nothing.
    GestureNavigations own;
    own.navigation("https://game.example/a", true, false, click);
    own.navigation("https://evil.example/b", false, false, click + kSecond);
    // Both addresses are asked about at the same moment, so only the way each was reached tells
    // them apart: the click still holds for its own address and does not pass to the new one.
    EXPECT_TRUE(own.startedByGesture("https://game.example/a", click + 2 * kSecond));
    EXPECT_FALSE(own.startedByGesture("https://evil.example/b", click + 2 * kSecond));
}

TEST(GameContextMoves, AtMostFourInThirtySeconds) {
    auto limit = gameContextMoveLimit();
    // Moves at 0, 1, 2 and 3 s use up the limit. At 29 s all four still count; at 30 s the one
    // made at 0 no longer does, so a move exactly 30 s old has expired.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(limit.allow(i * kSecond)) << i;
    EXPECT_FALSE(limit.allow(29 * kSecond));
    EXPECT_TRUE(limit.allow(30 * kSecond));
}

}  // namespace
}  // namespace hxqd::shell
