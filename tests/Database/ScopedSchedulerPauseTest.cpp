#include "Database/ScopedSchedulerPause.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Database/EntityDatabase.h"
#include "plans/Framework/PlanScheduler.h"

namespace {

TEST(ScopedSchedulerPause, ResumesWhenScopeEndsByException)
{
    CEntityDatabase database;
    CPlanScheduler& scheduler = database.GetPlanScheduler();
    try {
        ScopedSchedulerPause pause(database);
        EXPECT_TRUE(scheduler.IsPaused());
        EXPECT_FALSE(scheduler.WorkEvent().IsSignalled());
        throw std::runtime_error("macro failed");
    } catch (const std::runtime_error&) {
    }
    // The database's queue worker takes the work event as soon as it is set,
    // so only the pause flag can be read without a race here.
    EXPECT_FALSE(scheduler.IsPaused());
}

TEST(ScopedSchedulerPause, NestedGuardLeavesOuterPause)
{
    CEntityDatabase database;
    CPlanScheduler& scheduler = database.GetPlanScheduler();
    {
        ScopedSchedulerPause outer(database);
        {
            ScopedSchedulerPause inner(database);
        }
        EXPECT_TRUE(scheduler.IsPaused());
    }
    EXPECT_FALSE(scheduler.IsPaused());

    scheduler.SetPaused(true);
    {
        ScopedSchedulerPause guard(database);
    }
    EXPECT_TRUE(scheduler.IsPaused()) << "paused by someone else, left paused";
}

}  // namespace
