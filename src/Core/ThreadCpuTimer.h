#pragma once
#include <cstdint>
#include <ctime>

// Measures the processor time of one thread over any number of start-stop
// intervals, in 100-nanosecond units. The thread measured is the one that
// made the first Start; later starts on other threads go on measuring it.
// Used by one thread at a time.
class ThreadCpuTimer
{
public:
    void Start();
    void Stop();

    std::uint64_t Total() const { return m_total; }  // kernel plus user time
    // The total with, while timing, the time since the last start or stop.
    std::uint64_t TotalNow() const;
    bool HasThread() const { return m_hasThread; }
    bool IsStopped() const { return m_stopped; }
    std::uint32_t Stops() const { return m_stops; }

private:
    // The system reports the two times of another thread only as their sum,
    // which is kept as user time; kernel time stays 0.
    void ReadTimes(std::uint64_t& kernel, std::uint64_t& user) const;

    clockid_t m_thread{};
    bool m_hasThread = false;
    std::uint64_t m_kernelAtStart = 0;
    std::uint64_t m_userAtStart = 0;
    std::uint64_t m_total = 0;
    bool m_stopped = false;
    std::uint32_t m_stops = 0;
};
