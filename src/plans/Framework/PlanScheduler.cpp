/*
 * Holds the queue of submitted plans, hands ready ones to workers and passes each outcome on to
 * the plans that wait for it. SubmitPlan counts the unfinished plans a new one depends on;
 * GetPlanToProcess or TakeForSingleExecutioner marks a ready plan as running; FinishRun records
 * its end, and UnblockDependants counts the waiting plans down until they become ready, failed or
 * cancelled. The entry list, the running count and the all-finished flag are shared under m_lock.
 * Plans are opened outside that lock where possible, since opening may wait. Hosts follow progress
 * through a generation number that NoteStateChange raises.
 */
#include "plans/Framework/PlanScheduler.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

namespace {
constexpr std::int32_t kQueueLogLevel = kLogInformation | kLogReportCategory;

bool IsBlockedState(std::int32_t state)
{
    return state == kPlanBlocked || state == kPlanBlockedToFail || state == kPlanBlockedToCancel;
}

bool IsUnfinished(std::int32_t state)
{
    return (state & kPlanUnfinishedStates) != 0;
}

// A plan that does not declare SuppressFail, or whose value cannot be
// evaluated, does not suppress.
bool ReadSuppressFail(CEntityDatabase& database, CEntityKey planKey)
{
    bool value = false;
    try {
        {
            // Most plans do not declare it: they need no evaluator.
            CEntityHolderR<CPlanBase> plan(&database, planKey);
            if (!plan->FindParameter(CPlanScheduler::kSuppressFailParameter))
                return false;
        }
        // The block above has ended the holder's life by now, so the plan is not held open while
        // the evaluator is built and run.
        const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(database, planKey);
        if (!evaluator->TryGetBoolParameter(CPlanScheduler::kSuppressFailParameter, value))
            value = false;
    } catch (const CException&) {
        value = false;
    }
    return value;
}

CString WithCount(const char* text, long count, const char* tail)
{
    char number[32];
    std::snprintf(number, sizeof number, "%ld", count);
    return CString(text) + number + tail;
}
}  // namespace

CPlanScheduler::CPlanScheduler(CEntityDatabase* database) : m_database(database)
{
    ResetPerformanceSummary();
}

CPlanScheduler::~CPlanScheduler() = default;

void CPlanScheduler::LogLine(const CString& text) const
{
    CLogFilePtr(kQueueLogLevel, m_database).AppendString(text);
}

// The name must never stop the queue: a plan or attributes entity that can
// no longer be opened gives the empty name.
CString CPlanScheduler::PlanName(CEntityKey planKey) const
{
    if (!m_database)
        return {};
    try {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(m_database, planKey, true);
        return attributes ? attributes->name : CString();
    } catch (const CException&) {
        return {};
    }
}

