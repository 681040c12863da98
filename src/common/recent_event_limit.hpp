#pragma once
// Lets an event happen at most `limit` times within any `window` of time: what keeps a page that
// alternates between two kinds of response from having its view made again and again.

#include <cstdint>
#include <deque>

namespace hxqd::common {

class RecentEventLimit {
public:
    RecentEventLimit(int limit, std::int64_t window) : limit_(limit), window_(window) {}

    // Whether the event may happen at `now` (same unit as the window); counts it if so.
    bool allow(std::int64_t now) {
        while (!allowed_.empty() && now - allowed_.front() >= window_) allowed_.pop_front();
        if (static_cast<int>(allowed_.size()) >= limit_) return false;
        allowed_.push_back(now);
        return true;
    }

private:
    int limit_;
    std::int64_t window_;
    std::deque<std::int64_t> allowed_;
};

}  // namespace hxqd::common
