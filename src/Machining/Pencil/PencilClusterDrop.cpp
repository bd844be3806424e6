#include "Machining/Pencil/PencilClusterDrop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/Tools/CutterCornerHeight.h"
#include "Machining/Tools/Cutter.h"

namespace {
// Rounding of an element's own contact height against its top and the
// profile's floor: an element is passed over only when it stands lower by
// more than this, in mm and in parts of the heights. Ten times the drop
// kernels' own, so that every element they would make a contact of, a tie
// included, is handed to them.
constexpr double kTopSlack = 1e-9;
constexpr double kTopSlackPerMm = 1e-12;
// Rounding of a parameter along an edge against the kernel's own, in parts
// of the edge and of the parameter's square.
constexpr double kEdgeParameterSlack = 1e-9;
// Rounding of the distances to an element's box, in mm.
constexpr double kReachSlack = 1e-6;
// Rounding of a squared distance, in parts of it.
constexpr double kDistanceSlack = 1e-9;
// A region gathers its own list once the enclosing one is this many times
// larger across, and at least this part of the cutter's reach.
constexpr double kShrink = 2.5;
constexpr double kLeastRegion = 0.05;

// A squared distance less its rounding: near the corner's rim the profile's
// height grows without bound against it.
double NearerSquared(double d2)
{
    return std::max(d2 - kDistanceSlack * (1 + d2), 0.0);
}

// Whether an element of that top, at the squared plan distance from the
// nearest point of the place asked about, may lift a tip standing at z, or
// hold it there: every contact it makes lies at least that far from the
// axis, and the profile only rises outwards.
double RiseOver(double top, double z)
{
    return top + kTopSlack + kTopSlackPerMm * (std::fabs(top) + std::fabs(z)) - z;
}

bool MayLift(const CCutter& cutter, double top, double d2, double reach2, double z)
{
    if (d2 > reach2)
        return false;
    const double near2 = NearerSquared(d2);
    const double rise = RiseOver(top, z);
    // The profile's floor, which takes no root, turns most away first.
    return rise > ProfileHeightFloorAtRadiusSquared(cutter, near2) &&
           rise > ProfileHeightAtRadiusSquared(cutter, near2);
}

// MayLift by the profile's floor alone: a looser test, for where what is
// left after it is few.
bool FloorMayLift(const CCutter& cutter, double top, double d2, double reach2, double z)
{
    return d2 <= reach2 &&
           RiseOver(top, z) > ProfileHeightFloorAtRadiusSquared(cutter, NearerSquared(d2));
}

// Whether an element of that ceiling may still lift a tip standing at z:
// room for the rounding on the tip's side, of MayLift's and PlaneMayLift's
// tests both, and once more for the ceiling's own.
bool UnderCeiling(double ceiling, double z)
{
    return ceiling + 2 * (kTopSlack + kTopSlackPerMm) * (1 + std::fabs(z)) > z;
}

constexpr double kNoCeiling = -std::numeric_limits<double>::infinity();

// The highest an element of that top, at the squared plan distance from the
// nearest point of the place asked about, may hold the tip there, with the
// room MayLift leaves for rounding on the element's side; infinitely low
// beyond the reach, or where not even the profile's floor lets it stand
// above the bound.
double LiftCeiling(const CCutter& cutter, double top, double d2, double reach2, double bound)
{
    if (d2 > reach2)
        return kNoCeiling;
    const double near2 = NearerSquared(d2);
    const double high = top + kTopSlack + kTopSlackPerMm * std::fabs(top);
    // The profile's floor, which takes no root, turns most away first.
    if (!UnderCeiling(high - ProfileHeightFloorAtRadiusSquared(cutter, near2), bound))
        return kNoCeiling;
    return high - ProfileHeightAtRadiusSquared(cutter, near2);
}

// Whether the point where a ball coming down on the axis (x, y) first meets
// the edge's line lies clearly off the edge: the edge kernel makes its one
// contact there or none. From the axis's foot on the line in plan, at t0 in
// parts of the run up the edge and m away squared, the point lies
// sqrt(nu) further up, nu = (r^2 - m) dz^2 / ((dz^2 + g) g), or at the foot
// where the line passes beyond the reach; the room is that of the
// parameter's rounding against the kernel's.
bool BallContactOffEdge(const Cxyz<float>& lower, const double (&run)[2], double inverseRun2,
                        double spread, double x, double y, double r)
{
    if (!(inverseRun2 > 0))
        return false;
    const double bx = lower.x - x, by = lower.y - y;
    const double t0 = -(bx * run[0] + by * run[1]) * inverseRun2;
    const double lx = bx + t0 * run[0], ly = by + t0 * run[1];
    const double nu = (r * r - (lx * lx + ly * ly)) * spread;
    const double slack = kEdgeParameterSlack * (1 + t0 * t0);
    if (t0 > 1 + slack)
        return true;
    if (t0 < 0)
        return nu < t0 * t0 - slack;
    return nu > (1 - t0) * (1 - t0) + slack;
}

// The squared distance in space from the point to the segment from a along
// the given vector, whose squared length has the given inverse; or to its
// part between the parameters low and high.
double PointSegmentSquared3(double x, double y, double z, const Cxyz<float>& a,
                            const double (&along)[3], double inverseLength2, double low = 0,
                            double high = 1)
{
    const double wx = x - a.x, wy = y - a.y, wz = z - a.z;
    const double t =
        std::clamp((wx * along[0] + wy * along[1] + wz * along[2]) * inverseLength2, low, high);
    const double dx = wx - t * along[0], dy = wy - t * along[1], dz = wz - t * along[2];
    return dx * dx + dy * dy + dz * dz;
}

// The same in plan, the inverse that of the plan vector's squared length
// (0 for a vertical segment).
double PointSegmentPlanSquared(double x, double y, const Cxyz<float>& a, const double (&along)[3],
                               double inverseRun2, double low, double high)
{
    const double wx = x - a.x, wy = y - a.y;
    const double t = std::clamp((wx * along[0] + wy * along[1]) * inverseRun2, low, high);
    const double dx = wx - t * along[0], dy = wy - t * along[1];
    return dx * dx + dy * dy;
}

// Where a facet's plane holds a cutter of one analytic row: its contact
// stands off the axis by a fixed offset against the plane's slope, as far
// below the plane as a fixed lift, so the tip is an affine function of the
// axis, which no contact the facet makes exceeds (the kernel makes one only
// where that point lies inside the facet). Written as a height at a point
// and a slope, so that near the facet no large terms cancel. False where the
// kernel turns the plane away: vertical, or not a number.
bool FacetPlaneTip(const CCutter& c, const Cxyz<float> (&corner)[3], double (&at)[2], double& z,
                   double (&slope)[2])
{
    const Cxyz<double> a{corner[0].x, corner[0].y, corner[0].z};
    const Cxyz<double> b{corner[1].x, corner[1].y, corner[1].z};
    const Cxyz<double> d{corner[2].x, corner[2].y, corner[2].z};
    const Cxyz<double> u = b - a, v = d - a;
    Cxyz<double> N{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    if (!(N.z != 0) || !std::isfinite(N.x + N.y + N.z))
        return false;
    if (N.z < 0)
        N = N * -1.0;
    double ox = 0, oy = 0, lift = 0;
    if (!(N.x == 0 && N.y == 0)) {
        const double horizontal = std::sqrt(N.x * N.x + N.y * N.y);
        const double length = std::sqrt(N.x * N.x + N.y * N.y + N.z * N.z);
        if (c.kind == kCutterFlat) {
            ox = -c.profile[0].radius * N.x / horizontal;
            oy = -c.profile[0].radius * N.y / horizontal;
            lift = c.profile[0].height;
        } else {
            const double scale =
                c.cornerRadius / length + (c.flatRadius == 0 ? 0 : c.flatRadius / horizontal);
            ox = -N.x * scale;
            oy = -N.y * scale;
            lift = c.cornerRadius * (1 - N.z / length);
        }
    }
    at[0] = a.x - ox;
    at[1] = a.y - oy;
    z = a.z - lift;
    slope[0] = -N.x / N.z;
    slope[1] = -N.y / N.z;
    return true;
}

// Whether a facet's plane may hold the tip above z at the axis (x, y),
// with room for the rounding of the terms.
bool PlaneMayLift(const double (&at)[2], double planeZ, const double (&slope)[2], double x,
                  double y, double z)
{
    const double tx = slope[0] * (x - at[0]);
    const double ty = slope[1] * (y - at[1]);
    const double tip = planeZ + tx + ty;
    return tip +
               kTopSlack * (1 + std::fabs(planeZ) + std::fabs(tx) + std::fabs(ty) + std::fabs(z)) >
           z;
}

// The highest the plane holds the tip anywhere in the box, with room for
// the rounding of the terms as PlaneMayLift's.
double PlaneCeiling(const double (&at)[2], double planeZ, const double (&slope)[2],
                    const double (&low)[2], const double (&high)[2])
{
    const double x0 = slope[0] * (low[0] - at[0]), x1 = slope[0] * (high[0] - at[0]);
    const double y0 = slope[1] * (low[1] - at[1]), y1 = slope[1] * (high[1] - at[1]);
    const double ax = std::max(std::fabs(x0), std::fabs(x1));
    const double ay = std::max(std::fabs(y0), std::fabs(y1));
    return planeZ + std::max(x0, x1) + std::max(y0, y1) +
           kTopSlack * (1 + std::fabs(planeZ) + ax + ay);
}

// A facet's edges in plan, and where the point its plane would touch the
// cutter stands off the axis, as its first corner stands off at
// (FacetPlaneTip), each term as RimPointSides takes it.
struct SRim
{
    SRim(const Cxyz<float> (&p)[3], const double (&at)[2])
        : offset{p[0].x - at[0], p[0].y - at[1]},
          reach(std::fabs(p[0].x - at[0]) + std::fabs(p[0].y - at[1]))
    {
        for (int k = 0; k < 3; ++k) {
            const Cxyz<float>& v = p[k];
            const Cxyz<float>& w = p[(k + 1) % 3];
            from[k][0] = v.x;
            from[k][1] = v.y;
            along[k][0] = double(w.x) - v.x;
            along[k][1] = double(w.y) - v.y;
            size[k] = std::fabs(along[k][0]) + std::fabs(along[k][1]);
        }
    }
    double offset[2], reach;
    double from[3][2], along[3][2], size[3];
};

// Which edges of a facet the point where its plane would touch the cutter,
// the axis at (x, y), lies clearly to the left and to the right of in plan,
// one bit an edge: by more than any rounding of the kernel's own test of
// that point.
void RimPointSides(const SRim& rim, double x, double y, unsigned& left, unsigned& right)
{
    const double qx = x + rim.offset[0], qy = y + rim.offset[1];
    left = right = 0;
    for (int k = 0; k < 3; ++k) {
        const double ex = rim.along[k][0], ey = rim.along[k][1];
        const double dx = qx - rim.from[k][0], dy = qy - rim.from[k][1];
        const double turn = ex * dy - ey * dx;
        const double slack =
            kTopSlack * rim.size[k] * (std::fabs(dx) + std::fabs(dy) + rim.reach + 1);
        left |= turn > slack ? 1u << k : 0u;
        right |= turn < -slack ? 1u << k : 0u;
    }
}

// Whether that point lies clearly outside the facet: the kernel's test
// turns the facet away too.
bool RimPointOff(const Cxyz<float> (&p)[3], const double (&at)[2], double x, double y)
{
    unsigned left, right;
    RimPointSides(SRim(p, at), x, y, left, right);
    return left != 0 && right != 0;
}

// The same for every axis in the box [low, high]: one edge holds each
// corner's point clearly to its left and one to its right. Each turn is
// affine in the axis and its slack convex, so what holds at the corners
// holds inside.
bool RimBoxOff(const Cxyz<float> (&p)[3], const double (&at)[2], const double (&low)[2],
               const double (&high)[2])
{
    const SRim rim(p, at);
    unsigned left = 7, right = 7;
    for (int k = 0; k < 4 && left != 0 && right != 0; ++k) {
        unsigned l, r;
        RimPointSides(rim, (k & 1) != 0 ? high[0] : low[0], (k & 2) != 0 ? high[1] : low[1], l, r);
        left &= l;
        right &= r;
    }
    return left != 0 && right != 0;
}

// The squared plan distance from the point to the segment a b.
double PointSegmentSquared(double x, double y, double ax, double ay, double bx, double by)
{
    const double ex = bx - ax, ey = by - ay;
    const double g = ex * ex + ey * ey;
    double t = g > 0 ? ((x - ax) * ex + (y - ay) * ey) / g : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = ax + t * ex - x, dy = ay + t * ey - y;
    return dx * dx + dy * dy;
}

// The squared plan distance from the segment a b to the box [low, high]:
// 0 where the segment enters the box, else the nearest of the segment's
// ends to the box and of the box's corners to the segment.
double SegmentBoxSquared(const Cxyz<float>& a, const Cxyz<float>& b, const double (&low)[2],
                         const double (&high)[2])
{
    const double from[2] = {a.x, a.y}, along[2] = {double(b.x) - a.x, double(b.y) - a.y};
    double t0 = 0, t1 = 1;
    for (int k = 0; k < 2 && t0 <= t1; ++k) {
        if (along[k] == 0) {
            if (from[k] < low[k] || from[k] > high[k])
                t0 = 2;
            continue;
        }
        double u = (low[k] - from[k]) / along[k], v = (high[k] - from[k]) / along[k];
        if (u > v)
            std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
    }
    if (t0 <= t1)
        return 0;
    const auto boxSquared = [&](double x, double y) {
        const double dx = IntervalGap(x, x, low[0], high[0]),
                     dy = IntervalGap(y, y, low[1], high[1]);
        return dx * dx + dy * dy;
    };
    double d2 = std::min(boxSquared(a.x, a.y), boxSquared(b.x, b.y));
    for (int k = 0; k < 4; ++k)
        d2 = std::min(d2, PointSegmentSquared((k & 1) != 0 ? high[0] : low[0],
                                              (k & 2) != 0 ? high[1] : low[1], a.x, a.y, b.x, b.y));
    return d2;
}

template <class List> void SortByCeiling(List& list)
{
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return a.ceiling > b.ceiling; });
}

