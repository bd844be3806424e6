#include "plans/Framework/PlanScheduler.h"

CPlanScheduler::CPlanScheduler(CEntityDatabase* database) : m_database(database) {}

void CPlanScheduler::SetPaused(bool paused)
{
    CSpinLockGuard lock(m_lock);
    m_paused = paused;
    if (paused)
        m_workEvent.ResetEvent();
    else
        m_workEvent.SetEvent();
}

bool CPlanScheduler::IsPaused()
{
    CSpinLockGuard lock(m_lock);
    return m_paused;
}
