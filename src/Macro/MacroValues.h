#pragma once
#include "Core/Exceptions.h"
#include "Core/ValueList.h"

// The one value of a list of class TList. A list of another class, or one that
// does not hold exactly one value, is the run-time error without location:
// that is the rule every single-valued operand and argument obeys.
template <class TList> auto SingleValue(const MList* list)
{
    const TList* typed = dynamic_cast<const TList*>(list);
    if (!typed || typed->Size() != 1)
        ThrowMacroRuntimeException(nullptr, 0);
    return typed->Elements().front();
}

// Replaces a list's content by one value; a list of another class than TList
// is the run-time error without location.
template <class TList, class T> void SetSingleValue(MList* list, const T& value)
{
    auto* typed = dynamic_cast<TList*>(list);
    if (!typed)
        ThrowMacroRuntimeException(nullptr, 0);
    typed->Clear();
    typed->Add(value);
}
