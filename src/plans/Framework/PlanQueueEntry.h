#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "Core/LiveWorkUnit.h"
#include "Core/ThreadCpuTimer.h"
#include "Core/ValueList.h"
#include "Core/EntityKey.h"
#include "Platform/CString.h"

// States of a queued plan, one bit each.
inline constexpr std::int32_t kPlanBlocked = 1;
inline constexpr std::int32_t kPlanReady = 2;
inline constexpr std::int32_t kPlanRunning = 4;
inline constexpr std::int32_t kPlanSuspended = 8;
inline constexpr std::int32_t kPlanCompleted = 16;
inline constexpr std::int32_t kPlanFailed = 32;
inline constexpr std::int32_t kPlanCancelled = 64;
inline constexpr std::int32_t kPlanBlockedToFail = 128;    // still waits; a plan it reads failed
inline constexpr std::int32_t kPlanBlockedToCancel = 256;  // still waits; one was cancelled
inline constexpr std::int32_t kPlanUnfinishedStates = 0x18F;
inline constexpr std::int32_t kPlanFinishedStates = 0x70;

// The entry of a plan in the plan queue, and the progress record of its run.
// The host thread changes the state and reads the percentages while the
// worker thread runs the plan's work units, so those words are atomic; the
// CPU timer has a lock of its own, as the host pauses the timer of a plan
// that a worker runs. Change the state through SetState, so that a worker
// waiting in a suspended plan wakes at once; a plain store is seen at the
// worker's next look, at most a second later. The other fields belong to the
// queue and are changed under its lock.
struct CPlanQueueEntry final : IProgressRecord
{
    CPlanQueueEntry() = default;
    CPlanQueueEntry(CEntityKey key, std::int32_t initialState, std::int32_t blockerCount,
                    bool timed);

    // Exchanges the state and answers the old one. Running starts the CPU
    // timer (on the calling thread when it has none yet); suspended and the
    // finished states stop it; cancelled first marks a run that has begun.
    std::int32_t SetState(std::int32_t newState);
    // The exchange alone, leaving the timer and the mark as they are.
    std::int32_t ExchangeState(std::int32_t newState);
    // Waits while the plan is suspended; answers the state that ended the wait.
    std::int32_t WaitWhileSuspended();

    void StartCpuTimer();
    void StopCpuTimer();  // no effect when stopped
    // 100-nanosecond units, including a running interval.
    std::uint64_t CpuTime() const;
    // Whether a thread's run has been timed, that is, the run has begun.
    bool CpuTimerHasThread() const;
    // Sets the run-in-progress mark when the run has begun.
    void MarkRunInProgressIfStarted();

    void ShowPercent(std::int32_t value) override { percent = value; }
    void PublishPercent(std::int32_t value) override
    {
        percent = value;
        confirmedPercent = value;
    }
    bool WaitWhileSuspendedAndGoOn() override { return WaitWhileSuspended() == kPlanRunning; }

    std::atomic<std::int32_t> state{kPlanReady};
    CEntityKey planKey = kNoEntity;
    std::atomic<std::int32_t> percent{0};           // shown to the host
    std::atomic<std::int32_t> confirmedPercent{0};  // last published at a progress point
    std::atomic<std::int32_t> blockers{0};          // unfinished plans it still waits for
    std::atomic<std::uint64_t> memory{0};           // bytes the run's private heap took
    bool timingSwitch = false;                      // a performance row is written
    LiveWorkUnitTiming timing{kTimingLive};
    std::atomic<std::int32_t> runInProgress{0};  // kept in the queue while set

    // Taken when the plan is submitted: what it waits for and its kind.
    EntityList inputKeys{true};
    std::int32_t planType = 0;
    // The plan's SuppressFail, read once when a failure first asks for it.
    std::optional<bool> suppressFail;
    // What the run failed with, as logged; written by the worker under the
    // queue's lock before the line is logged, read under that lock.
    CString failureText;
    // The parameter whose record the run failed to read, when the failure
    // knows it, else 0; written and read as failureText is.
    std::int32_t failedRead = 0;

private:
    // A suspended worker looks at the state again after this long even when
    // nobody wakes it.
    static constexpr std::chrono::milliseconds kSuspendedRecheck{1000};

    std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    mutable std::mutex m_timerMutex;
    ThreadCpuTimer m_cpuTimer;
    bool m_timerRunning = false;
};
