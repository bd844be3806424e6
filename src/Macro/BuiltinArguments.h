#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "Core/Exceptions.h"
#include "Macro/RuntimeContext.h"

class CEntityDatabase;

// Argument k of a built-in as the list class its declaration gives; a list
// of another class is the run-time error without location.
template <class TList> const TList& ListArgument(CMacroRuntimeContext& context, std::int64_t k)
{
    const auto* list = dynamic_cast<const TList*>(context.GetArgument(k));
    if (!list)
        ThrowMacroRuntimeException(nullptr, 0);
    return *list;
}

// The first count argument lists of a built-in at once, for a handler called
// per move of a post, where one GetArgument call each would cost more than
// its work: the calling frame holds them from the stack's base up. A frame
// with fewer is the run-time error without location, as GetArgument's is.
template <std::size_t TCount>
std::array<MList*, TCount> ArgumentLists(CMacroRuntimeContext& context)
{
    CMacroValueStack& stack = context.Stack();
    const std::int64_t base = stack.Base();
    if (base + static_cast<std::int64_t>(TCount) > stack.EntryCount())
        ThrowMacroRuntimeException(nullptr, 0);
    std::array<MList*, TCount> lists;
    for (std::size_t k = 0; k < TCount; ++k)
        lists[k] = stack.Entry(base + static_cast<std::int64_t>(k)).list;
    return lists;
}

// The database of the running macro; a run without one cannot reach
// entities and is the run-time error without location.
inline CEntityDatabase& DatabaseOf(CMacroRuntimeContext& context)
{
    CEntityDatabase* database = context.Database();
    if (!database)
        ThrowMacroRuntimeException(nullptr, 0);
    return *database;
}
