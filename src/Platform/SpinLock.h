#pragma once
#include <atomic>
#include <cstdint>

// The program's spin lock: one 32-bit word, 0 when free. Taken for short
// stretches by the entity store, the paging file, the database and the plan
// queue. Not re-entrant: a thread that takes a word it holds spins for ever.
using SpinLockWord = std::atomic<std::uint32_t>;

void AcquireSpinLock(SpinLockWord& word);
void ReleaseSpinLock(SpinLockWord& word);

// Holds a spin lock for a scope, so that an exception releases it.
class CSpinLockGuard
{
public:
    explicit CSpinLockGuard(SpinLockWord& word) : m_word(word) { AcquireSpinLock(m_word); }
    ~CSpinLockGuard() { ReleaseSpinLock(m_word); }
    CSpinLockGuard(const CSpinLockGuard&) = delete;
    CSpinLockGuard& operator=(const CSpinLockGuard&) = delete;

private:
    SpinLockWord& m_word;
};
