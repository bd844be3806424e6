/*
 * Keeps a queued plan's state, its CPU timer and the wait of a suspended worker in step. State
 * changes go through ExchangeState, which wakes the worker in WaitWhileSuspended, while SetState
 * also starts or stops the timer to match.
 */
#include "plans/Framework/PlanQueueEntry.h"

CPlanQueueEntry::CPlanQueueEntry(CEntityKey key, std::int32_t initialState,
                                 std::int32_t blockerCount, bool timed)
    : state(initialState), planKey(key), blockers(blockerCount), timingSwitch(timed)
{
}

std::int32_t CPlanQueueEntry::SetState(std::int32_t newState)
{
    // Marked before the state changes, so whoever sees the cancelled state also sees the mark and
    // keeps the entry while its worker is still busy.
    if (newState == kPlanCancelled)
        MarkRunInProgressIfStarted();
    const std::int32_t old = ExchangeState(newState);
    if (newState == kPlanRunning)
        StartCpuTimer();
    else if (newState == kPlanSuspended || (newState & kPlanFinishedStates))
        StopCpuTimer();
    return old;
}

std::int32_t CPlanQueueEntry::ExchangeState(std::int32_t newState)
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
    // The state is tested again after each wake-up, as a wait may end by timeout or without cause.
    while ((current = state.load()) == kPlanSuspended)
        m_stateChanged.wait_for(lock, kSuspendedRecheck);
    return current;
}

void CPlanQueueEntry::StartCpuTimer()
{
    std::lock_guard lock(m_timerMutex);
    m_cpuTimer.Start();
    m_timerRunning = true;
}

void CPlanQueueEntry::StopCpuTimer()
{
    std::lock_guard lock(m_timerMutex);
    // A plan suspended and then cancelled gets here twice; the flag lets only the first call stop
    // the timer.
    if (!m_timerRunning)
        return;
    m_cpuTimer.Stop();
    m_timerRunning = false;
}

std::uint64_t CPlanQueueEntry::CpuTime() const
{
    std::lock_guard lock(m_timerMutex);
    return m_timerRunning ? m_cpuTimer.TotalNow() : m_cpuTimer.Total();
}

bool CPlanQueueEntry::CpuTimerHasThread() const
{
    std::lock_guard lock(m_timerMutex);
    return m_cpuTimer.HasThread();
}

void CPlanQueueEntry::MarkRunInProgressIfStarted()
{
    if (CpuTimerHasThread())
        runInProgress.exchange(1);
}
