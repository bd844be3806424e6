#pragma once
#include <functional>
#include <mutex>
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

// Pushes the deletion of a new object onto the library's list and answers
// the object, for first-use singletons: static T& t = *PushRelease(new T);
template <class T>
T* PushRelease(T* object)
{
    LibraryReleaseList().Push([object] { delete object; });
    return object;
}
