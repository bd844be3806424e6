#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "Core/ValueList.h"

struct CMacroSymbol;

// One entry of a run's value stack.
struct CMacroStackEntry
{
    MList* list = nullptr;
    // The stack took the list from its pools for this entry and takes it back
    // when the entry is popped; otherwise the list belongs to somebody else
    // (an argument, a result, a reference parameter, a global).
    bool owned = false;
    // The local variable whose storage this entry is; null for arguments,
    // parameter copies, results and temporaries.
    CMacroSymbol* symbol = nullptr;
};

// The idle lists of one list class, last in first out. Every list in a pool is
// empty; the pool deletes them when it goes.
template <class TList>
class CMacroListPool
{
public:
    // An idle list (a new one when none is idle) with the sorted flag asked for.
    TList* Take(bool sorted);
    void Return(std::unique_ptr<TList> list);
    std::size_t IdleCount() const { return m_idle.size(); }

private:
    std::deque<std::unique_ptr<TList>> m_idle;
};

// The value stack of one run: entries addressed by index (the array moves as
// it grows), the base of the current block, the entries that receive the
// running calls' results, and one list pool per list class, so that block
// exits and returns recycle lists instead of freeing them. One thread.
class CMacroValueStack
{
public:
    static constexpr std::size_t kInitialCapacity = 100;  // entries

    CMacroValueStack();
    CMacroValueStack(const CMacroValueStack&) = delete;
    CMacroValueStack& operator=(const CMacroValueStack&) = delete;
    ~CMacroValueStack();

    // A fresh empty list of a base type from its pool; null for a code without
    // a list class (outside 2 to 7).
    MList* Take(std::uint32_t code, bool sorted);
    // Pops the entries [first, last): owned lists are cleared and go back to
    // their pools, the others are left alone.
    void Recycle(std::int64_t first, std::int64_t last);
    // An owned list of the symbol's type for a local variable; the new entry's
    // index relative to the base. A symbol without a list type is the run-time
    // error without location.
    std::int64_t PushDeclared(CMacroSymbol* symbol);
    std::int64_t PushList(MList* list, bool owned);
    void Reserve();

    std::int64_t EntryCount() const { return static_cast<std::int64_t>(m_entries.size()); }
    CMacroStackEntry& Entry(std::int64_t index) { return m_entries[static_cast<std::size_t>(index)]; }
    std::size_t Capacity() const { return m_entries.capacity(); }
    std::int64_t Base() const { return m_base; }
    void SetBase(std::int64_t base) { m_base = base; }
    std::vector<std::int64_t>& ResultIndices() { return m_resultIndices; }

private:
    void ReturnToPool(MList* list);

    std::vector<CMacroStackEntry> m_entries;
    std::int64_t m_base = 0;
    std::vector<std::int64_t> m_resultIndices;
    CMacroListPool<IntList> m_intPool;
    CMacroListPool<RealList> m_realPool;
    CMacroListPool<PointList> m_pointPool;
    CMacroListPool<EntityList> m_entityPool;
    CMacroListPool<BoolList> m_boolPool;
    CMacroListPool<StringList> m_stringPool;
};