// The store in its sorted list's order: the drops and the nested lists,
// whose order follows it closely, read it from front to back.
template <class List, class Store> void OrderStore(List& list, Store& store)
{
    Store ordered;
    ordered.reserve(list.size());
    for (auto& entry : list) {
        ordered.push_back(store[entry.element]);
        entry.element = static_cast<std::uint32_t>(ordered.size() - 1);
    }
    store.swap(ordered);
}

// The squared plan distance from the element's box to the region's.
template <class Element, class Region>
double BoxSquared(const Element& element, const Region& region)
{
    if constexpr (requires { element.p; }) {
        const double dx = IntervalGap(element.p.x, element.p.x, region.low[0], region.high[0]);
        const double dy = IntervalGap(element.p.y, element.p.y, region.low[1], region.high[1]);
        return dx * dx + dy * dy;
    } else {
        const double dx =
            IntervalGap(element.low[0], element.high[0], region.low[0], region.high[0]);
        const double dy =
            IntervalGap(element.low[1], element.high[1], region.low[1], region.high[1]);
        return dx * dx + dy * dy;
    }
}

// The squared plan distance from the axis to the box.
double AxisBoxSquared(const CToolDropPos& drop, const float (&low)[2], const float (&high)[2])
{
    const double dx = IntervalGap(low[0], high[0], drop.X, drop.X);
    const double dy = IntervalGap(low[1], high[1], drop.Y, drop.Y);
    return dx * dx + dy * dy;
}

