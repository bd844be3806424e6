/*
 * Pauses the plan queue on construction and resumes it on destruction, but only where construction
 * found it running and set m_pausedHere.
 */
#include "Database/ScopedSchedulerPause.h"

#include "Database/DatabaseServices.h"
#include "Database/EntityDatabase.h"

ScopedSchedulerPause::ScopedSchedulerPause(CEntityDatabase& database) : m_database(database)
{
    IDatabasePlanQueue& queue = m_database.GetPlanQueue();
    if (queue.IsPaused())
        return;
    queue.SetPaused(true);
    m_pausedHere = true;
}

ScopedSchedulerPause::~ScopedSchedulerPause()
{
    if (m_pausedHere)
        m_database.GetPlanQueue().SetPaused(false);
}