void CPlanScheduler::SubmitPlan(CEntityKey planKey)
{
    // The plan is opened before the lock is taken: its reference may wait on
    // a writer.
    EntityList inputs(false);
    std::int32_t planType = 0;
    {
        CEntityHolderR<CPlanBase> plan(m_database, planKey);
        plan->CollectInputKeys(inputs);
        planType = plan->GetTypeNumber();
    }
    if (!inputs.IsSorted())
        inputs.SetSorted(true);
    const CString name = PlanName(planKey);

    // Counting and adding the entry share one hold of the lock. A blocker that finished in between
    // would find no entry to count down, and the new plan would wait for ever.
    std::lock_guard lock(m_lock);
    long blockers = 0;
    for (const CEntityKey input : inputs.Elements()) {
        // Only an input that is queued and unfinished blocks. With inputs A running, B completed
        // and C not queued, the count is 1.
        const auto first = std::find_if(m_entries.begin(), m_entries.end(),
                                        [&](const EntryPtr& e) { return e->planKey == input; });
        if (first != m_entries.end() && IsUnfinished((*first)->state))
            ++blockers;
    }
    // Plans of this type also wait for every unfinished one of their type queued before them, so
    // that they run one after another. One that is an input as well was counted above and is left
    // out here: UnblockDependants takes off just one per finished plan, and a double count would
    // never reach 0.
    if (planType == kTypePostProcessorKPOSTPlan)
        for (const EntryPtr& queued : m_entries)
            if (queued->planType == kTypePostProcessorKPOSTPlan && IsUnfinished(queued->state) &&
                !inputs.Contains(queued->planKey))
                ++blockers;

    LogLine(name + " submitted.");
    if (blockers > 0)
        LogLine(WithCount((name + " submitted but blocked by ").c_str(), blockers, " plans"));

    auto entry =
        std::make_shared<CPlanQueueEntry>(planKey, blockers > 0 ? kPlanBlocked : kPlanReady,
                                          static_cast<std::int32_t>(blockers), m_timingSwitch);
    entry->inputKeys = std::move(inputs);
    entry->planType = planType;
    m_entries.push_back(std::move(entry));
    m_allFinished = false;
    NoteStateChange();
    // A blocked plan wakes nobody now; UnblockDependants sets the event when its last blocker
    // ends. In a paused queue SetPaused does so on resuming.
    if (!m_paused && blockers == 0)
        m_workEvent.SetEvent();
}

std::shared_ptr<CPlanQueueEntry> CPlanScheduler::GetPlanToProcess()
{
    EntryPtr taken;
    {
        std::lock_guard lock(m_lock);
        if (m_paused)
            return nullptr;
        // Entries stand in the order of submission, so the ready plan that was queued first is
        // taken. A null result means that the queue is paused or holds no ready plan.
        const auto ready = std::find_if(m_entries.begin(), m_entries.end(),
                                        [](const EntryPtr& e) { return e->state == kPlanReady; });
        if (ready == m_entries.end()) {
            // Reset under the lock that SubmitPlan signals under, so no plan
            // that becomes ready between the search and the reset is missed.
            // Once the database stops it stays set: shutdown sets it without
            // this lock, and a reset after that would leave the worker
            // waiting for ever.
            if (!(m_database && m_database->GetStopEvent().IsSignalled()))
                m_workEvent.ResetEvent();
            return nullptr;
        }
        taken = *ready;
        // Done by the worker itself, as this starts the CPU timer on the calling thread. Taking
        // the entry and changing its state under one lock keeps two workers from getting the same
        // plan.
        taken->SetState(kPlanRunning);
        ++m_runningCount;
        NoteStateChange();
    }
    // The name is read without the lock: opening the plan may wait.
    char thread[32];
    std::snprintf(thread, sizeof thread, "%lu", static_cast<unsigned long>(::gettid()));
    LogLine(CString("GetPlanToProcess: ") + thread + ": " +
            "Executing: " + PlanName(taken->planKey));
    return taken;
}

std::shared_ptr<CPlanQueueEntry> CPlanScheduler::TakeForSingleExecutioner(CEntityKey planKey,
                                                                          bool& found)
{
    // The found flag tells a plan that is not queued from one that is queued but not ready; both
    // give null. The pause flag plays no part here.
    std::lock_guard lock(m_lock);
    const auto first = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const EntryPtr& e) { return e->planKey == planKey; });
    found = first != m_entries.end();
    if (!found || (*first)->state != kPlanReady)
        return nullptr;
    // Its timer starts on the executioner's own thread.
    (*first)->ExchangeState(kPlanRunning);
    ++m_runningCount;
    return *first;
}

// Called with m_lock held. The answer is kept in the entry, so a plan is evaluated once, however
// many dependants ask.
bool CPlanScheduler::SuppressFailOf(CPlanQueueEntry& entry)
{
    if (!entry.suppressFail) {
        // Normally read beforehand, outside the lock; a plan submitted since
        // is read here.
        entry.suppressFail = ReadSuppressFail(*m_database, entry.planKey);
    }
    return *entry.suppressFail;
}

