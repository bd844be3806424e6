#include "Macro/ValueStack.h"

#include "Core/Exceptions.h"
#include "Macro/MacroSymbol.h"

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

void CMacroValueStack::RecycleRange(std::int64_t first, std::int64_t last)
{
    for (std::int64_t i = first; i < last; ++i) {
        CMacroStackEntry& entry = Entry(i);
        if (entry.owned && entry.list)
            Return(entry.list, entry.pool);
    }
    m_entries.erase(m_entries.begin() + first, m_entries.begin() + last);
}

std::int64_t CMacroValueStack::PushDeclared(CMacroSymbol* symbol)
{
    MList* list = Take(symbol->type.code, symbol->type.Has(MACRO_FLAG_SORTED));
    if (!list)
        ThrowMacroRuntimeException(nullptr, 0);
    try {
        m_entries.push_back(
            {list, true, false, static_cast<std::uint8_t>(symbol->type.code), symbol});
    } catch (...) {
        Return(list, symbol->type.code);
        throw;
    }
    return EntryCount() - m_base - 1;
}

void CMacroValueStack::Reserve()
{
    if (m_entries.capacity() < kInitialCapacity)
        m_entries.reserve(kInitialCapacity);
}
