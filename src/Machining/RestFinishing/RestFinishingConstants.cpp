#include "Machining/RestFinishing/RestFinishingConstants.h"

#include <cmath>

#include "Core/MathConstants.h"

namespace {
double g_cosineOfFiveDegrees = 0;

// One degree in radians, built on first use; the factor is the double
// nearest 1/360.
double OneDegree()
{
    static const double degree = TwoPi * 0.002777777777777778;
    return degree;
}
}  // namespace

void BuildRestFinishingConstants()
{
    g_cosineOfFiveDegrees = std::cos(OneDegree() * 5);
}

double CosineOfFiveDegrees()
{
    if (g_cosineOfFiveDegrees == 0)
        BuildRestFinishingConstants();
    return g_cosineOfFiveDegrees;
}
