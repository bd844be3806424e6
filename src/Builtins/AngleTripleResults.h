#pragma once
#include <cstdint>

#include "Core/Exceptions.h"
#include "Core/RotationAngles.h"
#include "Core/ValueList.h"
#include "Macro/RuntimeContext.h"

// Three real arguments from first on as a triple, in the unit they are given.
inline SAngleTriple AngleTripleArguments(CMacroRuntimeContext& context, std::int64_t first)
{
    return {context.GetRealArgument(first), context.GetRealArgument(first + 1),
            context.GetRealArgument(first + 2)};
}

inline SAngleTriple ScaledTriple(const SAngleTriple& angles, double factor)
{
    return {angles.a * factor, angles.b * factor, angles.c * factor};
}

// The result list holds A, B and C, in that order.
inline void SetAngleTriple(MList* result, const SAngleTriple& angles)
{
    auto* list = dynamic_cast<RealList*>(result);
    if (!list)
        ThrowMacroRuntimeException(nullptr, 0);
    list->Clear();
    list->Add(angles.a);
    list->Add(angles.b);
    list->Add(angles.c);
}