// The ceiling of an element standing at most top high by its box alone,
// box2 from the region (BoxSquared), every kind's first test; kNoCeiling
// where the box turns it away.
template <class Region>
double BoxCeiling(const CCutter& cutter, double top, double box2, const Region& region,
                  double reach2)
{
    const double ceiling = LiftCeiling(cutter, top, box2, reach2, region.bound);
    return UnderCeiling(ceiling, region.bound) ? ceiling : kNoCeiling;
}

double ReachOf(const CCutter& cutter)
{
    return cutter.profile.back().radius + kReachSlack;
}
}  // namespace

bool PencilClusterDrops::Serves(const EvaBoxSet& set, const CCutter& cutter)
{
    // The lists stand for a walk over the raw facets' and edges' copies
    // alone, by a cutter whose profile's floor bounds each contact (one
    // analytic row, no bulge): no smoothed patches, stock or tool box set,
    // and every area on the grid.
    return set.built && set.grid.rawFacets != 0 && set.grid.smoothedFacets == 0 &&
           set.cellsHoldEveryArea && set.stockModels.empty() && !set.toolBoxSet &&
           set.rawFacetEntries.size() == set.rawFacetStore.size() &&
           set.edgeEntryPlaces.size() == set.edgeStore.size() && cutter.bulgeDepth == 0 &&
           cutter.profile.size() == 1 && cutter.kind != kCutterOutline &&
           cutter.profileRadiusSquared.size() == 1;
}

