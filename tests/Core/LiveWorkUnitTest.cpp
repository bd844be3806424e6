/*
 * Checks how nested units of work turn local progress into the percentages of a plan's queue
 * entry, and how the same calls let a plan be suspended or cancelled. A root covers the whole
 * range, a child a part of its parent's, and progress within a child is scaled to that part before
 * it is published. Closing a unit moves the percent to the end of its range, whereas the confirmed
 * percent follows explicit progress calls. Elapsed times go into a timing histogram, tested on its
 * own at the end.
 */
#include "Core/LiveWorkUnit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>

#include "Core/Exceptions.h"
#include "Platform/Event.h"
#include "plans/Framework/PlanQueueEntry.h"

namespace {
struct SPercentages
{
    std::int32_t percent;
    std::int32_t confirmed;
};

SPercentages PercentagesOf(const CPlanQueueEntry& entry)
{
    return {entry.percent.load(), entry.confirmedPercent.load()};
}

std::uint32_t SampleCount(const LiveWorkUnitTiming& timing)
{
    std::uint32_t count = 0;
    // Counts are added up because the number of bins says nothing about samples: one bin can hold
    // several, and after rebinning some hold none.
    for (const auto& bin : timing.Histogram())
        count += bin.second;
    return count;
}

// A plan run's root unit over a running entry, on the calling thread.
struct SRunningPlan
{
    SRunningPlan() { entry.SetState(kPlanRunning); }

    // Declared before the root, which takes the entry's address and is destroyed first, while the
    // entry still exists.
    CPlanQueueEntry entry;
    LiveWorkUnit root{&entry, &entry.timing};
};
}  // namespace

TEST(LiveWorkUnit, ChildPublishesItsShareOfTheParentOnTheWorkerThread)
{
    CPlanQueueEntry entry;
    entry.SetState(kPlanRunning);
    SPercentages atChildProgress{}, afterChild{};
    float rootProgressAtOpen = 0, childEnd = 0;
    std::thread worker([&] {
        LiveWorkUnit root(&entry, &entry.timing);
        {
            LiveWorkUnit child(root, 0.5f);
            // Opening the child already moves the root's own progress to the child's end.
            rootProgressAtOpen = root.Progress();
            childEnd = child.RangeEnd();
            // Half of the child's range 0 to 0.5 is 0.25 overall, published as 25 in both figures.
            child.SetProgress(0.5f);
            atChildProgress = PercentagesOf(entry);
        }
        afterChild = PercentagesOf(entry);
    });
    worker.join();
    EXPECT_EQ(rootProgressAtOpen, 0.5f);
    EXPECT_EQ(childEnd, 0.5f);
    EXPECT_EQ(atChildProgress.percent, 25);
    EXPECT_EQ(atChildProgress.confirmed, 25);
    // Closing the child without Complete raises the percent to its end, 50, but leaves the
    // confirmed figure at 25.
    EXPECT_EQ(afterChild.percent, 50);
    EXPECT_EQ(afterChild.confirmed, 25);
    EXPECT_EQ(SampleCount(entry.timing), 2u);
}

