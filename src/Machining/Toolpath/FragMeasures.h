#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Machining/Toolpath/FragPosition.h"

class CFragIterator;

// The length of the walk from the iterator's current segment to its end, in
// XY only with the flag; arcs by their swept angle, arcs of no known form
// count nothing. Advances the iterator to the end of its walk.
double MeasureFragLength(CFragIterator& walk, bool planOnly);

// The position reached after walking distance from the current segment's
// start; distance comes back as 0, or as what is left when the walk ended
// first (the walk's end position is then answered). The tool axis, on entry
// the vector at the start, comes back interpolated there when the toolpath
// carries vectors.
FragPosition FindFragPositionAtDistance(CFragIterator& walk, double& distance, Cxyz<double>& axis);
// The two halves of that walk for the current segment: the length it takes
// off the distance (false for a segment it passes over: nothing loaded, a
// vertical arc of no length, an arc of no known form), and the point at a
// distance of at most that length along it, with its fraction f.
bool DistanceWalkLength(CFragIterator& walk, double& length);
Cxyz<double> PointAtSegmentDistance(CFragIterator& walk, double distance, double length, double& f);
// A usable segment of a walk as the nearest-position search reads it, and
// where the walk stood on it.
struct SNearSegment
{
    std::int32_t kind = 0;
    bool clockwise = false;  // of a helical arc, in walking order
    Cxyz<double> start, end, centre;
    std::uint64_t index = 0, wraps = 0;
};
// The usable segments of the rest of the walk, appended to out.
void CollectNearSegments(CFragIterator& walk, std::vector<SNearSegment>& out);
// The position nearest the point (in XY with the flag) over segments
// collected from a walk; unset when there are none. Equal distances keep the
// earlier one. The walk answers the position: repositioned on the nearest's
// segment, given the same start, direction and heights as the one collected
// from.
FragPosition FindNearestPositionOnSegments(CFragIterator& walk,
                                           const std::vector<SNearSegment>& segments,
                                           const Cxyz<double>& point, bool planOnly);
// The position of the walk farthest from the point in XY; unset for a walk
// without a usable segment. Equal distances keep the earlier one.
FragPosition FindFarthestPositionOnWalk2D(CFragIterator& walk, const Cxyz<double>& point);
// The positions of two walks (on a, on b) nearest each other in XY: every
// pair of their segments offers the closest approach of a line and an arc or
// of two arcs, and the projections and pairs of their ends (two crossing
// lines therefore meet only through their ends). Both unset when either walk
// has no usable segment; plain arcs of no known form offer nothing. Walks a
// to its end, and b once over for each segment of a.
std::pair<FragPosition, FragPosition> FindClosestPositionPair2D(CFragIterator& a, CFragIterator& b);
// The first position of the walk at the radius from the centre point (in XY
// with the flag); the walk's end position, with reachedEnd set, when there
// is none. On an arc the crossing farther along it counts, on a line the
// nearer one; a crossing this near a line's end is that end.
FragPosition FindPositionAtRadius(CFragIterator& walk, const Cxyz<double>& centre, double radius,
                                  bool planOnly, bool& reachedEnd);

// The direction (not normalised) of the current segment at a point on it;
// with stepOn a point at its end takes the next usable segment's direction.
// Zero for arcs other than the helical kinds and when nothing is loaded.
Cxyz<double> SegmentDirectionAtPoint(CFragIterator& walk, const Cxyz<double>& point, bool stepOn);