// By the element's box first, then by what the kernel takes of it: every
// axis in the region stands at least as far from an edge's segment as the
// region does, no contact of a facet stands above its plane, and a facet
// makes a contact only where the point its plane would touch lies inside it.
double PencilClusterDrops::CeilingIn(const CCutter& cutter, const SVertex& v, const SRegion& region,
                                     double box2, double reach2)
{
    return BoxCeiling(cutter, v.p.z, box2, region, reach2);
}

double PencilClusterDrops::CeilingIn(const CCutter& cutter, const SEdge& e, const SRegion& region,
                                     double box2, double reach2)
{
    const double bound = region.bound;
    const double ceiling = BoxCeiling(cutter, e.top, box2, region, reach2);
    if (!UnderCeiling(ceiling, bound))
        return kNoCeiling;
    // Most often an end of the segment is the nearest point of its box:
    // the same distance holds the same ceiling, and its root is spared.
    const double segment2 = SegmentBoxSquared(e.a, e.b, region.low, region.high);
    if (segment2 == box2)
        return ceiling;
    const double nearer = std::min(ceiling, LiftCeiling(cutter, e.top, segment2, reach2, bound));
    return UnderCeiling(nearer, bound) ? nearer : kNoCeiling;
}

double PencilClusterDrops::CeilingIn(const CCutter& cutter, const SFacet& f, const SRegion& region,
                                     double box2, double reach2)
{
    const double bound = region.bound;
    double ceiling = BoxCeiling(cutter, f.top, box2, region, reach2);
    if (!UnderCeiling(ceiling, bound))
        return kNoCeiling;
    ceiling = std::min(ceiling, PlaneCeiling(f.at, f.z, f.slope, region.low, region.high));
    return UnderCeiling(ceiling, bound) && !RimBoxOff(f.corner, f.at, region.low, region.high)
               ? ceiling
               : kNoCeiling;
}

