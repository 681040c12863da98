#pragma once
// The rules every backend applies to the pages its webviews show, decided here once: when a page
// may open a pop-up and where that window goes, when a crashed page is loaded again, which
// downloads count as the player's, and how often the game page may be moved between web contexts.
// A backend reports the facts (a gesture, the time, a work area) and carries out the answer.
// Times are monotonic microseconds.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/recent_event_limit.hpp"
#include "windowing/window_fit.hpp"

namespace hxqd::shell {

inline constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;

// At most this many pop-ups are open at once; later window.open calls get no window.
inline constexpr int kMaxOpenPopups = 4;
// A pop-up whose page gives no size.
inline constexpr windowing::Size kDefaultPopupSize{800, 600};

struct PopupRequest {
    int openPopups = 0;         // pop-ups open now, shown or not
    bool fromFrontEnd = false;  // the opener is one of the front end's own pages
    bool userGesture = false;   // window.open ran in a handler of the player's click or key
    bool gestureSpent = false;  // that gesture already opened a pop-up
    bool addressHasUserInfo = false;
};

// Pop-ups are for other sites (provider sign-in, a game's own links): a remote page opens one only
// on the player's gesture, one per gesture; never more than kMaxOpenPopups at once, and never to an
// address with user information (which only serves to make an address read like another site's).
bool popupMayOpen(const PopupRequest& request);

// The pop-up's window: the size its page asks for (the default for a side not given), no larger
// than the work area, moved as little as it takes to lie wholly inside it. Sides of 0 are "not
// given".
windowing::Rect popupGeometry(windowing::Rect requested, windowing::Rect workArea);

// A page whose web process ended is loaded again, but not over and over when it keeps crashing:
// a second crash within this interval of the last reload leaves the page for good.
inline constexpr std::int64_t kCrashReloadInterval = 10 * kMicrosecondsPerSecond;

class CrashRecovery {
public:
    // Whether the page may be loaded again after a crash at `now`; counts the reload if so.
    bool mayReload(std::int64_t now);

private:
    std::int64_t lastReload_ = 0;  // 0 when none
};

// A click's navigation, and the redirects that follow it, arrive well within this.
inline constexpr std::int64_t kGestureNavigationWindow = 10 * kMicrosecondsPerSecond;

// Remembers the address a page navigated to on the player's gesture (and where that navigation
// was redirected), so that a download it leads to can be told from one the page started itself.
class GestureNavigations {
public:
    void navigation(std::string_view address, bool userGesture, bool redirect, std::int64_t now);
    bool startedByGesture(std::string_view address, std::int64_t now) const;

private:
    std::string lastAddress_;
    std::int64_t lastTime_ = 0;  // 0 when none
    std::string redirectedTo_;
};

// Site storage: a site may fill this share of the profile's volume, all sites together this share
// (as Chromium shares a disk between sites).
inline constexpr double kSiteShareOfDisk = 0.6;
inline constexpr double kAllSitesShareOfDisk = 0.8;

// The game view is made again in the other web context at most this often (a page that
// alternates between isolated and plain responses would have it made again and again).
inline common::RecentEventLimit gameContextMoveLimit() { return {4, 30 * kMicrosecondsPerSecond}; }

}  // namespace hxqd::shell
