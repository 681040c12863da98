/*
 * Decides from the facts and times passed in and reads no clock itself. The pop-up functions keep
 * no state; CrashRecovery and GestureNavigations remember the last reload and the last gesture,
 * and startedByGesture answers from what navigation() recorded before.
 */
#include "shell/page_rules.hpp"

#include <algorithm>

namespace hxqd::shell {

bool popupMayOpen(const PopupRequest& request) {
    if (request.openPopups >= kMaxOpenPopups || request.addressHasUserInfo) return false;
    return request.fromFrontEnd || (request.userGesture && !request.gestureSpent);
}

windowing::Rect popupGeometry(windowing::Rect requested, windowing::Rect workArea) {
    const windowing::Size size{
        std::min(requested.width > 0 ? requested.width : kDefaultPopupSize.width, workArea.width),
        std::min(requested.height > 0 ? requested.height : kDefaultPopupSize.height, workArea.height)};
    const windowing::Point at = windowing::keptInside({requested.x, requested.y, size.width, size.height}, workArea);
    return {at.x, at.y, size.width, size.height};
}

bool CrashRecovery::mayReload(std::int64_t now) {
    // A refusal leaves lastReload_ alone: after a reload at 20 s, a crash at 25 s is refused and
    // one at 30 s reloads.
    if (lastReload_ != 0 && now - lastReload_ < kCrashReloadInterval) return false;
    lastReload_ = now;
    return true;
}

void GestureNavigations::navigation(std::string_view address, bool userGesture, bool redirect, std::int64_t now) {
    if (userGesture) {
        lastAddress_ = address;
        lastTime_ = now;
        redirectedTo_.clear();
    } else if (redirect && lastTime_ != 0 && now - lastTime_ < kGestureNavigationWindow) {
        // Only the latest hop is kept, and lastTime_ stays the gesture's, so a chain of redirects
        // cannot stretch the window.
        redirectedTo_ = address;
    }
}

bool GestureNavigations::startedByGesture(std::string_view address, std::int64_t now) const {
    if (lastTime_ == 0 || now - lastTime_ >= kGestureNavigationWindow) return false;
    return address == lastAddress_ || (!redirectedTo_.empty() && address == redirectedTo_);
}

}  // namespace hxqd::shell