void CPlanScheduler::PrepareSuppressFail(CPlanQueueEntry& entry)
{
    // Three steps keep the evaluation out of the lock: collect the unread entries under it,
    // evaluate without it, store under it again. The shared pointers keep the entries alive even
    // if they leave the queue meanwhile.
    std::vector<EntryPtr> unread;
    {
        std::lock_guard lock(m_lock);
        for (const EntryPtr& queued : m_entries)
            if ((queued.get() == &entry || IsBlockedState(queued->state)) && !queued->suppressFail)
                unread.push_back(queued);
    }
    for (const EntryPtr& queued : unread) {
        const bool value = ReadSuppressFail(*m_database, queued->planKey);
        std::lock_guard lock(m_lock);
        // Another thread may have stored an answer during the evaluation; the first one stays.
        if (!queued->suppressFail)
            queued->suppressFail = value;
    }
}

void CPlanScheduler::FinishRun(CPlanQueueEntry& entry, std::int32_t finalState)
{
    // Only a failure asks for SuppressFail, so other outcomes skip the evaluation. It has to come
    // before the lock below, under which the walk over the dependants uses the values.
    if (finalState == kPlanFailed)
        PrepareSuppressFail(entry);
    std::optional<SPerformanceSummaryText> summary;
    {
        std::lock_guard lock(m_lock);
        // Counted down before FinishPlan, which takes the queue as finished only when the count is
        // 0. The test keeps the count from going below zero.
        if (m_runningCount > 0)
            --m_runningCount;
        FinishPlan(entry, finalState);
        if (m_summaryRequested && m_allFinished) {
            summary = TakeSummaryText();
            // The host takes all-finished to mean the summary is there: the
            // flag waits for the write.
            m_allFinished = false;
        }
        // Cleared only after the final state is set and the dependants are settled; from here on
        // RemoveEntries may drop the entry.
        entry.runInProgress.exchange(0);
        NoteStateChange();
    }
    if (!summary)
        return;
    const bool written = WritePerformanceSummary(*summary);
    std::lock_guard lock(m_lock);
    // Reset only what was written: a request or row added meanwhile stays.
    if (written && m_summaryGeneration == summary->generation)
        ResetPerformanceSummaryLocked();
    // Worked out afresh, because plans may have been submitted or started while the summary was
    // written without the lock.
    m_allFinished = m_runningCount == 0 &&
                    std::none_of(m_entries.begin(), m_entries.end(), [](const EntryPtr& queued) {
                        return IsUnfinished(queued->state);
                    });
    NoteStateChange();
}

void CPlanScheduler::FinishPlan(CPlanQueueEntry& entry, std::int32_t state)
{
    entry.SetState(state);
    m_allFinished = m_runningCount == 0;
    // Has to run before the loop below, as it changes the states the loop reads. If A fails and B
    // waits only for A, B becomes failed too and the queue is finished; if A completes, B becomes
    // ready and it is not.
    UnblockDependants(entry, state);
    for (const EntryPtr& queued : m_entries)
        if (!(queued->state & kPlanFinishedStates))
            m_allFinished = false;
    if (entry.timingSwitch)
        AppendPerformanceRow(entry, state);
}

