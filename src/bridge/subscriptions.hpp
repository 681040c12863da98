#pragma once
// The pages' event subscriptions: which page (webview) listens to which notification of which
// target, under which subscription id and page-side handler id.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hxqd::bridge {

struct Subscription {
    std::uint32_t id = 0;
    std::string webviewLabel;  // the subscribing page
    std::string event;
    std::string target;         // a window label
    std::uint64_t handler = 0;  // the page's callback id
};

class SubscriptionRegistry {
public:
    // The new subscription's id, or nothing when the page already holds `limit` subscriptions.
    std::optional<std::uint32_t> add(std::string webviewLabel, std::string event, std::string target,
                                     std::uint64_t handler, std::size_t limit);
    // Ends a subscription of that page; false when it has none with that id and event.
    bool remove(std::string_view webviewLabel, std::string_view event, std::uint32_t id);
    void removePage(std::string_view webviewLabel);

    bool any(std::string_view event, std::string_view target) const;
    std::vector<Subscription> matching(std::string_view event, std::string_view target) const;
    std::size_t size() const { return subscriptions_.size(); }

private:
    std::vector<Subscription> subscriptions_;
    std::uint32_t nextId_ = 1;
};

}  // namespace hxqd::bridge
