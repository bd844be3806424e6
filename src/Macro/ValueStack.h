#pragma once
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "Core/ValueList.h"
#include "Macro/MacroType.h"

struct CMacroSymbol;

// The class of the lists of a type code; null for a code without one.
inline const std::type_info* ListClassOfCode(std::uint32_t code) noexcept
{
    switch (code) {
    case MACRO_TYPE_BOOL:
        return &typeid(BoolList);
    case MACRO_TYPE_INT:
        return &typeid(IntList);
    case MACRO_TYPE_REAL:
        return &typeid(RealList);
    case MACRO_TYPE_ENTITY:
        return &typeid(EntityList);
    case MACRO_TYPE_STRING:
        return &typeid(StringList);
    case MACRO_TYPE_POINT:
        return &typeid(PointList);
    default:
        return nullptr;
    }
}

// One entry of a run's value stack. Its size is a power of two, so that the
// entry count every mark reads is a shift, not a division.
struct alignas(32) CMacroStackEntry
{
    MList* list = nullptr;
    // The stack took the list from its pools for this entry and takes it back
    // when the entry is popped; otherwise the list belongs to somebody else
    // (an argument, a result, a reference parameter, a global).
    bool owned = false;
    // The list is a literal's own value, pushed without a copy: nothing may
    // write into it, so a call that binds it to a reference it may change
    // gets a copy.
    bool constant = false;
    // For an owned list, the type code of the pool it came from and goes
    // back to; 0 where the list's own class must tell.
    std::uint8_t pool = 0;
    // The local variable whose storage this entry is; null for arguments,
    // parameter copies, results and temporaries.
    CMacroSymbol* symbol = nullptr;
};