TEST(LiveWorkUnit, SuspendedPlanWaitsUntilResumedOrCancelled)
{
    struct Case
    {
        const char* name;
        std::int32_t stateAfterSuspension;
        bool stops;
    };
    const Case cases[] = {
        {"resumed", kPlanRunning, false},
        {"cancelled", kPlanCancelled, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlanQueueEntry entry;
        entry.SetState(kPlanSuspended);
        CEvent checking(false, true);
        std::atomic<bool> returned = false;
        bool stopped = false;
        std::thread worker([&] {
            LiveWorkUnit root(&entry, &entry.timing);
            // Signalled before the progress call, which shows that opening a unit does not wait
            // even though the plan is suspended.
            checking.SetEvent();
            try {
                root.SetProgress(0.4f);
            } catch (const CPlanTerminationException&) {
                stopped = true;
            }
            returned = true;
        });
        checking.Lock();
        // Whatever the worker has reached, it must still be waiting: nothing
        // but the state change below lets it go on.
        EXPECT_FALSE(returned);
        // Has to precede the join: the worker waits for this change and would otherwise never
        // finish.
        entry.SetState(c.stateAfterSuspension);
        worker.join();
        EXPECT_EQ(stopped, c.stops);
        // 40 is published before the state is checked, so it stands even when the call ends in an
        // exception.
        EXPECT_EQ(entry.confirmedPercent, 40);
    }
}

TEST(LiveWorkUnit, ExceptionThroughUnitsMovesOnlyThePercent)
{
    CPlanQueueEntry entry;
    entry.SetState(kPlanRunning);
    std::thread worker([&] {
        try {
            LiveWorkUnit root(&entry, &entry.timing);
            LiveWorkUnit child(root, 0.5f);
            child.SetProgress(0.4f);
            entry.SetState(kPlanCancelled);
            // Publishes 0.6 x 0.5 = 30 percent and then throws because of the cancelled state.
            // Unwinding closes the child and the root, which takes the percent to 100 but leaves
            // the confirmed figure at 30.
            child.SetProgress(0.6f);
        } catch (const CPlanTerminationException&) {
        }
    });
    worker.join();
    EXPECT_EQ(entry.percent, 100);
    EXPECT_EQ(entry.confirmedPercent, 30);
}

TEST(LiveWorkUnit, ChildRangesWithinTheParent)
{
    SRunningPlan plan;
    {
        LiveWorkUnit first(plan.root, 0.3f);
        EXPECT_EQ(first.RangeStart(), 0.0f);
        EXPECT_FLOAT_EQ(first.RangeEnd(), 0.3f);
    }
    {
        // The fraction is the end within the parent, not a width: the child starts at 0.3, where
        // the first one ended, and stops at 0.6.
        LiveWorkUnit second(plan.root, 0.6f);
        EXPECT_FLOAT_EQ(second.RangeStart(), 0.3f);
        EXPECT_FLOAT_EQ(second.RangeEnd(), 0.6f);
        // Steps count from 0 and the given one is taken as done: (2 + 1) / 4 = 0.75, thus 0.3 +
        // 0.75 x 0.3 = 0.525, published as 52.
        second.SetProgress(2, 4);
        EXPECT_FLOAT_EQ(second.Progress(), 0.525f);  // 0.75 of 0.3 ... 0.6
        EXPECT_EQ(plan.entry.confirmedPercent, 52);
        LiveWorkUnit none(second, LiveWorkUnit::kKeepProgress);
        EXPECT_FLOAT_EQ(none.RangeStart(), 0.525f);
        EXPECT_FLOAT_EQ(none.RangeEnd(), 0.525f);
        EXPECT_FLOAT_EQ(second.Progress(), 0.525f);
        LiveWorkUnit grandchild(none, 0.9f);  // a parent without width gives its start
        EXPECT_FLOAT_EQ(grandchild.RangeEnd(), 0.525f);
    }
    EXPECT_FLOAT_EQ(plan.root.Progress(), 0.6f);
    plan.root.Complete();
    EXPECT_EQ(plan.entry.percent, 100);
    EXPECT_EQ(plan.entry.confirmedPercent, 100);
}

// Limits apply to what is published, so a child may even end beyond its parent. 1e30 is far
// outside the 32-bit integer range and has to be limited before it is converted.
TEST(LiveWorkUnit, PublishedPercentStaysWithinZeroToHundred)
{
    struct Case
    {
        const char* name;
        std::function<void(LiveWorkUnit&)> progress;
        std::int32_t percent;
    };
    const Case cases[] = {
        {"fraction above one", [](LiveWorkUnit& u) { u.SetProgress(1.5f); }, 100},
        {"fraction below zero", [](LiveWorkUnit& u) { u.SetProgress(-0.5f); }, 0},
        {"huge fraction", [](LiveWorkUnit& u) { u.SetProgress(1e30f); }, 100},
        {"child beyond the end", [](LiveWorkUnit& u) { LiveWorkUnit child(u, 3.0f); }, 100},
        {"not a number keeps progress",
         [](LiveWorkUnit& u) {
             // A first value of 20 percent makes "kept" distinguishable from a fall to 0 or a jump
             // to 100.
             u.SetProgress(0.2f);
             u.SetProgress(std::nanf(""));
         },
         20},
        {"step of no steps keeps progress",
         [](LiveWorkUnit& u) {
             u.SetProgress(0.2f);
             u.SetProgress(0, 0);
         },
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SRunningPlan plan;
        c.progress(plan.root);
        EXPECT_EQ(plan.entry.percent, c.percent);
    }
}

TEST(LiveWorkUnit, DetachedUnitsPublishAndCheckNothing)
{
    CPlanQueueEntry entry;
    // Cancelled on purpose: a unit that checked the state would throw at its first progress call.
    entry.SetState(kPlanCancelled);
    // The detached timing record overrides the entry, which is given but must stay at 0 percent.
    LiveWorkUnit overDetachedRecord(&entry, &DetachedWorkUnitTiming());
    LiveWorkUnit detached;
    for (LiveWorkUnit* unit : {&overDetachedRecord, &detached}) {
        LiveWorkUnit child(*unit, 0.5f);
        EXPECT_NO_THROW(child.SetProgress(0.7f));
        EXPECT_NO_THROW(unit->SetProgress(LiveWorkUnit::kKeepProgress));
        child.Complete();
        EXPECT_EQ(unit->Progress(), 0.0f);
    }
    EXPECT_EQ(entry.percent, 0);
    EXPECT_TRUE(DetachedWorkUnitTiming().Histogram().empty());

    LiveWorkUnitTiming timing(kTimingLive);
    LiveWorkUnit withoutRecord(nullptr, &timing);
    EXPECT_NO_THROW(withoutRecord.SetProgress(0.5f));
}

TEST(LiveWorkUnit, CompleteRecordsTheElapsedTimeOnce)
{
    SRunningPlan plan;
    {
        LiveWorkUnit child(plan.root, 0.5f);
        child.Complete();
        EXPECT_EQ(plan.entry.confirmedPercent, 50);
        EXPECT_EQ(SampleCount(plan.entry.timing), 1u);
    }
    // Complete has already recorded the sample, so closing the child must not add another.
    EXPECT_EQ(SampleCount(plan.entry.timing), 1u);
}

TEST(LiveWorkUnitTiming, RebinsAtTheFiftiethDistinctDuration)
{
    LiveWorkUnitTiming timing(kTimingLive);
    for (std::uint64_t ticks = 100; ticks < 198; ticks += 2)
        timing.AddSample(ticks);
    // A repeated duration raises the count of its bin and adds no key: 100, 102 ... 196 remain 49
    // keys.
    timing.AddSample(100);
    ASSERT_EQ(timing.Histogram().size(), 49u);  // exact durations so far
    timing.AddSample(198);

    // Width 1 (0.02 x 98 = 1.96): keys 100 to 149, each the upper bound of its bin.
    const auto& bins = timing.Histogram();
    ASSERT_EQ(bins.size(), 50u);
    EXPECT_EQ(bins.begin()->first, 100u);
    EXPECT_EQ(bins.rbegin()->first, 149u);
    EXPECT_EQ(bins.at(100), 2u);
    EXPECT_EQ(bins.at(101), 0u);
    EXPECT_EQ(bins.at(148), 1u);
    EXPECT_EQ(bins.at(149), 25u);  // 150 to 198

    // The bins are fixed from here on: 5 falls into the first, 1000 into the last, and 121 into
    // its own, which was empty because the earlier durations were all even.
    timing.AddSample(5);
    timing.AddSample(1000);
    timing.AddSample(121);
    EXPECT_EQ(bins.at(100), 3u);
    EXPECT_EQ(bins.at(149), 26u);
    EXPECT_EQ(bins.at(121), 1u);
}