template <class Element>
void PencilClusterDrops::Keep(const CCutter& cutter, const Element& element, TArray<Element>& store,
                              SRegion& region, EKind kind, double reach2)
{
    const double ceiling = CeilingIn(cutter, element, region, BoxSquared(element, region), reach2);
    if (!UnderCeiling(ceiling, region.bound))
        return;
    region.lists[kind].push_back({ceiling, static_cast<std::uint32_t>(store.size())});
    store.push_back(element);
}

bool PencilClusterDrops::GatherFromCells(EvaBoxSet& set, const CCutter& cutter, SRegion& region)
{
    const CBoxGrid& g = set.grid;
    const double reach = ReachOf(cutter), reach2 = reach * reach;
    const std::int32_t c0 = g.CellX(region.low[0] - reach), c1 = g.CellX(region.high[0] + reach);
    const std::int32_t r0 = g.CellY(region.low[1] - reach), r1 = g.CellY(region.high[1] + reach);
    // Rings that leave the grid in reach send the walk over the whole areas.
    if (c0 < 0 || r0 < 0 || c1 >= g.nx || r1 >= g.ny)
        return false;
    const double bound = region.bound;
    const auto above = [&](double top) {
        return top + kTopSlack + kTopSlackPerMm * (std::fabs(top) + std::fabs(bound)) > bound;
    };
    const std::uint32_t facetMark = set.NextRawFacetMark();
    const std::uint32_t edgeMark = set.NextEdgeMark();
    for (TArray<SEntry>& list : region.lists)
        list.clear();
    m_vertices.clear();
    m_edges.clear();
    m_facets.clear();
    std::fill(std::begin(m_leads), std::end(m_leads), SLead{});
    for (std::int32_t row = r0; row <= r1; ++row) {
        for (std::int32_t column = c0; column <= c1; ++column) {
            const auto cell = static_cast<std::size_t>(column + row * g.nx);
            const SCellRange vertices = set.cellVertices[cell];
            for (std::uint32_t k = vertices.begin; k < vertices.end; ++k) {
                const Cxyz<float>* p = set.vertexStore[k];
                if (!above(p->z))
                    break;
                Keep(cutter, SVertex{*p}, m_vertices, region, kVertex, reach2);
            }
            const SCellRange facets = set.cellRawFacets[cell];
            for (std::uint32_t k = facets.begin; k < facets.end; ++k) {
                const SFacetEntry& entry = set.rawFacetEntries[k];
                if (!above(entry.top))
                    break;
                // A facet read through its record is the walk's alone.
                if (entry.facet & SFacetEntry::kRecordFacet)
                    return false;
                if (set.rawFacetMarks[entry.facet] == facetMark)
                    continue;
                set.rawFacetMarks[entry.facet] = facetMark;
                const SFacetCorners& f = set.rawFacetCorners[entry.facet];
                SFacet c{f.bounds.high[2],
                         {f.bounds.low[0], f.bounds.low[1]},
                         {f.bounds.high[0], f.bounds.high[1]},
                         {f.corner[0], f.corner[1], f.corner[2]}};
                if (FacetPlaneTip(cutter, f.corner, c.at, c.z, c.slope))
                    Keep(cutter, c, m_facets, region, kFacet, reach2);
            }
            const SCellRange edges = set.cellEdges[cell];
            for (std::uint32_t k = edges.begin; k < edges.end; ++k) {
                const SCellEntry& entry = set.edgeStore[k];
                if (!above(entry.top))
                    break;
                // The walk leaves valleys to their facets, as a cutter of one
                // analytic row rests on a facet's plane before its valley.
                if (entry.Valley())
                    continue;
                const std::uint32_t place = set.edgeEntryPlaces[k];
                if (place == EvaBoxSet::kRecordEdge)
                    return false;
                if (set.edgeMarks[place] == edgeMark)
                    continue;
                set.edgeMarks[place] = edgeMark;
                const auto& ends = set.edgeEnds[place];
                const Cxyz<float>& a = ends[0];
                const Cxyz<float>& b = ends[1];
                SEdge c{std::max(a.z, b.z),
                        std::min(a.z, b.z),
                        {std::min(a.x, b.x), std::min(a.y, b.y)},
                        {std::max(a.x, b.x), std::max(a.y, b.y)},
                        a,
                        b};
                double(&along)[3] = c.along;
                along[0] = double(b.x) - a.x;
                along[1] = double(b.y) - a.y;
                along[2] = double(b.z) - a.z;
                const double length2 =
                    along[0] * along[0] + along[1] * along[1] + along[2] * along[2];
                c.inverseLength2 = length2 > 0 ? 1 / length2 : 0;
                c.inverseRise = along[2] != 0 ? 1 / along[2] : 0;
                const Cxyz<float>& lower = a.z <= b.z ? a : b;
                const Cxyz<float>& upper = a.z <= b.z ? b : a;
                const double run[2] = {double(upper.x) - lower.x, double(upper.y) - lower.y};
                const double g = run[0] * run[0] + run[1] * run[1];
                const double dz = double(upper.z) - lower.z;
                if (g > 0) {
                    c.inverseRun2 = 1 / g;
                    c.spread = dz * dz / ((dz * dz + g) * g);
                }
                Keep(cutter, c, m_edges, region, kEdge, reach2);
            }
        }
    }
    for (TArray<SEntry>& list : region.lists)
        SortByCeiling(list);
    OrderStore(region.lists[kVertex], m_vertices);
    OrderStore(region.lists[kEdge], m_edges);
    OrderStore(region.lists[kFacet], m_facets);
    return true;
}

