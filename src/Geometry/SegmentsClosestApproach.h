#pragma once
#include "Core/Cxyz.h"

// Parameters along the lines of two segments (0 at the start, 1 at the end,
// not clamped) of their points of closest approach.
struct SClosestApproach
{
    double s;  // on the first segment
    double t;  // on the second
};

// A segment of zero length takes 0.5 and the other the projection of its
// point. Parallel lines (unit directions with a dot product of magnitude 1,
// or no determinant left) take on the first segment the middle of its
// overlap with the second's projection, or the projected end nearer to it.
// Pure; no failure.
SClosestApproach SegmentsClosestApproach(const Cxyz<double>& a0, const Cxyz<double>& a1,
                                         const Cxyz<double>& b0, const Cxyz<double>& b1);
