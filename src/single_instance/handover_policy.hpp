#pragma once
// How a launch that finds the lock taken goes on, one attempt at a time. It ends with status 0 as
// soon as the running instance has answered; it becomes the instance itself when the lock comes
// free (the holder ended or was killed); it waits, for a bounded time, for a listener that is not
// there yet (its instance is still starting) or that is busy; and when the time is up, or the
// listener is not this user's, it runs as an independent instance. No wait is unbounded.

#include <chrono>
#include <cstddef>

namespace hxqd::single_instance {

// What one attempt found.
enum class Attempt {
    GotLock,              // the lock was free and is now held by this launch
    NoListener,           // lock held, but no socket or nobody listening on it
    ListenerBusy,         // the listener's queue is full
    NotOurs,              // the listener belongs to another user
    DroppedBeforeAnswer,  // connected, but closed before the acknowledgement
    NoAnswerInTime,       // connected and sent, no acknowledgement before the answer time ran out
    Answered,             // the running instance acknowledged the hand-over
};

enum class Step { BecomeInstance, EndHandedOver, TryAgain, RunIndependently };

struct HandoverBudget {
    // How long a held lock without a listener is waited on: an instance binds its listener right
    // after taking the lock, so only a stalled or broken one takes longer.
    std::chrono::milliseconds findListener{3000};
    // How long a running instance has to answer, counted from the launch's first attempt. It
    // answers from its event loop, which a starting instance reaches only once its launcher exists.
    std::chrono::milliseconds answer{15000};
    // Pause between attempts.
    std::chrono::milliseconds pause{20};
};

// The running instance's side: a well-behaved second launch sends everything at once, a stalled
// one is dropped after this; and at most this many second launches are read at once, more being
// closed unread until one of them is done (a closed launch tries again, within its own time).
inline constexpr std::chrono::seconds kStalledSenderTime{2};
inline constexpr std::size_t kMaxHandOversAtOnce = 16;

// The next step after an attempt that found `attempt`, `elapsed` after the first attempt began.
Step nextStep(Attempt attempt, std::chrono::milliseconds elapsed, const HandoverBudget& budget);

}  // namespace hxqd::single_instance
