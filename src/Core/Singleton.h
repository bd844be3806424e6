#pragma once
#include <atomic>
#include <mutex>
#include <utility>

#include "Core/LockableObject.h"
#include "Core/ReleaseList.h"

// Base of the process-wide singletons. Each singleton class T derives from
// CSingleton<T> and has two globals: a class lock and an instance pointer.
// The load sequence builds them (BuildGlobals) and pushes their releases;
// Instance builds the object on first use, under the class lock, once per
// load. Instance may be called from any thread; unload assumes that no
// thread uses a singleton any more.
template <class T> class CSingleton : public CLockableObject
{
public:
    static T* Instance()
    {
        if (!s_classLock.load(std::memory_order_acquire))
            BuildGlobals();
        std::lock_guard lock(s_classLock.load(std::memory_order_acquire)->CriticalSection());
        if (!s_instance)
            s_instance = new T();
        return s_instance;
    }

    // The instance when one was built, else null; builds nothing.
    static T* Existing() { return s_instance; }

    // At load: the instance pointer's release is pushed first, then the class
    // lock is made and its release pushed, so unload deletes the lock before
    // the instance.
    // Threads racing on a first use before the load sequence ran must agree
    // on one class lock, or each would build its own instance.
    static void BuildGlobals()
    {
        static std::mutex buildLock;
        std::lock_guard guard(buildLock);
        if (s_classLock.load(std::memory_order_acquire))
            return;
        LibraryReleaseList().Push([] { delete std::exchange(s_instance, nullptr); });
        s_classLock.store(new CLockableObject(), std::memory_order_release);
        LibraryReleaseList().Push([] { delete s_classLock.exchange(nullptr); });
    }

private:
    static inline std::atomic<CLockableObject*> s_classLock{nullptr};
    static inline T* s_instance = nullptr;
};
