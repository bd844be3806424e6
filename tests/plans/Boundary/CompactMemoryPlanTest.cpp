/*
 * Checks which entities the compacting plan erases from a delete collection, given a second
 * collection of entities to retain. Each test builds small entities that may refer to each other,
 * runs the plan and asks the store what still exists. An entity survives when something retained
 * reaches it, when a plan waiting in the scheduler needs it, or when a holder still has it open.
 * The tests also follow the log, where a completed run reports its memory total.
 */
#include "plans/Boundary/CompactMemoryPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Support/TestEntities.h"
#include "Support/TestPlanKinds.h"
#include "plans/Boundary/BoundaryPlanFixture.h"
#include "plans/Framework/PlanScheduler.h"

namespace {
struct SCompactFixture : SBoundaryPlanFixture
{
    // The test entity kind has to be registered before Entity can create one.
    SCompactFixture() { RegisterTestEntityTypes(); }

    // The references given here are the links the plan follows when it decides what a retained
    // entity keeps alive.
    CEntityKey Entity(std::vector<CEntityKey> references = {})
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTestEntity> entity(&database, kTypeTestEntity, key);
            entity->references = std::move(references);
            entity->payloadBytes = 100;
        }
        return Commit(key);
    }
    CEntityKey Plain(const std::vector<CEntityKey>& members)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CEntityCollection> collection(
                &database, static_cast<std::uint32_t>(kTypeEntityCollection), key);
            EntityList list(false);
            for (const CEntityKey member : members)
                list.Add(member);
            collection->AddKeys(list);
        }
        return Commit(key);
    }
    // The two inputs are set by position, the delete collection at 0 and the retain collection at
    // 1, and hold the collections' own keys with no source plan between. Swapping them would erase
    // what should stay.
    CEntityKey Compact(CEntityKey deleteFrom, CEntityKey retain)
    {
        const CEntityKey plan = Create(kTypeCompactMemoryPlan);
        Edit(plan, [&](CPlanBase& p) {
            p.Inputs()[0].key = deleteFrom;
            p.Inputs()[1].key = retain;
        });
        return Commit(plan);
    }
    // Asks the store for the type without opening the entity, so it also works for a key whose
    // entity has been erased.
    bool Exists(CEntityKey key)
    {
        return database.GetEntityStore().GetEntityType(key) != kTypeUnknownEntity;
    }
    // Picks out the memory report by its wording, so tests can count the reports among other log
    // lines.
    std::vector<std::string> TotalLines()
    {
        std::vector<std::string> lines;
        for (const auto& line : log.window.Lines())
            if (line.text.find("Total memory required by entities: ") != std::string::npos)
                lines.push_back(line.text);
        return lines;
    }
};
}  // namespace

TEST(CCompactMemoryPlan, ErasesWhatNothingRetainedReaches)
{
    SCompactFixture f;
    const CEntityKey reached = f.Entity();
    const CEntityKey alone = f.Entity();
    const CEntityKey twice = f.Entity();
    const CEntityKey keeper = f.Entity({reached});
    // The entity reached is listed for deletion but survives through keeper's reference. The
    // entity twice stands in the list two times and must go without the second entry upsetting the
    // run. The keeper is in the retain collection only.
    const CEntityKey deleteFrom = f.Plain({reached, alone, twice, twice});
    const CEntityKey plan = f.Compact(deleteFrom, f.Plain({keeper}));
    ASSERT_TRUE(f.Run(plan));
    EXPECT_TRUE(f.Exists(reached));
    EXPECT_TRUE(f.Exists(keeper));
    EXPECT_FALSE(f.Exists(alone));
    EXPECT_FALSE(f.Exists(twice));
    // The collection no longer names what is gone.
    EXPECT_EQ(f.Members(deleteFrom), std::vector<CEntityKey>{reached});
    const std::vector<std::string> lines = f.TotalLines();
    // Stops the test here if the count is wrong, since lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("information: Total memory required by entities: ", 0), 0u);
    EXPECT_NE(lines[0].find(" bytes. "), std::string::npos);
    EXPECT_NE(lines[0].find(" MB"), std::string::npos);
    EXPECT_TRUE(f.database.IsModified());
}

