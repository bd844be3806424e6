#pragma once
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Evaluator/evaBase.h"

// The evaluated entity as the native class T; another class raises 5715
// from the evaluator's source line.
template <class T> const T& KVEntityOf(const EvaBase& evaluator, const char* source, int line)
{
    const auto* entity = dynamic_cast<const T*>(evaluator.GetEntity());
    if (!entity)
        ThrowSourceLocationException(source, line, kMsgEntityWrongTypeInEvaluator);
    return *entity;
}
