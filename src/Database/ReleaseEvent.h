#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The entity store's release event: pulsed on every release, it wakes every
// thread waiting at that moment and then stays clear. A waiter names the pulse
// count it saw under the store's lock, so a pulse that comes between that look
// and the wait still wakes it; a waiter also gives up after its timeout, so a
// missed wake-up of any other kind costs at most that long.
class CReleaseEvent
{
public:
    std::uint64_t PulseCount() const { return m_pulses.load(); }
    // Every release pulses, and nearly always nobody waits: then a pulse is
    // one count and no lock.
    void Pulse()
    {
        m_pulses.fetch_add(1);
        if (m_waiters.load() != 0)
            WakeWaiters();
    }
    // Returns after a pulse later than seenPulses, or after timeoutMs.
    void WaitForPulseAfter(std::uint64_t seenPulses, std::uint32_t timeoutMs);

private:
    void WakeWaiters();

    std::mutex m_mutex;
    std::condition_variable m_pulsed;
    // Both sequentially consistent: a pulser that sees no waiter counted
    // before a waiter that then reads the pulse count, so either the waiter
    // sees the new count or the pulser sees the waiter.
    std::atomic<std::uint64_t> m_pulses{0};
    std::atomic<std::uint32_t> m_waiters{0};
};
