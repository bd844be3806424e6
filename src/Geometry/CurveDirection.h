#pragma once
#include <cstdint>

class FGridC;
class FMsArray;

// Orientations of a closed curve in the XY plane.
inline constexpr int kCounterclockwise = 1;
inline constexpr int kClockwise = -1;
inline constexpr int kUndetermined = 2;

// The orientation of a closed curve of points and arcs (a centre code of
// kind 4 or 5 between an arc's start and end), found at its lowest-left
// vertex. A curve whose points all coincide, or that folds back so that no
// turn is found, gives kUndetermined and a kernel warning line. The grid's
// cursor moves; z is ignored.
int CurveDirection(const FMsArray& points, FGridC& grid);
int DirectionFromExtremeVertex(const FMsArray& points, FGridC& grid, std::uint64_t position);
