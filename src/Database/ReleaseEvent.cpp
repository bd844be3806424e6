#include "Database/ReleaseEvent.h"

#include <chrono>

void CReleaseEvent::WakeWaiters()
{
    // A waiter between its look at the count and its sleep holds the mutex:
    // taking it here means the notification cannot fall into that gap.
    {
        std::lock_guard lock(m_mutex);
    }
    m_pulsed.notify_all();
}

void CReleaseEvent::WaitForPulseAfter(std::uint64_t seenPulses, std::uint32_t timeoutMs)
{
    m_waiters.fetch_add(1);
    {
        std::unique_lock lock(m_mutex);
        m_pulsed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return m_pulses.load() != seenPulses; });
    }
    m_waiters.fetch_sub(1);
}
