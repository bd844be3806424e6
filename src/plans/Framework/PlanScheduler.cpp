#include "plans/Framework/PlanScheduler.h"

#include <exception>

#include "Database/EntityDatabase.h"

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

void CPlanScheduler::Submit(CEntityKey planKey, std::int32_t state)
{
    auto entry = std::make_shared<CPlanQueueEntry>();
    entry->state = state;
    CSpinLockGuard lock(m_lock);
    m_entries.push_back({planKey, std::move(entry)});
    if (state == kPlanReady && !m_paused)
        m_workEvent.SetEvent();
}

void CPlanScheduler::CancelAll(bool takeLock)
{
    constexpr std::int32_t kFinished = kPlanCompleted | kPlanFailed | kPlanCancelled;
    if (takeLock)
        AcquireSpinLock(m_lock);
    for (SQueuedPlan& plan : m_entries)
        if (!(plan.entry->state & kFinished))
            plan.entry->SetState(kPlanCancelled);
    if (takeLock)
        ReleaseSpinLock(m_lock);
}

std::optional<SQueuedPlan> CPlanScheduler::TakeReadyPlan()
{
    CSpinLockGuard lock(m_lock);
    if (!m_paused)
        for (SQueuedPlan& plan : m_entries)
            if (plan.entry->state == kPlanReady) {
                plan.entry->SetState(kPlanRunning);
                return plan;
            }
    // Cleared under the lock that Submit sets it under, so no ready plan is
    // missed between the search and the reset. Once the database stops it
    // stays set: shutdown sets it after taking this lock, and a reset here
    // after that would leave the worker waiting for ever.
    if (!(m_database && m_database->GetStopEvent().IsSignalled()))
        m_workEvent.ResetEvent();
    return std::nullopt;
}

void CPlanScheduler::RunPlan(const SQueuedPlan& plan)
{
    std::int32_t outcome = kPlanCompleted;
    try {
        if (m_runDriver)
            m_runDriver(plan.planKey, *plan.entry);
    } catch (...) {
        outcome = kPlanFailed;
    }
    CSpinLockGuard lock(m_lock);
    if (plan.entry->state != kPlanCancelled)
        plan.entry->SetState(outcome);
}
