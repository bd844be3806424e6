#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Core/LiveWorkUnit.h"

// States of a queued plan, one bit each.
inline constexpr std::int32_t kPlanBlocked = 1;
inline constexpr std::int32_t kPlanReady = 2;
inline constexpr std::int32_t kPlanRunning = 4;
inline constexpr std::int32_t kPlanSuspended = 8;
inline constexpr std::int32_t kPlanCompleted = 16;
inline constexpr std::int32_t kPlanFailed = 32;
inline constexpr std::int32_t kPlanCancelled = 64;

// The entry of a plan in the plan queue, and the progress record of its run.
// The host thread changes the state and reads the percentages while the
// worker thread runs the plan's work units, so those words are atomic; the
// timing record belongs to the worker. Change the state through SetState, so
// that a worker waiting in a suspended plan wakes at once; a plain store is
// seen at the worker's next look, at most a second later.
struct CPlanQueueEntry
{
    // Answers the state it replaces.
    std::int32_t SetState(std::int32_t newState);
    // Waits while the plan is suspended; answers the state that ended the wait.
    std::int32_t WaitWhileSuspended();

    std::atomic<std::int32_t> state{kPlanReady};
    std::atomic<std::int32_t> percent{0};           // shown to the host
    std::atomic<std::int32_t> confirmedPercent{0};  // last published at a progress point
    std::atomic<std::uint64_t> memory{0};           // bytes the run's private heap took
    LiveWorkUnitTiming timing{kTimingLive};

private:
    // A suspended worker looks at the state again after this long even when
    // nobody wakes it.
    static constexpr std::chrono::milliseconds kSuspendedRecheck{1000};

    std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
};
