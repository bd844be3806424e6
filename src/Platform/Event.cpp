#include "Platform/Event.h"

#include <chrono>

CEvent::CEvent(bool initiallySignalled, bool manualReset)
    : m_manualReset(manualReset), m_signalled(initiallySignalled)
{
}

void CEvent::SetEvent()
{
    std::lock_guard lock(m_mutex);
    m_signalled = true;
    if (m_manualReset)
        m_changed.notify_all();
    else
        m_changed.notify_one();
}

void CEvent::ResetEvent()
{
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

void CEvent::PulseEvent()
{
    std::lock_guard lock(m_mutex);
    m_signalled = false;
    if (m_waiters == 0)
        return;
    ++m_pulses;
    m_pulseTickets = m_manualReset ? m_waiters : 1;
    m_changed.notify_all();
}

bool CEvent::Lock(std::uint32_t timeoutMs)
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t pulsesAtStart = m_pulses;
    auto released = [&] {
        if (m_signalled)
            return true;
        return m_pulses != pulsesAtStart && m_pulseTickets > 0;
    };
    ++m_waiters;
    bool ok;
    if (timeoutMs == kInfinite) {
        m_changed.wait(lock, released);
        ok = true;
    } else {
        ok = m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), released);
    }
    --m_waiters;
    if (!ok)
        return false;
    if (m_signalled) {
        if (!m_manualReset)
            m_signalled = false;
    } else {
        --m_pulseTickets;
    }
    return true;
}

bool CEvent::IsSignalled()
{
    std::lock_guard lock(m_mutex);
    return m_signalled;
}
