#pragma once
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
    std::uint64_t PulseCount();
    void Pulse();
    // Returns after a pulse later than seenPulses, or after timeoutMs.
    void WaitForPulseAfter(std::uint64_t seenPulses, std::uint32_t timeoutMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_pulsed;
    std::uint64_t m_pulses = 0;
};