// The idle lists of one list class, last in first out. Every list in a pool is
// empty; the pool deletes them when it goes.
template <class TList> class CMacroListPool
{
public:
    CMacroListPool() = default;
    CMacroListPool(const CMacroListPool&) = delete;
    CMacroListPool& operator=(const CMacroListPool&) = delete;
    ~CMacroListPool()
    {
        for (TList* list : m_idle)
            delete list;
    }

    // An idle list (a new one when none is idle) with the sorted flag asked for.
    TList* Take(bool sorted)
    {
        if (m_idle.empty())
            return new TList(sorted);
        TList* list = m_idle.back();
        m_idle.pop_back();
        // Idle lists are empty, so this only sets the flag. Bool lists take
        // it too, so that every declared variable's list matches its type.
        if (list->IsSorted() != sorted)
            list->SetSorted(sorted);
        return list;
    }
    // Takes the list over; when no room can be had for it, it is deleted.
    // Never throws, since popping entries runs while errors unwind.
    void Return(TList* list) noexcept
    {
        try {
            m_idle.push_back(list);
        } catch (...) {
            delete list;
        }
    }
    std::size_t IdleCount() const { return m_idle.size(); }

private:
    // A plain array: a queue in blocks would free and allocate a block each
    // time a loop's take and return swing across a block's edge.
    std::vector<TList*> m_idle;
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
    MList* Take(std::uint32_t code, bool sorted)
    {
        switch (code) {
        case MACRO_TYPE_BOOL:
            return m_boolPool.Take(sorted);
        case MACRO_TYPE_INT:
            return m_intPool.Take(sorted);
        case MACRO_TYPE_REAL:
            return m_realPool.Take(sorted);
        case MACRO_TYPE_ENTITY:
            return m_entityPool.Take(sorted);
        case MACRO_TYPE_STRING:
            return m_stringPool.Take(sorted);
        case MACRO_TYPE_POINT:
            return m_pointPool.Take(sorted);
        default:
            return nullptr;
        }
    }
    // A fresh empty unsorted list of a base type from its pool, pushed as an
    // owned entry that knows its pool; null, with nothing pushed, for a code
    // without a list class.
    MList* PushTaken(std::uint32_t code)
    {
        MList* list = Take(code, false);
        if (!list)
            return nullptr;
        try {
            m_entries.push_back({list, true, false, static_cast<std::uint8_t>(code), nullptr});
        } catch (...) {
            Return(list, code);
            throw;
        }
        return list;
    }
    // Hands the list of the entry at index, a temporary of the pool of code
    // and unsorted, over to a new owned entry on top, as a fresh copy of it
    // would be; the old entry keeps pointing at it but no longer owns it.
    // False, with nothing pushed, for any other entry.
    bool PushHandedOver(std::int64_t index, std::uint32_t code)
    {
        const CMacroStackEntry source = Entry(index);
        if (!source.owned || source.constant || source.symbol || !source.list ||
            source.pool != code || IsSortedList(source.list, ListClassOfCode(source.pool)))
            return false;
        m_entries.push_back({source.list, true, false, source.pool, nullptr});
        Entry(index).owned = false;
        return true;
    }
    // Pops the entries [first, last): owned lists are cleared and go back to
    // their pools, the others are left alone.
    void Recycle(std::int64_t first, std::int64_t last)
    {
        if (last == EntryCount()) {
            // Popping the top, as every mark does: nothing moves.
            for (std::int64_t i = first; i < last; ++i) {
                const CMacroStackEntry& entry = m_entries[static_cast<std::size_t>(i)];
                if (entry.owned && entry.list)
                    Return(entry.list, entry.pool);
            }
            m_entries.resize(static_cast<std::size_t>(first));
            return;
        }
        RecycleRange(first, last);
    }
    // An owned list of the symbol's type for a local variable; the new entry's
    // index relative to the base. A symbol without a list type is the run-time
    // error without location.
    std::int64_t PushDeclared(CMacroSymbol* symbol);
    std::int64_t PushList(MList* list, bool owned)
    {
        m_entries.push_back({list, owned, false, 0, nullptr});
        return EntryCount() - m_base - 1;
    }
    // A literal's value list, pushed without a copy and marked constant.
    void PushConstant(MList* list) { m_entries.push_back({list, false, true, 0, nullptr}); }
    void Reserve();
    // Whether two entries' lists may trade places instead of one being
    // copied into the other: both temporaries (taken from the pools for the
    // entries, no variable's storage, no literal), unsorted and of one class.
    // Assigning the first's list to the second's then popping the first
    // leaves what the exchange leaves.
    static bool Exchangeable(const CMacroStackEntry& a, const CMacroStackEntry& b) noexcept
    {
        return !a.symbol && !b.symbol && Tradable(a, b);
    }
    // The same for a variable's own entry and a temporary, where nothing but
    // the entry holds the variable's list: a local or value parameter of a
    // function that is returning it, or a local being given its initial value.
    static bool Movable(const CMacroStackEntry& variable,
                        const CMacroStackEntry& temporary) noexcept
    {
        return !temporary.symbol && Tradable(variable, temporary);
    }

    std::int64_t EntryCount() const { return static_cast<std::int64_t>(m_entries.size()); }
    CMacroStackEntry& Entry(std::int64_t index)
    {
        return m_entries[static_cast<std::size_t>(index)];
    }
    std::size_t Capacity() const { return m_entries.capacity(); }
    std::int64_t Base() const { return m_base; }
    void SetBase(std::int64_t base) { m_base = base; }
    std::vector<std::int64_t>& ResultIndices() { return m_resultIndices; }

private:
    // Clears the list and files it in the pool of the code, or by its class
    // for code 0.
    void Return(MList* list, std::uint32_t code) noexcept
    {
        switch (code) {
        case MACRO_TYPE_BOOL:
            return Return(m_boolPool, list);
        case MACRO_TYPE_INT:
            return Return(m_intPool, list);
        case MACRO_TYPE_REAL:
            return Return(m_realPool, list);
        case MACRO_TYPE_ENTITY:
            return Return(m_entityPool, list);
        case MACRO_TYPE_STRING:
            return Return(m_stringPool, list);
        case MACRO_TYPE_POINT:
            return Return(m_pointPool, list);
        default:
            return ReturnToPool(list);
        }
    }
    // Clears the list and files it in the pool of its class; a list of no
    // pooled class (it cannot have come from a pool) is deleted.
    void ReturnToPool(MList* list) noexcept
    {
        // Within the library each list class has one type_info object: the
        // addresses answer without comparing names.
        const std::type_info* address = &typeid(*list);
        if (address == &typeid(IntList))
            Return(m_intPool, list);
        else if (address == &typeid(RealList))
            Return(m_realPool, list);
        else if (address == &typeid(StringList))
            Return(m_stringPool, list);
        else if (address == &typeid(PointList))
            Return(m_pointPool, list);
        else if (address == &typeid(BoolList))
            Return(m_boolPool, list);
        else if (address == &typeid(EntityList))
            Return(m_entityPool, list);
        else
            ReturnByName(list);
    }
    void ReturnByName(MList* list) noexcept
    {
        const std::type_info& type = typeid(*list);
        if (type == typeid(IntList))
            Return(m_intPool, list);
        else if (type == typeid(RealList))
            Return(m_realPool, list);
        else if (type == typeid(BoolList))
            Return(m_boolPool, list);
        else if (type == typeid(PointList))
            Return(m_pointPool, list);
        else if (type == typeid(StringList))
            Return(m_stringPool, list);
        else if (type == typeid(EntityList))
            Return(m_entityPool, list);
        else
            delete list;
    }
    template <class TList> static void Return(CMacroListPool<TList>& pool, MList* list) noexcept
    {
        auto* typed = static_cast<TList*>(list);
        typed->TList::Clear();
        pool.Return(typed);
    }
    void RecycleRange(std::int64_t first, std::int64_t last);
    // Two owned lists, neither a literal's, distinct, unsorted and of one class.
    static bool Tradable(const CMacroStackEntry& a, const CMacroStackEntry& b) noexcept
    {
        if (!a.owned || !b.owned || a.constant || b.constant || !a.list || !b.list ||
            a.list == b.list)
            return false;
        // Lists of one pool are of one class.
        const bool onePool = a.pool != 0 && a.pool == b.pool;
        const std::type_info* type = onePool ? ListClassOfCode(a.pool) : &typeid(*a.list);
        if (!onePool && type != &typeid(*b.list))
            return false;
        return !IsSortedList(a.list, type) && !IsSortedList(b.list, type);
    }
    // Whether a list of one of the pooled classes is sorted; true, so that
    // nothing trades places with it, for a list of another class.
    static bool IsSortedList(const MList* list, const std::type_info* type) noexcept
    {
        if (type == &typeid(StringList))
            return static_cast<const StringList*>(list)->IsSorted();
        if (type == &typeid(PointList))
            return static_cast<const PointList*>(list)->IsSorted();
        if (type == &typeid(RealList))
            return static_cast<const RealList*>(list)->IsSorted();
        if (type == &typeid(IntList))
            return static_cast<const IntList*>(list)->IsSorted();
        if (type == &typeid(EntityList))
            return static_cast<const EntityList*>(list)->IsSorted();
        if (type == &typeid(BoolList))
            return static_cast<const BoolList*>(list)->IsSorted();
        return true;
    }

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
