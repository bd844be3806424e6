#pragma once
#include "Platform/CriticalSection.h"

// The base of the library's singletons and factories: one re-entrant lock,
// which they hold around their registries. Any thread may lock it.
class CLockableObject
{
public:
    CLockableObject() = default;
    virtual ~CLockableObject() = default;
    CLockableObject(const CLockableObject&) = delete;
    CLockableObject& operator=(const CLockableObject&) = delete;

    void Lock() { m_lock.Lock(); }
    void Unlock() { m_lock.Unlock(); }
    // For std::lock_guard and the like.
    CCriticalSection& CriticalSection() { return m_lock; }

private:
    CCriticalSection m_lock;
};
