#include "plans/Framework/PlanQueueEntry.h"

std::int32_t CPlanQueueEntry::SetState(std::int32_t newState)
{
    std::int32_t old;
    {
        // Under the mutex, so a worker between its look and its wait cannot
        // miss the change.
        std::lock_guard lock(m_stateMutex);
        old = state.exchange(newState);
    }
    m_stateChanged.notify_all();
    return old;
}

std::int32_t CPlanQueueEntry::WaitWhileSuspended()
{
    std::int32_t current = state.load();
    if (current != kPlanSuspended)
        return current;
    std::unique_lock lock(m_stateMutex);
    while ((current = state.load()) == kPlanSuspended)
        m_stateChanged.wait_for(lock, kSuspendedRecheck);
    return current;
}
