#include "Database/ReleaseEvent.h"

#include <chrono>

std::uint64_t CReleaseEvent::PulseCount()
{
    std::lock_guard lock(m_mutex);
    return m_pulses;
}

void CReleaseEvent::Pulse()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_pulses;
    }
    m_pulsed.notify_all();
}

void CReleaseEvent::WaitForPulseAfter(std::uint64_t seenPulses, std::uint32_t timeoutMs)
{
    std::unique_lock lock(m_mutex);
    m_pulsed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return m_pulses != seenPulses; });
}
