#include "single_instance/handover_policy.hpp"

namespace hxqd::single_instance {

Step nextStep(Attempt attempt, std::chrono::milliseconds elapsed, const HandoverBudget& budget) {
    switch (attempt) {
        case Attempt::GotLock:
            return Step::BecomeInstance;
        case Attempt::Answered:
            return Step::EndHandedOver;
        case Attempt::NoListener:
            return elapsed < budget.findListener ? Step::TryAgain : Step::RunIndependently;
        case Attempt::ListenerBusy:
        case Attempt::DroppedBeforeAnswer:
            // A live instance of this user is there: keep trying while it has time to answer.
            return elapsed < budget.answer ? Step::TryAgain : Step::RunIndependently;
        case Attempt::NotOurs:
        case Attempt::NoAnswerInTime:
            return Step::RunIndependently;
    }
    return Step::RunIndependently;
}

}  // namespace hxqd::single_instance
