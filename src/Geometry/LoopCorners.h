#pragma once
#include <cstddef>
#include <cstdint>

#include "Geometry/Cxy.h"

class CGridVal;
class FGridC;
class FMsArray;
class TGridC;

// Loop clean-up and span sampling over a pass held as a float point array and
// a grid of point codes. Pure functions on the caller's data; any thread.

// Removes, sharpest first, the corners of a closed loop (its first entry
// repeated last) whose removal keeps every cut-off vertex within d (mm) of
// the chord left in its place. Only outward corners of a counter-clockwise
// loop (inward ones of a clockwise loop) and flat peaks go; a loop of four
// vertices or fewer keeps them all. The grid keeps its pass kind.
void SmoothLoopCorners(const FMsArray& points, TGridC& grid, float d);

// The XY point at fraction t along span i (1 <= i < count): the arc whose
// centre is entry i, running from entry i - 1 to entry i + 1, or the line
// from entry i - 1 to entry i. A line of zero length answers its start.
Cxy<double> GridSpanPointAt(const FMsArray& points, const CGridVal* entries, std::size_t count,
                            std::uint64_t i, double t);
Cxy<double> GridSpanPointAt(const FMsArray& points, const FGridC& grid, std::uint64_t i, double t);
