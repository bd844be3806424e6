/*
 * Runs small scripted plans through a database's scheduler and checks their states, progress, log
 * lines and order of execution. The queue starts paused, so a test can submit a whole graph of
 * plans before the worker takes the first one; resuming starts the work, and waiting for all to
 * finish makes the end states stable. Step gates hold a plan at a known step, which lets a test
 * look at or change the queue in the middle of a run.
 */
#include "plans/Framework/PlanScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Support/FailureText.h"
#include "Support/TestPlanKinds.h"
#include "plans/Framework/PlanQueueFixture.h"

namespace {
class PlanQueueTest : public CPlanQueueFixture
{
};

// Matches a part of a line, so callers can leave out the level prefix and the line end.
bool Holds(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}
}  // namespace

TEST_F(PlanQueueTest, FailureTravelsThroughEveryPlanThatReadsTheFailedPlan)
{
    // This gate has no steps allowed yet, so X cannot end before Allow(1) below. That keeps D
    // waiting on one input after its other input has failed.
    const auto gateX = std::make_shared<CStepGate>();
    const CEntityKey a = Plan({"A", {}, 1, EStepEnd::answerFalse});
    const CEntityKey x = Plan({"X", {}, 1, EStepEnd::complete, gateX});
    const CEntityKey b = Plan({"B", {a}});
    const CEntityKey c = Plan({"C", {b}});
    const CEntityKey d = Plan({"D", {a, x}});
    const auto gateB = std::make_shared<CStepGate>();
    // Inputs are submitted before the plans that read them, since an input that is not in the
    // queue does not block.
    for (const CEntityKey key : {a, x, b, c, d})
        Queue().SubmitPlan(key);
    EXPECT_EQ(StateOf(b), kPlanBlocked);
    Queue().SetPaused(false);
    ASSERT_TRUE(EventuallyTrue([&] { return StateOf(a) == kPlanFailed; }));
    // B, C and D are read without another wait: by the time A shows as failed, the failure must
    // have reached them all. C reads only B, so it fails through B.
    EXPECT_EQ(StateOf(b), kPlanFailed);
    EXPECT_EQ(StateOf(c), kPlanFailed);
    EXPECT_EQ(StateOf(d), kPlanBlockedToFail) << "still waits for X";
    gateX->Allow(1);
    ASSERT_TRUE(WaitAllFinished());
    EXPECT_EQ(StateOf(x), kPlanCompleted);
    EXPECT_EQ(StateOf(d), kPlanFailed);

    // The counts cover direct inputs only: C waits for 1 plan although A stands behind B. A plan
    // is reported as unblocked even when it then fails without running, and the failure goes down
    // through B to C before D is looked at.
    const std::vector<std::string> expected = {
        "information: A submitted.\n",
        "information: X submitted.\n",
        "information: B submitted.\n",
        "information: B submitted but blocked by 1 plans\n",
        "information: C submitted.\n",
        "information: C submitted but blocked by 1 plans\n",
        "information: D submitted.\n",
        "information: D submitted but blocked by 2 plans\n",
        "information: B unblocked.\n",
        "information: C unblocked.\n",
        "information: D still blocked by 1 plans.\n",
        "information: D unblocked.\n",
    };
    EXPECT_EQ(QueueLines(), expected);
    EXPECT_EQ(Lines(kLogError).size(), 0u) << "a false answer logs nothing of its own";
}

TEST_F(PlanQueueTest, DependantsOfAFailedPlanNeverEvaluate)
{
    // B and C share one open gate, so a single count covers both, and neither would hang if it did
    // run by mistake.
    const auto gate = CStepGate::Open();
    const CEntityKey a = Plan({"A", {}, 1, EStepEnd::raise});
    const CEntityKey b = Plan({"B", {a}, 1, EStepEnd::complete, gate});
    const CEntityKey c = Plan({"C", {b}, 1, EStepEnd::complete, gate});
    for (const CEntityKey key : {a, b, c})
        Queue().SubmitPlan(key);
    Queue().SetPaused(false);
    ASSERT_TRUE(WaitAllFinished());
    EXPECT_EQ(StateOf(b), kPlanFailed);
    EXPECT_EQ(StateOf(c), kPlanFailed);
    EXPECT_EQ(gate->Evaluations(), 0);
    // An exception logs one error for the plan that raised it; the plans that fail because of it
    // add none.
    EXPECT_EQ(Lines(kLogError),
              std::vector<std::string>{"error: Generic algorithm failure. [exception thrown from "
                                       "Tests\\SteppingPlan, line 12.]\n"});
}

