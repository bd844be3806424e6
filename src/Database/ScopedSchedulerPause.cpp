#include "Database/ScopedSchedulerPause.h"

#include "Database/EntityDatabase.h"
#include "plans/Framework/PlanScheduler.h"

ScopedSchedulerPause::ScopedSchedulerPause(CEntityDatabase& database) : m_database(database)
{
    CPlanScheduler& scheduler = m_database.GetPlanScheduler();
    if (scheduler.IsPaused())
        return;
    scheduler.SetPaused(true);
    m_pausedHere = true;
}

ScopedSchedulerPause::~ScopedSchedulerPause()
{
    if (m_pausedHere)
        m_database.GetPlanScheduler().SetPaused(false);
}
