#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "Core/EntityKey.h"
#include "Platform/CString.h"
#include "Platform/Event.h"
#include "plans/Framework/PlanQueueEntry.h"

class CEntityDatabase;

// What the host sees of one entry.
struct SPlanEntryState
{
    std::int32_t state;
    CEntityKey planKey;
    std::int32_t percent;     // progress shown
    CString failureText;      // of a failed run; empty otherwise
    std::int32_t failedRead;  // the parameter whose record it missed, or 0
};

// The performance summary as it is to be written, taken out of the queue so
// that the file is written without the queue's lock.
struct SPerformanceSummaryText
{
    CString path;
    CString systemReportPath;
    CString rows;  // with the closing total lines
    bool textMode = true;
    CString lineEnd;
    std::uint64_t generation = 0;
};

// The plan queue of one database, built and deleted with it. Plans wait here
// until the plans they read from have finished; executioners take ready ones
// in submission order and report how each run ended, which releases, fails
// or cancels the plans waiting for it. It also collects the rows of the
// performance summary.
//
// Any thread may call it: the host thread submits, pauses, resumes, polls,
// cancels and removes; executioner threads take and finish plans. Its state
// is guarded by one mutex, held only for bookkeeping: plans are opened under
// it for their names, but evaluators are built and files written outside it.
// Nothing that holds it waits on the queue.
class CPlanScheduler
{
public:
    static constexpr std::int32_t kSuppressFailParameter = 7441;

    explicit CPlanScheduler(CEntityDatabase* database);
    ~CPlanScheduler();
    CPlanScheduler(const CPlanScheduler&) = delete;
    CPlanScheduler& operator=(const CPlanScheduler&) = delete;

    // Queues a plan behind the queued plans it reads from (and, for a KPOST
    // plan, behind every unfinished KPOST plan). A key that cannot be opened
    // as a plan raises the typed-reference errors and queues nothing.
    void SubmitPlan(CEntityKey planKey);
    // For the queue worker: the first ready entry, now running and timed on
    // the calling thread; none (and the work event reset) when nothing is
    // ready, at once while paused.
    std::shared_ptr<CPlanQueueEntry> GetPlanToProcess();
    // For a single executioner: the first entry of the plan, marked running
    // and counted when it is ready (its timer starts with its run). found
    // tells whether the plan is queued at all.
    std::shared_ptr<CPlanQueueEntry> TakeForSingleExecutioner(CEntityKey planKey, bool& found);
    // For the run driver, once a run is over: uncounts it, finishes the entry
    // in its final state, releases, fails or cancels the plans waiting for
    // it, clears the run-in-progress mark and writes the performance summary
    // when it was asked for and every plan has finished.
    void FinishRun(CPlanQueueEntry& entry, std::int32_t finalState);
    // For the run driver, before the failure is logged: what the run failed
    // with, and the parameter whose record it missed (0 when unknown). A
    // reader of the log then finds the failure already in the queue.
    void NoteFailure(CPlanQueueEntry& entry, const CString& text, std::int32_t failedRead);

    void SetPaused(bool pause);
    // Cancels every unfinished entry; a running plan ends at its next
    // progress point. takeLock false: the caller holds Lock().
    void CancelUnfinished(bool takeLock);
    // Removes finished entries whose state is in the mask, except those whose
    // run is still in progress.
    void RemoveEntries(std::int32_t stateMask);

    bool IsPaused();
    bool IsAllFinished();
    std::uint32_t RunningCount();
    std::vector<SPlanEntryState> GetEntryStates();
    // What the queued runs that failed, or are failing, failed with.
    std::vector<CString> FailureTexts();
    // The entries in queue order, copied under the lock so that a reader of
    // their fields never holds it.
    std::vector<std::shared_ptr<CPlanQueueEntry>> SnapshotEntries();
    // Moves on with every submission, start, end, cancellation and pause, so
    // that a waiter sleeps only until something it reports has changed.
    std::uint64_t StateGeneration();
    // Returns once the generation is no longer seen, or after timeout.
    void WaitForStateChange(std::uint64_t seen, std::chrono::milliseconds timeout);
    // The queued plans in queue order.
    std::vector<CEntityKey> QueuedPlanKeys();
    // The plans of the entries not completed, failed or cancelled.
    std::vector<CEntityKey> UnfinishedPlanKeys();
    // Waits until no plan but the caller's runs, then, holding the queue's
    // lock so that none starts meanwhile, unlinks the entries whose plan
    // remove names and runs work. work must not call back into the queue.
    void RunAlone(const std::function<bool(CEntityKey)>& remove, const std::function<void()>& work);

    // The performance summary, driven by the logging built-ins.
    void StartTiming(bool textMode);
    void StopTiming();
    // A relative name goes into the project directory.
    void SetSummaryFile(const CString& fileName);
    // The system's report program is not available on this platform: the
    // summary is written without a system report in front.
    void CaptureSystemInformation();
    void ResetPerformanceSummary();
    // The full-logging request of a macro, kept with the depth it asked for;
    // nothing in the engine logs more for it yet.
    void SetFullLogging(std::int32_t depth);
    bool IsFullLogging();
    std::int32_t FullLoggingDepth();

    std::mutex& Lock() { return m_lock; }
    CEvent& WorkEvent() { return m_workEvent; }
    CEntityDatabase* Database() const { return m_database; }
    // The plan's label, as the queue's log lines name it; empty when its
    // attributes cannot be opened. Any thread without the lock.
    CString PlanName(CEntityKey planKey) const;

private:
    using EntryPtr = std::shared_ptr<CPlanQueueEntry>;

    // Every one of these expects the lock held.
    void NoteStateChange();
    void FinishPlan(CPlanQueueEntry& entry, std::int32_t state);
    void UnblockDependants(CPlanQueueEntry& finished, std::int32_t state);
    bool SuppressFailOf(CPlanQueueEntry& entry);
    void ResetPerformanceSummaryLocked();
    void AppendPerformanceRow(const CPlanQueueEntry& entry, std::int32_t state);
    void AddPerformanceRow(const CString& name, const CString& state, const CString& seconds,
                           const CString& megabytes);
    SPerformanceSummaryText TakeSummaryText();

    // Reads the SuppressFail values a failure of entry will ask for, outside
    // the lock.
    void PrepareSuppressFail(CPlanQueueEntry& entry);
    // Writes the file; false when it cannot be opened.
    static bool WritePerformanceSummary(const SPerformanceSummaryText& summary);
    void LogLine(const CString& text) const;

    std::mutex m_lock;
    bool m_allFinished = true;
    bool m_paused = false;
    std::list<EntryPtr> m_entries;  // in submission order
    std::uint32_t m_runningCount = 0;
    std::uint64_t m_stateGeneration = 0;
    std::condition_variable m_stateChanged;  // with m_lock
    CEvent m_workEvent{false, true};         // manual reset: set while a worker should look
    CEntityDatabase* m_database;

    bool m_timingSwitch = false;
    bool m_summaryRequested = false;
    CString m_summaryFilePath;
    CString m_systemReportPath;
    CString m_rows;
    std::uint32_t m_totalSeconds = 0;
    bool m_textMode = true;
    CString m_lineEnd = "\n";
    bool m_fullLogging = false;
    std::int32_t m_fullLoggingDepth = 0;
    std::uint64_t m_summaryGeneration = 0;  // changes with every change of the summary
};
