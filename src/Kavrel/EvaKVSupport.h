#pragma once
#include <algorithm>
#include <cmath>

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

// The piece of parameter x among pieces 0..last: trunc(x) kept inside
// them. Parameters come from the file's floats too, so a NaN takes piece 0
// (its positions stay NaN) and no cast of it to an index is made.
inline double KVPieceIndex(double x, double last)
{
    return std::isnan(x) ? 0.0 : std::clamp(std::trunc(x), 0.0, last);
}
