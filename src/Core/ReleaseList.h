#pragma once
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// A last-in, first-out list of release operations. The library module owns
// one (LibraryReleaseList): each global pushes its release as soon as it is
// built, objects built on first use push theirs when first built, and unload
// runs the list from the last entry to the first. Push may be called from
// any thread; Run runs on the unloading thread once no other thread is left.
class CReleaseList
{
public:
    CReleaseList() = default;
    CReleaseList(const CReleaseList&) = delete;
    CReleaseList& operator=(const CReleaseList&) = delete;

    void Push(std::function<void()> release);
    // Runs and removes every entry, newest first; releases pushed while it
    // runs run too, before the older ones.
    void Run();
    std::size_t Size() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::function<void()>> m_releases;
};

CReleaseList& LibraryReleaseList();

// The one object of class T that is built on first use (any thread) and
// released by the library's list; a use after the release builds it again,
// as a library loaded anew would.
template <class T> T& BuiltOnFirstUse()
{
    // Never destroyed: the release may run after the statics of the caller.
    static std::mutex* lock = new std::mutex();
    static T* object = nullptr;
    std::lock_guard guard(*lock);
    if (!object) {
        object = new T();
        LibraryReleaseList().Push([] {
            std::lock_guard releasing(*lock);
            delete object;
            object = nullptr;
        });
    }
    return *object;
}

// A global of the load sequence: built by Build (once per load) as a new T,
// whose deletion is pushed onto the library's list at that moment. Get
// builds it when it is asked for before the load sequence got to it.
template <class T> class CLoadedGlobal
{
public:
    constexpr CLoadedGlobal() = default;
    CLoadedGlobal(const CLoadedGlobal&) = delete;
    CLoadedGlobal& operator=(const CLoadedGlobal&) = delete;

    void Build()
    {
        if (m_object)
            return;
        m_object = new T();
        LibraryReleaseList().Push([this] { delete std::exchange(m_object, nullptr); });
    }
    T& Get()
    {
        if (!m_object)
            Build();
        return *m_object;
    }
    // Null before the build and after the release.
    T* Pointer() const { return m_object; }

private:
    T* m_object = nullptr;
};
