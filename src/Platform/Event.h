#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

// A Windows-style event. A manual-reset event stays signalled until reset and
// releases every waiter; an auto-reset event releases one waiter and clears
// itself. Pulse releases the threads waiting at that moment (all of them for
// manual reset, one for auto reset) and leaves the event clear.
class CEvent
{
public:
    static constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

    explicit CEvent(bool initiallySignalled = false, bool manualReset = false);

    void SetEvent();
    void ResetEvent();
    void PulseEvent();
    // Waits until signalled or the timeout (milliseconds) passes; answers
    // whether the event released this waiter.
    bool Lock(std::uint32_t timeoutMs = kInfinite);
    bool IsSignalled();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_manualReset;
    bool m_signalled;
    std::uint64_t m_pulses = 0;  // generation count of pulses
    int m_pulseTickets = 0;      // waiters a pulse still lets through
    int m_waiters = 0;
};
