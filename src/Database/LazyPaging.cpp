#include "Database/LazyPaging.h"

#include <ctime>

#include "Core/MemoryStatus.h"
#include "Core/ThreadHeap.h"
#include "Database/EntityStore.h"
#include "Platform/Event.h"

namespace {
// An empty queue is looked at again after this long even without a wake.
constexpr std::chrono::milliseconds kArchiverIdleWait{5000};
constexpr std::chrono::milliseconds kArchiverGatherWait{1};
// The pager's step; its idle age is counted in these.
constexpr std::chrono::seconds kPagerStep{10};
// Before the first reading of the memory load.
constexpr SPagerSettings kFirstPagerSettings{3000, 50};
}  // namespace

SPagerSettings PagerSettingsForLoad(std::uint32_t memoryLoadPercent)
{
    if (memoryLoadPercent < 35)
        return {604800, 50};
    if (memoryLoadPercent < 50)
        return {600, 50};
    if (memoryLoadPercent < 70)
        return {30, 1000};
    return {5, 0xFFFFFFFF};
}

void CWakeSignal::Wake()
{
    {
        std::lock_guard guard(m_mutex);
        if (m_woken)
            return;  // the wake before this one has not been taken yet
        m_woken = true;
    }
    m_changed.notify_all();
}

bool CWakeSignal::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(m_mutex);
    const bool woken = m_changed.wait_for(guard, timeout, [&] { return m_woken; });
    m_woken = false;
    return woken;
}

CLazyPaging::CLazyPaging(CEntityStore& store, const SPagingEnvironment& environment)
    : m_store(store), m_environment(environment)
{
}

CLazyPaging::~CLazyPaging()
{
    Stop();
}

void CLazyPaging::Start()
{
    m_archiver = std::thread([this] {
        SetThreadName(kCurrentThread, "LzyArchvr");
        RunArchiver();
        DestroyThreadHeap();
    });
    m_pager = std::thread([this] {
        SetThreadName(kCurrentThread, "LazyPager");
        RunPager();
        DestroyThreadHeap();
    });
}

void CLazyPaging::Stop()
{
    m_stopping = true;
    m_archiverWake.Wake();
    m_pagerWake.Wake();
    if (m_archiver.joinable())
        m_archiver.join();
    if (m_pager.joinable())
        m_pager.join();
    std::lock_guard guard(m_roundsMutex);
    m_roundDone.notify_all();
}

bool CLazyPaging::Stopping() const
{
    CEvent* stopEvent = m_store.GetStopEvent();
    return m_stopping || (stopEvent && stopEvent->IsSignalled());
}

std::int64_t CLazyPaging::Now() const
{
    return m_environment.now ? m_environment.now() : static_cast<std::int64_t>(std::time(nullptr));
}

std::uint32_t CLazyPaging::MemoryLoad() const
{
    return m_environment.memoryLoad ? m_environment.memoryLoad() : GetMemoryLoadPercent();
}

void CLazyPaging::RunArchiver()
{
    while (!Stopping()) {
        const CEntityStore::EArchiveStep step = m_store.ArchiveNext();
        if (step == CEntityStore::EArchiveStep::kFileFailed)
            return;  // reported; the entities stay in memory
        // Commits come in runs (a load, a plan's output): a moment's wait
        // after a wake lets the run gather, so that a wake writes many
        // entities instead of every commit waking the thread.
        if (step == CEntityStore::EArchiveStep::kNothingToWrite &&
            m_archiverWake.WaitFor(kArchiverIdleWait))
            std::this_thread::sleep_for(kArchiverGatherWait);
    }
}

void CLazyPaging::RunPager()
{
    SPagerSettings settings = kFirstPagerSettings;
    while (!Stopping()) {
        m_store.PageOutIdle(Now(), settings);
        {
            std::lock_guard guard(m_roundsMutex);
            ++m_pagerRounds;
        }
        m_roundDone.notify_all();
        std::int64_t elapsed = 0;
        for (;;) {
            const bool woken = m_pagerWake.WaitFor(kPagerStep);
            if (Stopping())
                return;
            elapsed += kPagerStep.count();
            // A rising load shortens the current wait at the next step.
            settings = PagerSettingsForLoad(MemoryLoad());
            if (woken || elapsed >= settings.age)
                break;
        }
    }
}

std::uint64_t CLazyPaging::PagerRounds()
{
    std::lock_guard guard(m_roundsMutex);
    return m_pagerRounds;
}

void CLazyPaging::WaitForPagerRounds(std::uint64_t rounds)
{
    std::unique_lock guard(m_roundsMutex);
    m_roundDone.wait(guard, [&] { return m_pagerRounds > rounds || m_stopping; });
}
