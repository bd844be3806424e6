/*
 * Decides how near two frags come to each other, using squared distances. FragsWithinDistance
 * tries cheap tests first, the boxes and then the closest pairs found from the ends of a, and only
 * then builds a set over both frags. The search through the set walks frag a, asks for the nearest
 * hit on frag b for each segment, and works out the distance again from the points of both frags.
 */
#include "Machining/Toolpath/FragDistances.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Core/ValueList.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/GridC.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/FragSetMeasures.h"
#include "Machining/Toolpath/ToolpathFrag.h"

namespace {
// Frags whose squared distance is at most this touch (mm²): the rounding
// of their float points, not a gap.
constexpr double kTouchSquared = 1e-12;

// For (0, 0, 0) and (3, 4, 12) this is 25 with planOnly and 169 without.
double PlanOrSpaceSquared(const Cxyz<double>& p, const Cxyz<double>& q, bool planOnly)
{
    const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return dx * dx + dy * dy + (planOnly ? 0 : dz * dz);
}

// The position counts grid entries, not points: the entry there names the point. Nothing is
// checked here, so callers must keep the position below the grid's count.
Cxyz<double> GridPoint(CFragIterator& walk, std::uint64_t position)
{
    const Cxyz<float> p =
        walk.GetPoints().Point(GetGridPoint(walk.GetGrid(), position).PointIndex());
    return {p.x, p.y, p.z};
}

// The point of b's segment that ends at grid position w nearest to q.
bool NearestOnHitSegment(CFragIterator& b, std::uint64_t w, const Cxyz<double>& q,
                         Cxyz<double>& out)
{
    // A segment is named by the grid position of its end vertex, so position 0 ends none.
    FGridC& grid = b.GetGrid();
    if (w == 0 || w >= grid.count)
        return false;
    const CGridVal before = GetGridPoint(grid, w - 1);
    // An arc takes three entries, start at w - 2, centre at w - 1 and end at w, so w must be at
    // least 2 or the start index would run below zero.
    if (before.IsArcCentre() && w < 2)
        return false;
    const Cxyz<double> end = GridPoint(b, w);
    if (before.IsPlanarArcCentre()) {
        const Cxyz<double> centre = GridPoint(b, w - 1);
        const Cxyz<double> start = GridPoint(b, w - 2);
        const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
        const ArcSpan2D arc{centre.x, centre.y, radius, start.x,
                            start.y,  end.x,    end.y,  before.Kind() == 4};
        // Clamping moves a nearest point beyond the arc's sweep back to the nearer parameter
        // limit, so the result stays on the segment.
        const double t = std::clamp(arc.ParameterOfPoint({q.x, q.y}), 0.0, 1.0);
        const Cxy<double> p = arc.PointAtParameter(t);
        out = {p.x, p.y, start.z};
        return true;
    }
    // A vertical arc is met through its chord: the entry before its end is
    // its centre, not its start.
    const Cxyz<double> start = GridPoint(b, before.IsArcCentre() ? w - 2 : w - 1);
    const Cxyz<double> d = end - start;
    const double dd = Dot(d, d);
    // Projects q onto the line and clamps to its ends: from x = 0 to 10 with q at x = 3 the result
    // is 30 / 100 = 0.3. On a segment of no length d is zero, so any parameter gives the start and
    // the division by zero is avoided.
    const double t = dd > 0 ? std::clamp(Dot(q - start, d) / dd, 0.0, 1.0) : 0.5;
    out = start + d * t;
    return true;
}
}  // namespace