void PencilClusterDrops::GatherFromList(const CCutter& cutter, const SRegion& outer,
                                        SRegion& region) const
{
    const double reach = ReachOf(cutter), reach2 = reach * reach;
    const double bound = region.bound;
    // The region lies inside the outer one: no ceiling rises in it.
    const auto gather = [&](EKind kind, const auto& store) {
        TArray<SEntry>& list = region.lists[kind];
        list.clear();
        for (const SEntry& entry : outer.lists[kind]) {
            if (!UnderCeiling(entry.ceiling, bound))
                break;
            // Most lie beyond the reach of a region much smaller than the
            // outer one: their box turns them away before their ceiling.
            const double box2 = BoxSquared(store[entry.element], region);
            if (box2 > reach2)
                continue;
            const double ceiling = CeilingIn(cutter, store[entry.element], region, box2, reach2);
            if (UnderCeiling(ceiling, bound))
                list.push_back({ceiling, entry.element});
        }
        SortByCeiling(list);
    };
    gather(kVertex, m_vertices);
    gather(kEdge, m_edges);
    gather(kFacet, m_facets);
}

PencilClusterDrops::SRegion*
PencilClusterDrops::RegionFor(EvaBoxSet& set, const CCutter& cutter, const SBox& box,
                              std::initializer_list<const CSCutLB*> near)
{
    const auto contains = [&](const SRegion& r) {
        return r.low[0] <= box.low[0] && r.low[1] <= box.low[1] && r.high[0] >= box.high[0] &&
               r.high[1] >= box.high[1];
    };
    const auto across = [](const double(&low)[2], const double(&high)[2]) {
        return std::max(high[0] - low[0], high[1] - low[1]);
    };
    while (m_depth > 0 && !contains(m_regions[m_depth - 1]))
        --m_depth;
    const double reach = ReachOf(cutter);
    if (m_depth > 0) {
        const SRegion& inner = m_regions[m_depth - 1];
        const double width = across(inner.low, inner.high);
        if (!(width > kShrink * across(box.low, box.high) && width > kLeastRegion * reach))
            return &m_regions[m_depth - 1];
    }
    if (m_regions.size() == m_depth)
        m_regions.emplace_back();
    SRegion& region = m_regions[m_depth];
    std::copy(std::begin(box.low), std::end(box.low), std::begin(region.low));
    std::copy(std::begin(box.high), std::end(box.high), std::begin(region.high));
    // Each near contact lies on the model, and what bounds the enclosing
    // region bounds this one.
    const double outer = m_depth > 0 ? m_regions[m_depth - 1].bound : set.baseZ;
    const double bound = PencilRegionFloor(cutter, box.low, box.high, near, outer);
    region.bound = bound;
    if (m_depth > 0) {
        GatherFromList(cutter, m_regions[m_depth - 1], region);
        ++listGathers;
    } else {
        // Asked again with each gather from the cells, as the lists it
        // guards are made anew then.
        m_serves = Serves(set, cutter);
        if (!m_serves || !GatherFromCells(set, cutter, region))
            return nullptr;
        ++cellGathers;
    }
    ++m_depth;
    return &region;
}

// What the tests of every element share at one height of the tip: the
// axis and the tip, and the terms that hang on them alone, taken again each
// time the tip rises. Each term is the one the tests would take, to the bit.
struct PencilClusterDrops::SProbe
{
    SProbe(const CCutter& c, double axisX, double axisY, double reachSquared)
        : cutter(c), x(axisX), y(axisY), reach2(reachSquared),
          // A ball's reach is a sphere about its centre: a few products
          // turn away most of what stands within the reach in plan yet
          // clears the ball.
          ball(c.kind == kCutterBall && c.flatRadius == 0 && c.cornerRadius > 0), r(c.cornerRadius)
    {
    }

    void RiseTo(double tip)
    {
        z = tip;
        stopSlack = 2 * (kTopSlack + kTopSlackPerMm) * (1 + std::fabs(z));
        centre = z + r;
        // The room of BallClears, scaled near the rim by at most the radius.
        const double scale = r * r + r * (1 + std::fabs(centre) + std::fabs(x) + std::fabs(y));
        ballSlack = kTopSlack * scale;
        ballReach2 = r * r + ballSlack;
        below = centre - ballSlack - kTopSlack * (1 + std::fabs(centre));
    }