TEST_F(PlanQueueTest, SuppressFailOnEitherPlanLetsTheDependantRun)
{
    // The last field is both the expected number of evaluations of B and, as zero or not, the
    // choice between failed and completed.
    struct Case
    {
        const char* name;
        bool onFailing, onDependant;
        int runs;
    };
    const Case cases[] = {
        {"on neither", false, false, 0},
        {"on the failing plan", true, false, 1},
        {"on the dependant", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the queue running. Without this pause, A could be taken before B
        // has been submitted.
        Queue().SetPaused(true);
        const auto gate = CStepGate::Open();
        const CEntityKey a = Plan({"A",
                                   {},
                                   1,
                                   EStepEnd::answerFalse,
                                   CStepGate::Open(),
                                   kTypeSteppingPlan,
                                   0,
                                   c.onFailing});
        const CEntityKey b =
            Plan({"B", {a}, 1, EStepEnd::complete, gate, kTypeSteppingPlan, 0, c.onDependant});
        Queue().SubmitPlan(a);
        Queue().SubmitPlan(b);
        Queue().SetPaused(false);
        ASSERT_TRUE(WaitAllFinished());
        // Suppressing the failure changes what happens to the dependant only; A itself still ends
        // as failed.
        EXPECT_EQ(StateOf(a), kPlanFailed);
        EXPECT_EQ(StateOf(b), c.runs ? kPlanCompleted : kPlanFailed);
        EXPECT_EQ(gate->Evaluations(), c.runs);
        // Clears the finished entries so that the next case starts with an empty queue.
        Queue().RemoveEntries(kPlanFinishedStates);
    }
}

TEST_F(PlanQueueTest, CompletionReleasesTheWaitingPlanInSubmissionOrder)
{
    const CEntityKey a = Plan({"A", {}});
    const CEntityKey b = Plan({"B", {a}});
    const CEntityKey plain = Plan({"Plain", {kNoEntity + 12345}});
    for (const CEntityKey key : {a, b, plain})
        Queue().SubmitPlan(key);
    EXPECT_EQ(StateOf(plain), kPlanReady) << "an input that is not queued does not block";
    EXPECT_EQ(Queue().GetPlanToProcess(), nullptr) << "paused";
    Queue().SetPaused(false);
    ASSERT_TRUE(WaitAllFinished());
    for (const CEntityKey key : {a, b, plain}) {
        EXPECT_EQ(StateOf(key), kPlanCompleted);
        EXPECT_EQ(PercentOf(key), 100) << "a completed plan shows 100";
    }
    const std::vector<std::string> lines = QueueLines();
    EXPECT_TRUE(Holds(lines, "B unblocked."));
    EXPECT_FALSE(Holds(lines, "Plain submitted but blocked"));

    // Execution order is read from the unfiltered lines, because QueueLines() does not return
    // these. The offset 11 is the length of "Executing: ", leaving the plan name and the line end.
    std::vector<std::string> executed;
    for (const std::string& line : Lines(kLogInformation))
        if (const auto at = line.find("Executing: "); at != std::string::npos)
            executed.push_back(line.substr(at + 11));
    // B was released before the worker looked again, and stands before Plain.
    EXPECT_EQ(executed, (std::vector<std::string>{"A\n", "B\n", "Plain\n"}));

    Queue().RemoveEntries(kPlanFinishedStates);
    EXPECT_TRUE(Queue().GetEntryStates().empty());
}

TEST_F(PlanQueueTest, PauseSuspendsTheRunningPlanAndResumeContinuesIt)
{
    // One of four steps is allowed, so A stops at 1/4, which is the 25 percent checked below.
    const auto gate = std::make_shared<CStepGate>(1);
    const CEntityKey a = Plan({"A", {}, 4, EStepEnd::complete, gate});
    const CEntityKey later = Plan({"Later", {}});
    Queue().SubmitPlan(a);
    Queue().SubmitPlan(later);
    Queue().SetPaused(false);
    // Without this wait the pause could come before A has started, and there would be no running
    // plan to suspend.
    gate->WaitUntilReached(1);
    EXPECT_EQ(PercentOf(a), 25);

    Queue().SetPaused(true);
    // Read straight after the call, so the state must already have changed when SetPaused returns,
    // even though A is still held at its gate.
    EXPECT_EQ(StateOf(a), kPlanSuspended);
    EXPECT_EQ(PercentOf(a), 25);
    Queue().SetPaused(true);  // pausing twice changes nothing
    EXPECT_EQ(StateOf(a), kPlanSuspended);
    EXPECT_EQ(StateOf(later), kPlanReady) << "nothing is taken while paused";

    Queue().SetPaused(false);
    EXPECT_EQ(StateOf(a), kPlanRunning);
    // With the step allowed at the start this makes four, just enough for A to complete.
    gate->Allow(3);
    ASSERT_TRUE(WaitAllFinished());
    EXPECT_EQ(StateOf(a), kPlanCompleted);
    EXPECT_EQ(StateOf(later), kPlanCompleted);
}

TEST_F(PlanQueueTest, CancelEndsTheRunningPlanWithItsLastPublishedProgress)
{
    const auto gate = std::make_shared<CStepGate>(2);
    const CEntityKey a = Plan({"A", {}, 4, EStepEnd::complete, gate});
    const CEntityKey b = Plan({"B", {a}});
    const CEntityKey c = Plan({"C", {}});
    for (const CEntityKey key : {a, b, c})
        Queue().SubmitPlan(key);
    Queue().SetPaused(false);
    gate->WaitUntilReached(2);
    // B and C have not started and are cancelled on the spot, but A can stop only at its next
    // progress point. It is held after step 2 of 4, so the queue is not finished yet.
    Queue().CancelUnfinished(true);
    EXPECT_FALSE(Queue().IsAllFinished()) << "A still runs";
    // Cancelled entries that never ran go; the running one stays.
    Queue().RemoveEntries(kPlanCancelled);
    ASSERT_EQ(Queue().GetEntryStates().size(), 1u);
    // Lets A go on to step 3, where it publishes 75 and notices the cancellation; the fourth step
    // is allowed but not reached.
    gate->Allow(2);
    ASSERT_TRUE(WaitAllFinished());
    EXPECT_EQ(StateOf(a), kPlanCancelled);
    EXPECT_EQ(PercentOf(a), 75) << "published by the progress point that stopped it, not 100";
    EXPECT_EQ(gate->Evaluations(), 1);
    Queue().RemoveEntries(kPlanCancelled);
    EXPECT_TRUE(Queue().GetEntryStates().empty());
}

TEST_F(PlanQueueTest, CancelWithNothingRunningFinishesAtOnce)
{
    const CEntityKey a = Plan({"A", {}});
    const CEntityKey b = Plan({"B", {a}});
    Queue().SubmitPlan(a);
    Queue().SubmitPlan(b);
    EXPECT_FALSE(Queue().IsAllFinished());
    // The queue is still paused from the fixture, so nothing has been taken and no wait is needed:
    // both plans are cancelled when the call returns.
    Queue().CancelUnfinished(true);
    EXPECT_TRUE(Queue().IsAllFinished());
    EXPECT_EQ(StateOf(a), kPlanCancelled);
    EXPECT_EQ(StateOf(b), kPlanCancelled);
}

TEST_F(PlanQueueTest, KPOSTPlansRunOneAfterAnotherEvenWhenTheFirstFails)
{
    RegisterSteppingPlan(kTypePostProcessorKPOSTPlan);
    const auto gate = CStepGate::Open();
    // Plans of this type follow the shared script rather than their spec: the specs below say
    // complete, yet both plans fail.
    CSteppingPlan& script = EvaSteppingPlan::SharedScript();
    script.end = EStepEnd::answerFalse;
    script.gate = gate;
    const CEntityKey first =
        Plan({"K1", {}, 1, EStepEnd::complete, nullptr, kTypePostProcessorKPOSTPlan});
    const CEntityKey second =
        Plan({"K2", {}, 1, EStepEnd::complete, nullptr, kTypePostProcessorKPOSTPlan});
    Queue().SubmitPlan(first);
    Queue().SubmitPlan(second);
    // K2 names no input, so it is the common plan type that makes it wait for K1.
    EXPECT_EQ(StateOf(second), kPlanBlocked);
    Queue().SetPaused(false);
    ASSERT_TRUE(WaitAllFinished());
    EXPECT_EQ(StateOf(first), kPlanFailed);
    // K2 fails by its own false answer, not through K1; the execution list below proves that it
    // did run.
    EXPECT_EQ(StateOf(second), kPlanFailed);
    EXPECT_TRUE(Holds(QueueLines(), "K2 submitted but blocked by 1 plans"));
    EXPECT_TRUE(Holds(QueueLines(), "K2 unblocked."));
    std::vector<std::string> executed;
    for (const std::string& line : Lines(kLogInformation))
        if (const auto at = line.find("Executing: "); at != std::string::npos)
            executed.push_back(line.substr(at + 11));
    EXPECT_EQ(executed, (std::vector<std::string>{"K1\n", "K2\n"}))
        << "the second ran after the first failed";
    // The script is shared beyond this test, so its end and gate are put back to harmless values.
    script.end = EStepEnd::complete;
    script.gate = CStepGate::Open();
}

TEST_F(PlanQueueTest, SubmittingANonPlanRaisesAndQueuesNothing)
{
    CEntityKey notAPlan = kNoEntity;
    RegisterSteppingPlan(kTypeSteppingPlan);
    ASSERT_TRUE(Database().CreateEntity(kTypeEntityAttributes, notAPlan));
    // An existing record of another type and a key without a record fail at different places with
    // slightly different wording. Neither may leave an entry behind.
    EXPECT_EQ(FailureText([&] { Queue().SubmitPlan(notAPlan); }),
              "Record is not of the expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrR, line 111.]");
    EXPECT_EQ(FailureText([&] { Queue().SubmitPlan(kNoEntity + 999); }),
              "Record is not of expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrR, line 96.]");
    EXPECT_TRUE(Queue().GetEntryStates().empty());
}