double MinFragDistanceSquared(IFragSetMeasures& set, CFragIterator& a, CFragIterator& b,
                              std::size_t bIndex, std::size_t fragCount, bool planOnly, double s)
{
    // For s = 4 the search radius is 2.2 and best starts at 4.84. A search without a hit therefore
    // returns a value above any positive s, which a caller can tell from a real approach.
    const double rho = 1.1 * std::sqrt(s);
    double best = rho * rho;
    do {
        if (!a.loaded)
            continue;
        const Cxyz<double>& start = a.start;
        const Cxyz<double>& end = a.end;
        const bool asArc = IsHelicalKind(a.kind) && a.radius > 0;
        const ArcSpan2D arc{a.centre.x, a.centre.y, a.radius, start.x,
                            start.y,    end.x,      end.y,    asArc && a.IsHelixSegment()};
        const SNearestOnFrag hit =
            asArc ? set.NearestOfFragToArc(arc, rho, bIndex, fragCount)
                  : set.NearestOfFragToLine(start, end, rho, planOnly, bIndex, fragCount);
        const double u = hit.parameter;
        // Skips segments without a usable hit. The negated range test also refuses a parameter
        // that is not a number, and the count is checked here because it divides the tag below.
        if (hit.distance >= rho || !(u >= 0 && u <= 1) || hit.tag < 0 || fragCount == 0)
            continue;
        Cxyz<double> qa;
        if (asArc) {
            const Cxy<double> p = arc.PointAtParameter(u);
            qa = {p.x, p.y, start.z == end.z ? start.z : start.z + u * (end.z - start.z)};
        } else {
            qa = start == end ? start : start + (end - start) * u;
        }
        Cxyz<double> qb;
        // The whole part of the division is the grid position of the hit segment's end: with 2
        // frags, tag 13 gives position 6.
        const auto w = static_cast<std::uint64_t>(hit.tag) / fragCount;
        if (!NearestOnHitSegment(b, w, qa, qb))
            continue;
        // Measured from the two points rather than taken from the hit: the arc query works in
        // plan, so a height difference enters only here.
        best = std::min(best, PlanOrSpaceSquared(qa, qb, planOnly));
        // One distance below s settles the question, so the result is then not necessarily the
        // smallest one.
        if (best < s)
            break;
    } while (a.Next());
    return best;
}

double MinDistanceBetweenFrags(IFragSetMeasures& set, const CFragQueries& a, const CFragQueries& b,
                               double s, bool planOnly)
{
    // The set must already hold b, which is looked up by its key. Both iterators are new, so a is
    // searched from its first segment.
    const std::size_t count = set.FragCount();
    const std::size_t bIndex = set.FragIndex(b.GetFrag().GetKey());
    CFragIterator walkA(a, false);
    CFragIterator walkB(b, false);
    return MinFragDistanceSquared(set, walkA, walkB, bIndex, count, planOnly, s);
}

bool FragsWithinDistance(CEntityDatabase& database, const CFragQueries& a, const CFragQueries& b,
                         double s, bool planOnly, bool endsOnly)
{
    // A limit of 0 still holds frags that touch.
    const double limit = std::max(s, kTouchSquared);
    // An empty box's bounds mean nothing: a frag whose box was never grown
    // is measured point by point.
    const FloatBox& boxA = a.GetFrag().box;
    const FloatBox& boxB = b.GetFrag().box;
    // The plan distance of the boxes can never exceed the distance in space, so this rejection
    // holds with and without planOnly.
    if (boxA.count > 0 && boxB.count > 0 && boxA.DistanceSquared2D(boxB) > limit)
        return false;
    const Cxyz<double> start = a.GetFragStartPoint(), end = a.GetFragEndPosition().point;
    const auto nearFrom = [&](const Cxyz<double>& from) {
        const auto [p, q] = CFragQueries::ClosestPointPairOfFrags(a, b, from, planOnly);
        return PlanOrSpaceSquared(p, q, planOnly) <= limit;
    };
    // A closed frag ends where it starts: the pair from its end is the one
    // already found too far.
    if (nearFrom(start) || (!(end == start) && nearFrom(end)))
        return true;
    // A pair found near proves the frags are near, but finding none proves nothing about their
    // middles; with endsOnly the answer stops here regardless.
    if (endsOnly)
        return false;
    EntityList keys(true);
    keys.Add(a.GetFrag().GetKey());
    keys.Add(b.GetFrag().GetKey());
    const std::unique_ptr<IFragSetMeasures> set = MakeFragSetOverFrags(database, keys);
    // The limit is at least 1e-12, so a search without a hit gives 1.21 times the limit and the
    // comparison fails as it must.
    return MinDistanceBetweenFrags(*set, a, b, limit, planOnly) <= limit;
}