// Depth first: a failure or cancellation travels through every plan that
// reads, directly or through others, from the finished plan before the walk
// goes on to the next entry.
void CPlanScheduler::UnblockDependants(CPlanQueueEntry& finished, std::int32_t state)
{
    for (const EntryPtr& waiting : m_entries) {
        // Read anew for each entry, as the recursion may already have changed it. Say A fails, B
        // reads A, and C reads A and B with 2 blockers. B fails first, and the recursion from B
        // takes C to 1 and kPlanBlockedToFail; back in the walk for A, C reaches 0 and fails.
        const std::int32_t current = waiting->state;
        if (!IsBlockedState(current))
            continue;
        const bool isInput = waiting->inputKeys.Contains(finished.planKey);
        // The waiting plan does not read the finished one but only waits its turn behind it, so
        // neither a failure nor a cancellation of that plan passes to it.
        const bool kpostOnly = !isInput && finished.planType == kTypePostProcessorKPOSTPlan &&
                               waiting->planType == kTypePostProcessorKPOSTPlan;
        if (!isInput && !kpostOnly)
            continue;
        // Decided for each waiting plan separately: a failure counts as completion if either the
        // finished plan or the waiting one suppresses it, so one dependant may go on while another
        // fails.
        std::int32_t effective = state;
        if (state == kPlanFailed &&
            (kpostOnly || SuppressFailOf(finished) || SuppressFailOf(*waiting)))
            effective = kPlanCompleted;

        const std::int32_t remaining = --waiting->blockers;
        const CString name = PlanName(waiting->planKey);
        if (remaining <= 0) {
            LogLine(name + " unblocked.");
            if (current == kPlanBlocked) {
                if (effective == kPlanCompleted || (effective == kPlanCancelled && kpostOnly)) {
                    waiting->SetState(kPlanReady);
                } else {
                    waiting->SetState(effective);
                    UnblockDependants(*waiting, effective);
                }
            } else {
                // The last blocker's own outcome no longer matters here: a failure or cancellation
                // noted earlier decides, even if this blocker completed.
                const std::int32_t passed =
                    current == kPlanBlockedToFail ? kPlanFailed : kPlanCancelled;
                waiting->SetState(passed);
                UnblockDependants(*waiting, passed);
            }
            // Also set when the plan ended as failed or cancelled; a worker that then finds
            // nothing ready resets the event in GetPlanToProcess.
            if (!m_paused)
                m_workEvent.SetEvent();
            continue;
        }
        LogLine(WithCount((name + " still blocked by ").c_str(), remaining, " plans."));
        // Only a plainly blocked plan changes, so the first bad outcome stays: a cancellation
        // after a failure leaves kPlanBlockedToFail. The plan goes on waiting for its other
        // blockers before it ends.
        if (current == kPlanBlocked && effective == kPlanFailed)
            waiting->ExchangeState(kPlanBlockedToFail);
        else if (current == kPlanBlocked && effective == kPlanCancelled)
            waiting->ExchangeState(kPlanBlockedToCancel);
    }
}

void CPlanScheduler::SetPaused(bool pause)
{
    std::lock_guard lock(m_lock);
    // Only a change of the flag moves entries: resuming a queue that is not
    // paused would restart the timers of running plans and lose their time.
    if (pause != m_paused) {
        // Running and suspended swap places, and workers wait inside their suspended plans.
        // m_runningCount stays as it is, since those runs have not ended.
        const std::int32_t from = pause ? kPlanRunning : kPlanSuspended;
        for (const EntryPtr& entry : m_entries)
            if (entry->state == from)
                entry->SetState(pause ? kPlanSuspended : kPlanRunning);
    }
    m_paused = pause;
    NoteStateChange();
    if (pause)
        m_workEvent.ResetEvent();
    else
        m_workEvent.SetEvent();
}

void CPlanScheduler::CancelUnfinished(bool takeLock)
{
    // A caller that already holds m_lock passes false, and the lock object then stays unlocked and
    // releases nothing.
    std::unique_lock lock(m_lock, std::defer_lock);
    if (takeLock)
        lock.lock();
    for (const EntryPtr& entry : m_entries)
        if (!(entry->state & kPlanFinishedStates))
            entry->SetState(kPlanCancelled);
    // With runs still going the flag is left alone: their workers have yet to notice the
    // cancellation, and FinishRun settles it when they end.
    if (m_runningCount == 0)
        m_allFinished = true;
    NoteStateChange();
}

void CPlanScheduler::RemoveEntries(std::int32_t stateMask)
{
    std::lock_guard lock(m_lock);
    m_entries.remove_if([&](const EntryPtr& entry) {
        // A cancelled plan may match the mask while its worker is still inside the run; the mark
        // keeps it queued until FinishRun clears it.
        return (entry->state & stateMask) != 0 && entry->runInProgress == 0;
    });
}

