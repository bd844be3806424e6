#pragma once
#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include "Database/EntityKey.h"
#include "Database/SpinLock.h"
#include "Platform/Event.h"
#include "plans/Framework/PlanQueueEntry.h"

class CEntityDatabase;

// One plan of the queue: its key and its entry, shared with the thread that
// runs it.
struct SQueuedPlan
{
    CEntityKey planKey;
    std::shared_ptr<CPlanQueueEntry> entry;
};

// The plan queue of one database, built and deleted with it. Any thread may
// pause and resume it; its state is guarded by its spin lock.
// Placeholder: plans are run by a replaceable driver (the run driver is
// missing), and dependencies between queued plans are not followed.
class CPlanScheduler
{
public:
    using RunDriver = std::function<void(CEntityKey planKey, CPlanQueueEntry& entry)>;

    explicit CPlanScheduler(CEntityDatabase* database);
    CPlanScheduler(const CPlanScheduler&) = delete;
    CPlanScheduler& operator=(const CPlanScheduler&) = delete;

    // Records the flag; pausing clears the work event so that no worker looks
    // for a plan, resuming signals it.
    void SetPaused(bool paused);
    bool IsPaused();

    // Appends a plan in the given state; a ready plan signals the workers.
    void Submit(CEntityKey planKey, std::int32_t state = kPlanReady);
    // Every entry not completed, failed or cancelled becomes cancelled.
    void CancelAll(bool takeLock);
    // For a worker: marks the first ready entry running and answers it; none
    // (and the work event cleared) when no plan is ready or the queue is paused.
    std::optional<SQueuedPlan> TakeReadyPlan();
    // Runs one plan through the driver on the calling thread; a plan that was
    // not cancelled meanwhile ends completed, or failed when the driver raised.
    void RunPlan(const SQueuedPlan& plan);
    void SetRunDriver(RunDriver driver) { m_runDriver = std::move(driver); }

    SpinLockWord& Lock() { return m_lock; }
    CEvent& WorkEvent() { return m_workEvent; }
    // Expect Lock() held.
    std::vector<SQueuedPlan>& Entries() { return m_entries; }

private:
    SpinLockWord m_lock{0};
    bool m_paused = false;
    CEvent m_workEvent{false, true};  // manual reset: set while a worker should look
    CEntityDatabase* m_database;
    std::vector<SQueuedPlan> m_entries;  // in queue order
    RunDriver m_runDriver;               // set before any worker runs a plan
};
