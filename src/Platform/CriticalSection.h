#pragma once
#include <mutex>

// A re-entrant lock, as the Windows critical section: the owning thread may
// enter it again and must leave it as often. Usable with std::lock_guard.
class CCriticalSection
{
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }

    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::recursive_mutex m_mutex;
};
