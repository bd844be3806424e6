#pragma once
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

// The database of the running macro; a run without one cannot reach
// entities and is the run-time error without location.
inline CEntityDatabase& DatabaseOf(CMacroRuntimeContext& context)
{
    CEntityDatabase* database = context.Database();
    if (!database)
        ThrowMacroRuntimeException(nullptr, 0);
    return *database;
}