    // UnderCeiling at the tip.
    bool UnderCeiling(double ceiling) const { return ceiling + stopSlack > z; }

    // Whether a ball standing at the tip leaves a point standing d2 from
    // its centre in space, none of whose element stands above the centre,
    // clearly alone: the kernels raise the tip on such a point, p.z - r +
    // sqrt(r^2 - plan^2) > z, only where it lies nearer the centre than r.
    // The room is that of the squared distance, against the rounding of the
    // kernels' heights in the last places of the coordinates.
    bool BallClears(double top, double d2) const
    {
        return top + ballSlack < centre && d2 > ballReach2;
    }

    // Whether the element's first tests turn it away at the tip, where
    // most end: inline in the lists' loops. Offer takes the rest.
    [[gnu::always_inline]] bool Clears(const SVertex& v) const;
    [[gnu::always_inline]] bool Clears(const SEdge& e) const;
    [[gnu::always_inline]] bool Clears(const SFacet& f) const;

    const CCutter& cutter;
    double x, y, reach2;
    bool ball;
    double r;
    double z = 0, stopSlack = 0, centre = 0, ballSlack = 0, ballReach2 = 0;
    // A height clearly below the centre, by more than the rounding of a
    // point of an edge placed at it.
    double below = 0;
};

// The vertex's whole test.
inline bool PencilClusterDrops::SProbe::Clears(const SVertex& v) const
{
    if (ball) {
        const double dx = v.p.x - x, dy = v.p.y - y, dz = v.p.z - centre;
        return BallClears(v.p.z, dx * dx + dy * dy + dz * dz);
    }
    const double dx = IntervalGap(v.p.x, v.p.x, x, x), dy = IntervalGap(v.p.y, v.p.y, y, y);
    return !MayLift(cutter, v.p.z, dx * dx + dy * dy, reach2, z);
}

// The sphere turns away most edges that stand below a ball's centre. One
// that rises above it lifts the ball only by a point within the sphere
// below the centre or within the radius in plan above it: the part below
// is the sphere's to turn away, and the rest, and any point below taken
// with it, the plan distance's, which is no more than the distance in
// space.
inline bool PencilClusterDrops::SProbe::Clears(const SEdge& e) const
{
    if (!ball)
        return false;
    if (e.top + ballSlack < centre)
        return BallClears(e.top,
                          PointSegmentSquared3(x, y, centre, e.a, e.along, e.inverseLength2));
    // The part from a that stands below the clear height, [0, cut) or
    // (cut, 1] as the edge rises or falls, and the rest in plan.
    double low = 0, high = 1;
    if (e.bottom < below) {
        const double cut = std::clamp((below - e.a.z) * e.inverseRise, 0.0, 1.0);
        const bool rises = e.along[2] > 0;
        if (!(PointSegmentSquared3(x, y, centre, e.a, e.along, e.inverseLength2, rises ? 0.0 : cut,
                                   rises ? cut : 1.0) > ballReach2))
            return false;
        (rises ? low : high) = cut;
    }
    return PointSegmentPlanSquared(x, y, e.a, e.along, e.inverseRun2, low, high) > ballReach2;
}

// A facet's plane, a few products, turns most facets away before the
// profile's height at their box is taken.
inline bool PencilClusterDrops::SProbe::Clears(const SFacet& f) const
{
    return !PlaneMayLift(f.at, f.z, f.slope, x, y, z);
}

void PencilClusterDrops::Offer(CToolDropPos& drop, const SProbe&, const SVertex& v)
{
    drop.DropOnVertex(v.p, 0, 0);
}

void PencilClusterDrops::Offer(CToolDropPos& drop, const SProbe& probe, const SEdge& e)
{
    // The edge kernel tests the edge's box first, then the edge itself. A
    // wall's edges stand above a ball's centre, where its sphere says
    // nothing, and mostly beyond the reach in plan: their box, whose floor
    // takes no root, turns those away.
    if (!FloorMayLift(probe.cutter, e.top, AxisBoxSquared(drop, e.low, e.high), probe.reach2,
                      probe.z))
        return;
    if (probe.ball) {
        const Cxyz<float>& lower = e.a.z <= e.b.z ? e.a : e.b;
        const Cxyz<float>& upper = e.a.z <= e.b.z ? e.b : e.a;
        const double run[2] = {double(upper.x) - lower.x, double(upper.y) - lower.y};
        if (BallContactOffEdge(lower, run, e.inverseRun2, e.spread, probe.x, probe.y, probe.r))
            return;
    }
    drop.DropOnEdgeEnds(e.a, e.b);
}

void PencilClusterDrops::Offer(CToolDropPos& drop, const SProbe& probe, const SFacet& f)
{
    if (MayLift(probe.cutter, f.top, AxisBoxSquared(drop, f.low, f.high), probe.reach2, probe.z) &&
        !RimPointOff(f.corner, f.at, probe.x, probe.y))
        drop.DropOnFacetPlane(f.corner[0], f.corner[1], f.corner[2], 0);
}

