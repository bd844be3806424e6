#include "Macro/ValueStack.h"

#include <new>

#include "Core/Exceptions.h"
#include "Macro/MacroSymbol.h"
#include "Macro/MacroType.h"

template <class TList>
TList* CMacroListPool<TList>::Take(bool sorted)
{
    if (m_idle.empty())
        return new TList(sorted);
    TList* list = m_idle.back().release();
    m_idle.pop_back();
    // Idle lists are empty, so this only sets the flag. Bool lists take it
    // too, so that every declared variable's list matches its type.
    list->SetSorted(sorted);
    return list;
}

template <class TList>
void CMacroListPool<TList>::Return(std::unique_ptr<TList> list)
{
    m_idle.push_back(std::move(list));
}

namespace {
// Popping entries runs while errors unwind, so it never throws: a list that
// finds no room in its pool is deleted instead.
template <class TList>
void PutBack(CMacroListPool<TList>& pool, std::unique_ptr<MList>& owner)
{
    auto* typed = dynamic_cast<TList*>(owner.get());
    if (!typed)
        return;
    owner.release();
    try {
        pool.Return(std::unique_ptr<TList>(typed));
    } catch (const std::bad_alloc&) {
    }
}
}  // namespace

template class CMacroListPool<IntList>;
template class CMacroListPool<RealList>;
template class CMacroListPool<PointList>;
template class CMacroListPool<EntityList>;
template class CMacroListPool<BoolList>;
template class CMacroListPool<StringList>;

CMacroValueStack::CMacroValueStack()
{
    Reserve();
}

CMacroValueStack::~CMacroValueStack()
{
    Recycle(0, EntryCount());
}

MList* CMacroValueStack::Take(std::uint32_t code, bool sorted)
{
    switch (code) {
    case MACRO_TYPE_BOOL: return m_boolPool.Take(sorted);
    case MACRO_TYPE_INT: return m_intPool.Take(sorted);
    case MACRO_TYPE_REAL: return m_realPool.Take(sorted);
    case MACRO_TYPE_ENTITY: return m_entityPool.Take(sorted);
    case MACRO_TYPE_STRING: return m_stringPool.Take(sorted);
    case MACRO_TYPE_POINT: return m_pointPool.Take(sorted);
    default: return nullptr;
    }
}

void CMacroValueStack::Recycle(std::int64_t first, std::int64_t last)
{
    for (std::int64_t i = first; i < last; ++i) {
        CMacroStackEntry& entry = Entry(i);
        if (entry.owned && entry.list) {
            entry.list->Clear();
            ReturnToPool(entry.list);
        }
    }
    m_entries.erase(m_entries.begin() + first, m_entries.begin() + last);
}

std::int64_t CMacroValueStack::PushDeclared(CMacroSymbol* symbol)
{
    MList* list = Take(symbol->type.code, symbol->type.Has(MACRO_FLAG_SORTED));
    if (!list)
        ThrowMacroRuntimeException(nullptr, 0);
    try {
        m_entries.push_back({list, true, symbol});
    } catch (...) {
        ReturnToPool(list);
        throw;
    }
    return EntryCount() - m_base - 1;
}

std::int64_t CMacroValueStack::PushList(MList* list, bool owned)
{
    m_entries.push_back({list, owned, nullptr});
    return EntryCount() - m_base - 1;
}

void CMacroValueStack::Reserve()
{
    if (m_entries.capacity() < kInitialCapacity)
        m_entries.reserve(kInitialCapacity);
}

// A list of another class than its kind says cannot have come from a pool;
// it is deleted rather than pooled.
void CMacroValueStack::ReturnToPool(MList* list)
{
    std::unique_ptr<MList> owner(list);
    switch (list->Kind()) {
    case MACRO_TYPE_BOOL: return PutBack(m_boolPool, owner);
    case MACRO_TYPE_INT: return PutBack(m_intPool, owner);
    case MACRO_TYPE_REAL: return PutBack(m_realPool, owner);
    case MACRO_TYPE_ENTITY: return PutBack(m_entityPool, owner);
    case MACRO_TYPE_STRING: return PutBack(m_stringPool, owner);
    case MACRO_TYPE_POINT: return PutBack(m_pointPool, owner);
    default: return;
    }
}