TEST(CCompactMemoryPlan, EmptyDeleteSetErasesNothingAndStillLogs)
{
    SCompactFixture f;
    const CEntityKey other = f.Entity();
    // Nothing retains the other entity, yet it survives because it is not in the delete
    // collection: being unreachable is not enough to be erased.
    const CEntityKey plan = f.Compact(f.Plain({}), f.Plain({}));
    ASSERT_TRUE(f.Run(plan));
    EXPECT_TRUE(f.Exists(other));
    EXPECT_EQ(f.TotalLines().size(), 1u);
}

TEST(CCompactMemoryPlan, WaitingPlansStayWithTheirEntriesFinishedOnesGo)
{
    SCompactFixture f;
    CPlanScheduler& queue = f.database.GetPlanScheduler();
    queue.SetPaused(true);
    // Submitted while the queue is paused and then let run to its end, so the scheduler holds a
    // finished entry when the compacting starts.
    const CEntityKey finished = MakeSteppingPlan(f.database, {"finished"});
    queue.SubmitPlan(finished);
    queue.SetPaused(false);
    ASSERT_TRUE(EventuallyTrue([&] { return queue.IsAllFinished(); }));
    // Paused again before the second plan is submitted. Otherwise that plan could run and finish
    // before the compacting, and would then be erased like the first.
    queue.SetPaused(true);
    const CEntityKey input = f.Entity();
    const CEntityKey waiting = MakeSteppingPlan(f.database, {"waiting"});
    // Makes the entity an output of the waiting plan, so keeping the plan must keep this entity
    // too.
    f.Edit(waiting, [&](CPlanBase& p) { p.BindOutput(kParamBoundaries, input, false, ""); });
    queue.SubmitPlan(waiting);

    // The retain collection is empty, so what survives is kept by the waiting queue entry alone.
    const CEntityKey plan = f.Compact(f.Plain({finished, waiting, input}), f.Plain({}));
    ASSERT_TRUE(f.Run(plan));
    EXPECT_TRUE(f.Exists(waiting));
    EXPECT_TRUE(f.Exists(input));  // the waiting plan's output
    EXPECT_FALSE(f.Exists(finished));
    const std::vector<CEntityKey> queued = queue.QueuedPlanKeys();
    // The queue must agree with the store: the waiting plan keeps its entry, and the erased plan's
    // entry is gone.
    EXPECT_NE(std::find(queued.begin(), queued.end(), waiting), queued.end());
    EXPECT_EQ(std::find(queued.begin(), queued.end(), finished), queued.end());
    // Drops the entry that is still waiting, so no work is left over when the fixture is
    // destroyed.
    queue.CancelUnfinished(true);
}

TEST(CCompactMemoryPlan, EntityStillHeldIsKeptWithAWarning)
{
    SCompactFixture f;
    const CEntityKey held = f.Entity();
    const CEntityKey plan = f.Compact(f.Plain({held}), f.Plain({}));
    // Lives to the end of the test, so the entity is open for reading during the whole run.
    CEntityHolderR<CTestEntity> reader(&f.database, held);
    // The run is on another thread: a hold of the running thread itself
    // would make the erase wait for it forever.
    bool ran = false;
    std::thread run([&] { ran = f.Run(plan); });
    // The join orders the thread's write to ran before the read below, so a plain bool is enough.
    run.join();
    // An entity that cannot be erased is a warning and not a failure of the run.
    EXPECT_TRUE(ran);
    EXPECT_TRUE(f.Exists(held));
    bool warned = false;
    for (const auto& line : f.log.window.Lines())
        warned = warned || line.text.find("still in use") != std::string::npos;
    EXPECT_TRUE(warned);
}