bool CPlanScheduler::IsPaused()
{
    std::lock_guard lock(m_lock);
    return m_paused;
}

bool CPlanScheduler::IsAllFinished()
{
    std::lock_guard lock(m_lock);
    return m_allFinished;
}

std::uint32_t CPlanScheduler::RunningCount()
{
    std::lock_guard lock(m_lock);
    return m_runningCount;
}

void CPlanScheduler::NoteFailure(CPlanQueueEntry& entry, const CString& text,
                                 std::int32_t failedRead)
{
    std::lock_guard lock(m_lock);
    entry.failureText = text;
    entry.failedRead = failedRead;
}

std::vector<CString> CPlanScheduler::FailureTexts()
{
    std::lock_guard lock(m_lock);
    std::vector<CString> texts;
    for (const EntryPtr& entry : m_entries)
        if (!entry->failureText.empty())
            texts.push_back(entry->failureText);
    return texts;
}

std::vector<SPlanEntryState> CPlanScheduler::GetEntryStates()
{
    std::lock_guard lock(m_lock);
    std::vector<SPlanEntryState> states;
    for (const EntryPtr& entry : m_entries)
        states.push_back(
            {entry->state, entry->planKey, entry->percent, entry->failureText, entry->failedRead});
    return states;
}

std::vector<std::shared_ptr<CPlanQueueEntry>> CPlanScheduler::SnapshotEntries()
{
    // The copied pointers keep the entries alive after they leave the queue. The lock ends with
    // this call, so afterwards only the atomic fields can be read without it.
    std::lock_guard lock(m_lock);
    return {m_entries.begin(), m_entries.end()};
}

std::uint64_t CPlanScheduler::StateGeneration()
{
    std::lock_guard lock(m_lock);
    return m_stateGeneration;
}

void CPlanScheduler::WaitForStateChange(std::uint64_t seen, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    // Take the number from StateGeneration first, then look at the states, then wait with that
    // number. A change made in between has already raised it, and the wait returns at once instead
    // of missing it. A timeout returns in the same way, so the caller has to look at the states
    // again.
    m_stateChanged.wait_for(lock, timeout, [&] { return m_stateGeneration != seen; });
}

void CPlanScheduler::NoteStateChange()
{
    // Expects m_lock to be held, as the waiting threads compare the number under it.
    ++m_stateGeneration;
    m_stateChanged.notify_all();
}

std::vector<CEntityKey> CPlanScheduler::UnfinishedPlanKeys()
{
    std::lock_guard lock(m_lock);
    std::vector<CEntityKey> keys;
    for (const EntryPtr& entry : m_entries)
        if (entry->state != kPlanCompleted && entry->state != kPlanFailed &&
            entry->state != kPlanCancelled)
            keys.push_back(entry->planKey);
    return keys;
}

void CPlanScheduler::RunAlone(const std::function<bool(CEntityKey)>& remove,
                              const std::function<void()>& work)
{
    // Held until work returns, so no other thread can submit, take or finish a plan meanwhile. The
    // wait gives it up for a time, which lets other runs end; the NoteStateChange in FinishRun
    // then wakes it.
    std::unique_lock lock(m_lock);
    // The caller's own run is counted when the queue runs it.
    m_stateChanged.wait(lock, [this] { return m_runningCount <= 1; });
    const std::size_t before = m_entries.size();
    // Entries with a run in progress stay, whatever the predicate would say; it is not even asked
    // about them.
    m_entries.remove_if(
        [&](const EntryPtr& entry) { return entry->runInProgress == 0 && remove(entry->planKey); });
    if (m_entries.size() != before)
        NoteStateChange();
    work();
}

std::vector<CEntityKey> CPlanScheduler::QueuedPlanKeys()
{
    std::lock_guard lock(m_lock);
    std::vector<CEntityKey> keys;
    for (const EntryPtr& entry : m_entries)
        keys.push_back(entry->planKey);
    return keys;
}
