#pragma once
#include <cstdint>
#include <vector>

#include "Core/EntityKey.h"
#include "Core/HeapContainers.h"
#include "Core/ValueList.h"
#include "Geometry/Cxy.h"

class CEntityDatabase;
class TGridC;

// One point of the hull walk: its index and its polar angle about the centroid.
struct CIndexArg
{
    std::int32_t index = 0;
    double angle = 0;  // radians, [0, 2 pi)
};

using HullPointList = std::vector<Cxy<double>>;

// The convex hull in XY of a point list, built at once by sorting the points
// by angle about their centroid and removing every vertex that is not a
// strict left turn, lap after lap. Collinear and repeated points go; a list
// with no left turn at all (every point on one line) has no hull. Works on
// the calling thread's private heap; the points are not owned.
class CConvexHull : public TList<CIndexArg>
{
public:
    CConvexHull(const HullPointList& points, std::size_t count);

    // One plain entry per hull vertex, counter-clockwise from the smallest
    // angle kept, then the first again; empty without a hull.
    void ToGrid(TGridC& grid) const;

private:
    void ComputeCentroid();
    void RemoveConcaveVertices();

    const HullPointList* m_points;
    std::size_t m_count;
    Cxy<double> m_centroid{0, 0};
    bool m_leftTurn = false;
};

// Appends the interior points of the arc from start about centre to end, in
// its sense, from the end towards the start: as many as fit at chord height
// 0.005.
void AddArcInteriorPoints(HullPointList& points, const Cxy<double>& start,
                          const Cxy<double>& centre, const Cxy<double>& end, bool clockwise);
// The XY points of the boundaries, curves and frags among the members, in
// member order; arcs add their interior points and set arcs. Other members
// are ignored; a member that cannot be read raises 5718 or 5726.
void GatherHullPoints(CEntityDatabase& database, const EntityList& members, HullPointList& points,
                      bool& arcs);
// Logs "Bad input data." as an error line and raises it. NaN passes every
// comparison the weave and the hull make, so a point that is not finite is
// refused before either sees it.
[[noreturn]] void FailBadInputData(CEntityDatabase& database, const char* file = __builtin_FILE(),
                                   int line = __builtin_LINE());
// Fails as above when a point of the members, as gathered for the hull, is
// not finite.
void RefuseNonFinitePoints(CEntityDatabase& database, const EntityList& members,
                           const char* file = __builtin_FILE(), int line = __builtin_LINE());
// A new boundary named "Convex Hull" round the members' points; its first
// frag, or null when there is no hull; a point that is not finite fails
// with "Bad input data.". With arcs in the input the hull is
// written through arc fitting.
CEntityKey BuildConvexHullBoundary(CEntityDatabase& database, const EntityList& members);