bool PencilClusterDrops::Drop(CSCutLB& node, EvaBoxSet& set, const CCutter& cutter, float x,
                              float y, std::initializer_list<const CSCutLB*> near)
{
    if (m_set != &set || m_cutter != &cutter) {
        m_depth = 0;
        m_vertices.clear();
        m_edges.clear();
        m_facets.clear();
        std::fill(std::begin(m_leads), std::end(m_leads), SLead{});
        m_set = &set;
        m_cutter = &cutter;
        m_serves = Serves(set, cutter);
    }
    if (!m_serves) {
        ++declined;
        return false;
    }
    SBox box{{x, y}, {x, y}};
    for (const CSCutLB* n : near) {
        if (n == nullptr)
            continue;
        box.low[0] = std::min<double>(box.low[0], n->tip.x);
        box.low[1] = std::min<double>(box.low[1], n->tip.y);
        box.high[0] = std::max<double>(box.high[0], n->tip.x);
        box.high[1] = std::max<double>(box.high[1], n->tip.y);
    }
    const SRegion* region = RegionFor(set, cutter, box, near);
    if (region == nullptr) {
        ++declined;
        return false;
    }
    // The region's floor holds for the axis too: the floor at the axis
    // alone, a few roots more, would only end the drop sooner.
    const double start = region->bound;
    static_assert(std::is_trivially_copyable_v<CToolDropPos>);
    CToolDropPos drop = m_fresh;
    drop.StartAt(x, y, start, cutter);
    drop.FullSearch = 1;
    drop.Smoothing = 0;
    const double reach = ReachOf(cutter);
    SProbe probe(cutter, drop.X, drop.Y, reach * reach);
    probe.RiseTo(drop.TipZ);
    // The elements whose contacts ended the cluster's last drops most often
    // end this one too: a pencil's drops run along a valley, where the
    // contact passes from one wall's element to the other's and back.
    // Offered first, they lift the tip near its end at once, and the sphere
    // and the planes turn the rest away sooner. Every contact is an
    // element's own, made by its own kernel, so the highest is the same
    // whatever the order, and an element offered twice ties only with
    // itself.
    EKind winnerKind = kKinds;
    std::uint32_t winner = 0;
    const auto offer = [&](EKind kind, const auto& store, std::uint32_t k) {
        if (probe.Clears(store[k]))
            return;
        Offer(drop, probe, store[k]);
        if (drop.TipZ > probe.z) {
            probe.RiseTo(drop.TipZ);
            winnerKind = kind;
            winner = k;
        }
    };
    // A contact made once comes out the same again: the lists pass over
    // the leads. The contact of an element that raised the tip or tied with
    // it is still the tip's or its tie, and any other stands lower now.
    if (++m_drop == 0) {
        const auto clear = [](auto& store) {
            for (auto& element : store)
                element.offered = 0;
        };
        clear(m_vertices);
        clear(m_edges);
        clear(m_facets);
        m_drop = 1;
    }
    const auto offerList = [&](EKind kind, const auto& store) {
        for (const SEntry& entry : region->lists[kind]) {
            if (!probe.UnderCeiling(entry.ceiling))
                break;
            if (store[entry.element].offered != m_drop)
                offer(kind, store, entry.element);
        }
    };
    const auto lead = [&](EKind kind, auto& store, std::uint32_t k) {
        store[k].offered = m_drop;
        offer(kind, store, k);
    };
    for (const SLead& l : m_leads) {
        switch (l.kind) {
        case kVertex:
            lead(kVertex, m_vertices, l.element);
            break;
        case kEdge:
            lead(kEdge, m_edges, l.element);
            break;
        case kFacet:
            lead(kFacet, m_facets, l.element);
            break;
        case kKinds:
            break;
        }
    }
    offerList(kEdge, m_edges);
    offerList(kFacet, m_facets);
    offerList(kVertex, m_vertices);
    if (winnerKind != kKinds) {
        const SLead won{winnerKind, winner};
        std::size_t k = 0;
        while (k + 1 < kLeads &&
               !(m_leads[k].kind == won.kind && m_leads[k].element == won.element))
            ++k;
        std::copy_backward(m_leads, m_leads + k, m_leads + k + 1);
        m_leads[0] = won;
    }
    // A tie leaves the winner to the walk's order. Nothing above a start
    // over the base says nothing of the contact the walk would name; from
    // the base itself the walk raises nothing either and leaves the start.
    const bool raised = drop.TipZ > start;
    if (!std::isfinite(drop.TipZ) ||
        (raised ? drop.TiedAtTip() : start != static_cast<double>(set.baseZ))) {
        ++declined;
        return false;
    }
    EvaBoxSet::WriteDropToNode(node, drop, cutter);
    ++answered;
    return true;
}
