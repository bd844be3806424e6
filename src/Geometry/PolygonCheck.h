#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Geometry/Cxy.h"

class FGridC;
class FMsArray;

// Validity codes of a closed polygon.
inline constexpr int kPolygonValid = 0;
inline constexpr int kPolygonNotClosed = 1;
inline constexpr int kPolygonSelfIntersecting = 2;
inline constexpr int kPolygonRepeatedPoint = 3;

// Checks a closed planar polygon (a pass whose last entry repeats its first
// point; only x and y are used) before the pocket code uses it: its
// orientation (1 counterclockwise, -1 clockwise, 2 undetermined), or 0 for an
// invalid polygon, reported by a kernel warning line with the validity code.
// The grid's cursor moves.
int CheckPoly(const FMsArray& points, FGridC& grid);
// kPolygonValid, or what is wrong first. Fewer than two entries have no
// closing repeat: not closed.
int CheckPolyValidity(const FMsArray& points, FGridC& grid);
// At the lowest-left vertex.
int PolygonOrientation(const FMsArray& points, FGridC& grid);
int OrientationAtVertex(const FMsArray& points, FGridC& grid, std::uint64_t vertex);

// Whether segments AB and CD cross, in float arithmetic; touching at an end or
// in a T is not crossing, overlapping collinear segments are. crossing
// receives a point of the crossing (of an overlap: A, B or C, whichever lies
// in the other segment's range; unchanged when none does).
bool SegmentsCross2DF(const Cxy<float>& a, const Cxy<float>& b, const Cxy<float>& c,
                      const Cxy<float>& d, Cxy<float>& crossing);

// |a - b| < (|a| + |b|) 2^-23, in float arithmetic.
bool NearlyEqualF(float a, float b);
// Equal once rounded to float.
bool PointsEqualConverted(const Cxyz<double>& a, const Cxyz<double>& b);
bool Points2DEqualConverted(const Cxy<double>& a, const Cxy<double>& b);
// Rounded to float, nearer than 0.1 mm.
bool PointsNearF(const Cxyz<double>& a, const Cxyz<double>& b);

// The pseudo-angle of direction measured from the reference (cos, sin), in
// (-2, 2].
double RelativePseudoAngle(const Cxy<double>& direction, const Cxy<double>& reference);
// The direction of a pseudo-angle on the diamond |x| + |y| = 1, by its whole
// part (4 taken as 0); a whole part outside 0 to 4 gives (0, 0).
Cxy<double> DirectionFromPseudoAngle(double pseudoAngle);
