#include "Platform/SpinLock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
// Spin tries after a lock last came free quickly; after a lock had to sleep
// the budget drops so that a contended lock stops burning the processor.
constexpr std::uint32_t kFullSpinBudget = 1000;
constexpr std::uint32_t kContendedSpinBudget = 30;

// First sleep round and the round from which the back-off stops growing:
// rounds up to 20 only yield, then 2, 4, ... 128 ms.
constexpr std::uint32_t kFirstSleepRound = 6;
constexpr std::uint32_t kLastYieldRound = 20;
constexpr std::uint32_t kLongestSleepRound = 27;

// Shared by every spin lock; they only tune the spinning, so relaxed access
// is enough and a lost update costs nothing but a less apt budget.
std::atomic<std::uint32_t> g_spinBudget{kFullSpinBudget};
std::atomic<std::uint32_t> g_lastSpin{kFullSpinBudget};

bool TryTake(SpinLockWord& word)
{
    return word.exchange(1, std::memory_order_acquire) == 0;
}

// A short pause of a few dependent multiplications, so that the spinning
// thread leaves the word's cache line alone for a moment.
void BusyDelay()
{
    volatile std::uint32_t value = 3;
    for (int i = 0; i < 4; ++i)
        value = value * 7;
}
}  // namespace

void AcquireSpinLock(SpinLockWord& word)
{
    if (TryTake(word))
        return;

    const std::uint32_t budget = g_spinBudget.load(std::memory_order_relaxed);
    const std::uint32_t halfLastSpin = g_lastSpin.load(std::memory_order_relaxed) / 2;
    for (std::uint32_t i = 0; i < budget; ++i) {
        if (i < halfLastSpin || word.load(std::memory_order_relaxed) != 0) {
            BusyDelay();
            continue;
        }
        if (TryTake(word)) {
            g_lastSpin.store(i, std::memory_order_relaxed);
            g_spinBudget.store(kFullSpinBudget, std::memory_order_relaxed);
            return;
        }
    }

    g_spinBudget.store(kContendedSpinBudget, std::memory_order_relaxed);
    for (std::uint32_t round = kFirstSleepRound;; ++round) {
        if (TryTake(word))
            return;
        const std::uint32_t b = std::min(round, kLongestSleepRound);
        if (b <= kLastYieldRound)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1u << (b - kLastYieldRound)));
    }
}

void ReleaseSpinLock(SpinLockWord& word)
{
    word.store(0, std::memory_order_release);
}
