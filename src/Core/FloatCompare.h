#pragma once
#include <cmath>

// Equality of stored coordinates: +0 equals -0, and a NaN equals nothing.
// Written with the quiet comparisons so that a NaN never raises the invalid
// trap inside a guarded call.
inline bool EqualFloats(float a, float b)
{
    return !std::isunordered(a, b) && !std::islessgreater(a, b);
}
