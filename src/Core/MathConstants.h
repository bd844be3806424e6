#pragma once
#include <cmath>

// The circle constants of the whole library, computed once at load from the
// arc cosine of -1 so that every rule naming them uses the same doubles.
// Inline variables of one header are initialised in this order.
inline const double Pi = std::acos(-1.0);
inline const double TwoPi = Pi * 2;
inline const double HalfPi = Pi * 0.5;
inline const double ThreeHalfPi = Pi * 3 * 0.5;
