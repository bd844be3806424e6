#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class CEntityStore;

// What the lazy threads read of the world: the time in seconds and the
// machine's memory load in percent. Tests give their own clock and load.
struct SPagingEnvironment
{
    std::function<std::int64_t()> now;          // the system time when empty
    std::function<std::uint32_t()> memoryLoad;  // the system's load when empty
    bool startThreads = true;                   // off: rounds are run by hand
};

// How long a written entity must be idle before the pager drops it, and how
// many it takes per round, by memory load.
struct SPagerSettings
{
    std::int64_t age;  // seconds
    std::uint64_t batchLimit;
};
SPagerSettings PagerSettingsForLoad(std::uint32_t memoryLoadPercent);

// Wakes a waiting thread before its time-out; a wake given while nobody
// waits is kept for the next wait.
class CWakeSignal
{
public:
    void Wake();
    // Answers whether a wake (not the time-out) ended the wait.
    bool WaitFor(std::chrono::milliseconds timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_woken = false;
};

// The two background threads of an entity store: "LzyArchvr" writes queued
// keys to the paging file as soon as they are queued, "LazyPager" drops
// written, unheld and idle entities every 10 seconds with an idle age chosen
// by memory load. Both end when Stop is called or the store's stop event is
// found set. Owned by the store.
class CLazyPaging
{
public:
    CLazyPaging(CEntityStore& store, const SPagingEnvironment& environment);
    ~CLazyPaging();  // Stop
    CLazyPaging(const CLazyPaging&) = delete;
    CLazyPaging& operator=(const CLazyPaging&) = delete;

    void Start();
    // Ends both threads and joins them.
    void Stop();
    void WakeArchiver() { m_archiverWake.Wake(); }
    // Ends the pager's current wait as if its idle age had passed.
    void WakePager() { m_pagerWake.Wake(); }
    // Waits until the pager has finished more than rounds rounds.
    void WaitForPagerRounds(std::uint64_t rounds);
    std::uint64_t PagerRounds();

    std::int64_t Now() const;
    std::uint32_t MemoryLoad() const;

private:
    void RunArchiver();
    void RunPager();
    bool Stopping() const;

    CEntityStore& m_store;
    SPagingEnvironment m_environment;
    std::atomic<bool> m_stopping{false};
    CWakeSignal m_archiverWake;
    CWakeSignal m_pagerWake;
    std::mutex m_roundsMutex;
    std::condition_variable m_roundDone;
    std::uint64_t m_pagerRounds = 0;
    std::thread m_archiver;
    std::thread m_pager;
};
