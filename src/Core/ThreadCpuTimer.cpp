/*
 * Adds up a thread's processor time by reading its clock at both ends of an interval and summing
 * the differences. The first start binds the clock; a running total is worked out without changing
 * any state.
 */
#include "Core/ThreadCpuTimer.h"

#include <pthread.h>

void ThreadCpuTimer::Start()
{
    if (m_stops == 0 && !m_hasThread)
        m_hasThread = ::pthread_getcpuclockid(::pthread_self(), &m_thread) == 0;
    ReadTimes(m_kernelAtStart, m_userAtStart);
    m_stopped = false;
}

void ThreadCpuTimer::Stop()
{
    // Seeded with the start values, so a failed read, which leaves both untouched, adds 0 to the
    // total instead of garbage.
    std::uint64_t kernel = m_kernelAtStart;
    std::uint64_t user = m_userAtStart;
    ReadTimes(kernel, user);
    m_total += (kernel - m_kernelAtStart) + (user - m_userAtStart);
    m_kernelAtStart = kernel;
    m_userAtStart = user;
    m_stopped = true;
    ++m_stops;
}

void ThreadCpuTimer::ReadTimes(std::uint64_t& kernel, std::uint64_t& user) const
{
    timespec now;
    // A thread that has ended has no clock any more: its times stand still.
    if (!m_hasThread || ::clock_gettime(m_thread, &now) != 0)
        return;
    kernel = 0;
    user = static_cast<std::uint64_t>(now.tv_sec) * 10'000'000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 100u;
}

std::uint64_t ThreadCpuTimer::TotalNow() const
{
    if (m_stopped)
        return m_total;
    std::uint64_t kernel = m_kernelAtStart;
    std::uint64_t user = m_userAtStart;
    ReadTimes(kernel, user);
    return m_total + (kernel - m_kernelAtStart) + (user - m_userAtStart);
}
