/*
 * Puts a closer plan in the plan queue and checks when the database starts to report a request to
 * close. The closer is built with the key of the plan it waits for, then submitted and run, and
 * the tests read two flags from the database: one for the database itself and one for the
 * application. The first test holds the blocking plan at a gate to look at the closer while it
 * waits. The last one gets its closer from a written macro instead of building it by hand.
 */
#include "plans/DataExchange/DatabaseCloserPlan.h"

#include <gtest/gtest.h>

#include "plans/Framework/EntityHolders.h"
#include "Macro/RunMacroFile.h"
#include "Support/ScratchFolder.h"
#include "plans/Framework/PlanMacroWriter.h"
#include "plans/Framework/PlanQueueFixture.h"

namespace {
class DatabaseCloserPlanTest : public CPlanQueueFixture
{
protected:
    // A closer that waits for the plan blocking, asking to close the
    // application too when closeApplication is the text "true".
    CEntityKey Closer(CEntityKey blocking, const char* closeApplication)
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeDatabaseCloserPlan, key));
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        // With kNoEntity here the closer has nothing to wait for and runs as soon as the queue
        // reaches it.
        plan->Inputs()[0].key = blocking;
        plan->FindParameter(kParamCloseApplication)->defaultText = closeApplication;
        return key;
    }
};
}  // namespace

TEST_F(DatabaseCloserPlanTest, AsksToCloseOnlyOnceItsBlockingPlanHasFinished)
{
    const auto gate = std::make_shared<CStepGate>();
    const CEntityKey blocking = Plan({.name = "Blocking", .inputs = {}, .steps = 2, .gate = gate});
    const CEntityKey closer = Closer(blocking, "false");
    Queue().SubmitPlan(blocking);
    Queue().SubmitPlan(closer);
    // Both plans are in the queue before it is told to go on, so the closer is there when the
    // blocking plan starts.
    Queue().SetPaused(false);
    // Waiting for step 0 makes the next two checks independent of timing: the blocking plan has
    // begun and can't finish until the gate lets it.
    gate->WaitUntilReached(0);
    EXPECT_EQ(StateOf(closer), kPlanBlocked);
    EXPECT_FALSE(Database().IsCloseRequested());

    // The blocking plan has two steps, so two passes let it run to its end.
    gate->Allow(2);
    ASSERT_TRUE(WaitAllFinished());
    EXPECT_EQ(StateOf(closer), kPlanCompleted);
    EXPECT_TRUE(Database().IsCloseRequested());
    EXPECT_FALSE(Database().IsApplicationCloseRequested());
}

TEST_F(DatabaseCloserPlanTest, ClosingTheApplicationIsRecordedBesideTheDatabase)
{
    Queue().SubmitPlan(Closer(kNoEntity, "true"));
    RunAll();
    EXPECT_TRUE(Database().IsCloseRequested());
    EXPECT_TRUE(Database().IsApplicationCloseRequested());
    // A later request without the application does not take it back.
    Database().RequestClose(false);
    EXPECT_TRUE(Database().IsApplicationCloseRequested());
    Database().ClearCloseRequest();
    EXPECT_FALSE(Database().IsCloseRequested());
}

// The tail the plan writer appends to a backup macro: a plan of plans over
// what came before, then the closer that waits for it.
TEST_F(DatabaseCloserPlanTest, WrittenPlanMacroEndingWithACloserRuns)
{
    CScratchFolder folder;
    const std::string path = folder / "closer.mco";
    {
        // The inner block destroys the writer before the macro is run. The list given is empty, so
        // the two plans expected below come from the writer itself.
        CPlanMacroWriter writer(Database(), path, false, false, false,
                                CPlanMacroWriter::kDialogsOff, CPlanMacroWriter::kAppendCloser);
        ASSERT_TRUE(writer.WriteMacro(EntityList(false)));
    }
    EntityList inputs(false);
    EntityList made(false);
    ASSERT_TRUE(RunMacroFile(&Database(), path, "main", kNoEntity, inputs, made));
    std::vector<std::int32_t> queued;
    for (const SPlanEntryState& entry : Queue().GetEntryStates())
        queued.push_back(Database().GetEntityStore().GetEntityType(entry.planKey));
    EXPECT_EQ(queued, (std::vector<std::int32_t>{5175, kTypeDatabaseCloserPlan}));
    // Running the macro has just put the plans in the queue; the request appears once RunAll has
    // run them.
    EXPECT_FALSE(Database().IsCloseRequested());
    RunAll();
    for (const SPlanEntryState& entry : Queue().GetEntryStates())
        EXPECT_EQ(entry.state, kPlanCompleted);
    EXPECT_TRUE(Database().IsApplicationCloseRequested());
    // The streamed text is evaluated when the check fails, and then there is a first line for
    // front() to give.
    EXPECT_TRUE(Lines(kLogError).empty()) << Lines(kLogError).front();
}
