// The single-instance rules that need no file system: which folder may hold the lock, and how a
// launch that finds the lock taken goes on after each attempt.

#include <gtest/gtest.h>

#include <chrono>

#include "single_instance/handover_policy.hpp"
#include "single_instance/instance_folder.hpp"

namespace {
using namespace hxqd::single_instance;
using std::chrono::milliseconds;

TEST(InstanceFolder, OnlyAClosedFolderOfTheUserWillDo) {
    constexpr unsigned me = 1000;
    struct Case {
        FolderFacts facts;
        FolderVerdict verdict;
    };
    const Case cases[] = {
        {{true, me, 0700}, FolderVerdict::Private},          {{true, me, 0500}, FolderVerdict::Private},
        {{true, me, 01700}, FolderVerdict::Private},         {{true, me, 0710}, FolderVerdict::OpenToOthers},
        {{true, me, 0740}, FolderVerdict::OpenToOthers},     {{true, me, 0720}, FolderVerdict::OpenToOthers},
        {{true, me, 0701}, FolderVerdict::OpenToOthers},     {{true, me, 0704}, FolderVerdict::OpenToOthers},
        {{true, me, 0702}, FolderVerdict::OpenToOthers},     {{true, me, 0755}, FolderVerdict::OpenToOthers},
        {{true, me, 01777}, FolderVerdict::OpenToOthers},    {{true, 0, 0700}, FolderVerdict::OwnedByAnother},
        {{true, 1001, 0700}, FolderVerdict::OwnedByAnother}, {{true, 1001, 01777}, FolderVerdict::OwnedByAnother},
        {{false, me, 0700}, FolderVerdict::NotAFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "owner " << c.facts.owner << " mode " << std::oct << c.facts.mode);
        EXPECT_EQ(judgeFolder(c.facts, me), c.verdict);
    }
}

TEST(HandoverPolicy, EachAttemptLeadsToItsStep) {
    const HandoverBudget budget{milliseconds(3000), milliseconds(15000), milliseconds(20)};
    struct Case {
        Attempt attempt;
        milliseconds elapsed;
        Step step;
    };
    const Case cases[] = {
        // The lock came free (its holder ended): this launch is the instance, whenever that is.
        {Attempt::GotLock, milliseconds(0), Step::BecomeInstance},
        {Attempt::GotLock, milliseconds(14000), Step::BecomeInstance},
        // An answer ends the launch with status 0, however late it came.
        {Attempt::Answered, milliseconds(0), Step::EndHandedOver},
        {Attempt::Answered, milliseconds(15000), Step::EndHandedOver},
        // A held lock with no listener yet: the holder is starting; waited on only briefly.
        {Attempt::NoListener, milliseconds(0), Step::TryAgain},
        {Attempt::NoListener, milliseconds(2999), Step::TryAgain},
        {Attempt::NoListener, milliseconds(3000), Step::RunIndependently},
        // A live instance that is busy or turned this launch away: tried again while it may answer.
        {Attempt::ListenerBusy, milliseconds(5000), Step::TryAgain},
        {Attempt::ListenerBusy, milliseconds(15000), Step::RunIndependently},
        {Attempt::DroppedBeforeAnswer, milliseconds(14999), Step::TryAgain},
        {Attempt::DroppedBeforeAnswer, milliseconds(15000), Step::RunIndependently},
        // Nobody to hand over to.
        {Attempt::NoAnswerInTime, milliseconds(15000), Step::RunIndependently},
        {Attempt::NotOurs, milliseconds(0), Step::RunIndependently},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "attempt " << static_cast<int>(c.attempt) << " after " << c.elapsed.count() << " ms");
        EXPECT_EQ(nextStep(c.attempt, c.elapsed, budget), c.step);
    }
}

}  // namespace
