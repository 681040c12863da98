/*
 * Keeps the live subscriptions in one vector, in the order they were added, and scans it for every
 * count, removal and match.
 */
#include "bridge/subscriptions.hpp"

#include <algorithm>

namespace hxqd::bridge {

std::optional<std::uint32_t> SubscriptionRegistry::add(std::string webviewLabel, std::string event, std::string target,
                                                       std::uint64_t handler, std::size_t limit) {
    const auto held = std::count_if(subscriptions_.begin(), subscriptions_.end(),
                                    [&](const Subscription& s) { return s.webviewLabel == webviewLabel; });
    // At the limit nothing is stored and no id is used up.
    if (static_cast<std::size_t>(held) >= limit) return std::nullopt;
    const std::uint32_t id = nextId_++;
    // Unsigned overflow wraps to 0 after 4294967295; the counter then goes back to 1, so 0 is
    // never given out.
    if (nextId_ == 0) nextId_ = 1;
    subscriptions_.push_back({id, std::move(webviewLabel), std::move(event), std::move(target), handler});
    return id;
}

bool SubscriptionRegistry::remove(std::string_view webviewLabel, std::string_view event, std::uint32_t id) {
    const auto found = std::find_if(subscriptions_.begin(), subscriptions_.end(), [&](const Subscription& s) {
        // The label and event must fit too, so knowing an id is not enough to end another page's
        // subscription.
        return s.id == id && s.event == event && s.webviewLabel == webviewLabel;
    });
    if (found == subscriptions_.end()) return false;
    subscriptions_.erase(found);
    return true;
}

void SubscriptionRegistry::removePage(std::string_view webviewLabel) {
    std::erase_if(subscriptions_, [&](const Subscription& s) { return s.webviewLabel == webviewLabel; });
}

bool SubscriptionRegistry::any(std::string_view event, std::string_view target) const {
    return std::any_of(subscriptions_.begin(), subscriptions_.end(),
                       [&](const Subscription& s) { return s.event == event && s.target == target; });
}

// Returns copies, so the result stays valid when subscriptions are added or removed afterwards.
std::vector<Subscription> SubscriptionRegistry::matching(std::string_view event, std::string_view target) const {
    std::vector<Subscription> found;
    std::copy_if(subscriptions_.begin(), subscriptions_.end(), std::back_inserter(found),
                 [&](const Subscription& s) { return s.event == event && s.target == target; });
    return found;
}

}  // namespace hxqd::bridge
