/*
 * Measures how near the geometry of a box set comes to the tool axis at X, Y and narrows a
 * staircase of radii, one per height band above BaseZ. Profile drives it: a facet pass and an edge
 * pass over the grid cells around the axis, then the stock models, then whole areas if the grid
 * could not answer, and the tool box set. Vertices, edges and facets become one XY distance per
 * band, and RecordDistance enters them. The staircase built so far also prunes the walks, so X, Y
 * and BaseZ must be set before Profile and stay fixed while it runs.
 */
#include "Machining/BoxSet/ShaftProfiler.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/BoxSet/CellRecordVisits.h"
#include "Machining/BoxSet/CellRingWalk.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/KernelSegmentVisitors.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"

namespace {
// The profiler's visitor of the ring walk: the staircase, above the tip of
// the current position; the facet pass, then the edge pass.
struct SShaftRings
{
    CShaftProfiler& profiler;
    EvaBoxSet& set;
    // Selects the pass: false visits vertices and facets, true visits edges. Profile switches it
    // between two walks with the same visitor.
    bool edges = false;

    // Reads the staircase as it stands at the moment of the call, so narrowing done in cells
    // already visited counts for the cells still to come.
    double ProfileHeight(double d2) const { return profiler.PruneHeight(d2); }
    double ThresholdBase() const { return profiler.BaseZ; }
    void VisitCell(std::int32_t cell, double h)
    {
        if (edges)
            profiler.VisitCellEdges(set, h, cell);
        else
            profiler.VisitCellFacets(set, h, cell, true, true);
    }
};

// The point at height g on the segment a b, interpolated in XY; a segment
// of no height gives b's end.
Cxyz<double> AtHeight(const Cxyz<float>& a, const Cxyz<float>& b, double g)
{
    const double dz = static_cast<double>(b.z) - a.z;
    // A zero dz is replaced by 1 to avoid dividing by zero. With g at the height of such a level
    // segment t is then 0, which gives a's XY; AddFacetDistances meets this when a facet's level
    // top edge lies exactly on a band's bottom.
    const double t = (g - a.z) / (dz == 0 ? 1.0 : dz);
    return {a.x + t * (static_cast<double>(b.x) - a.x), a.y + t * (static_cast<double>(b.y) - a.y),
            g};
}

// Parameter along p + t (q - p) of the XY point nearest (x, y), unclamped;
// none (0.5) for a segment of no XY length.
double NearestParameter(double px, double py, double qx, double qy, double x, double y)
{
    const double ux = qx - px, uy = qy - py;
    const double length2 = ux * ux + uy * uy;
    if (length2 == 0)
        return 0.5;
    // Projects the point on the segment's line: from (0, 0) to (10, 0) the point (4, 3) gives 40 /
    // 100 = 0.4. Results below 0 or above 1 lie past an end, and the callers decide what to do
    // with them.
    return ((x - px) * ux + (y - py) * uy) / length2;
}
}  // namespace

CShaftProfiler::CShaftProfiler(double minRadius, double sliceHeight, double maxRadius,
                               double thicknessXY)
    : SliceHeight(sliceHeight), MaxRadius(maxRadius), ThicknessXY(thicknessXY)
{
    Staircase.InitFromRadii(minRadius, 0);
    // The upper row of band 0, whose lower row InitFromRadii has to provide. The squared radii are
    // kept in step row by row, because StaircaseHeight compares squares.
    Staircase.profile.push_back({minRadius, sliceHeight});
    Staircase.profileRadiusSquared.push_back(minRadius * minRadius);
}

std::int32_t CShaftProfiler::BandCount() const
{
    return static_cast<std::int32_t>(Staircase.profile.size() / 2);
}

double CShaftProfiler::BandRadius(std::int32_t band) const
{
    // The band is not checked; it must be at least 0 and below BandCount().
    return Staircase.profile[2 * static_cast<std::size_t>(band)].radius;
}

void CShaftProfiler::SetBand(std::int32_t band, double radius)
{
    // Both rows of the band and both squares change together. A missed square would leave the
    // pruning working with the old width.
    const auto i = 2 * static_cast<std::size_t>(band);
    Staircase.profile[i].radius = Staircase.profile[i + 1].radius = radius;
    Staircase.profileRadiusSquared[i] = Staircase.profileRadiusSquared[i + 1] = radius * radius;
}

std::int32_t CShaftProfiler::BandOf(double z) const
{
    // Rounds down rather than towards zero, so a height just below BaseZ gets band -1 and not 0.
    // With BaseZ 100 and slices of 10, z = 125 is in band 2, z = 95 in band -1, and z = 110, on a
    // border, in the upper band 1.
    return static_cast<std::int32_t>(std::floor((z - BaseZ) / SliceHeight));
}

double CShaftProfiler::DistanceXY(double x, double y) const
{
    return std::hypot(x - X, y - Y);
}

double CShaftProfiler::PruneHeight(double d2) const
{
    // Distances are recorded less the allowance, so geometry up to that much
    // farther out than a band's radius still narrows it.
    if (ThicknessXY > 0) {
        // With an allowance of 2, a distance of 9 is looked up as 7. Distances inside the
        // allowance are held at 0, since squaring a negative value would make them look farther
        // away again.
        const double d = std::max(std::sqrt(d2) - ThicknessXY, 0.0);
        d2 = d * d;
    }
    return StaircaseHeight(d2);
}

double CShaftProfiler::StaircaseHeight(double d2) const
{
    // Here -1 is a marker for "out of range" and not a height; Profile tests for it before using
    // the result.
    if (MaxRadius != -1 && d2 > MaxRadius * MaxRadius)
        return -1;
    // The last row is the widest, as the staircase never narrows upwards. Beyond it, geometry can
    // matter only above the top band, where it would add new bands.
    if (Staircase.profileRadiusSquared.empty() || d2 > Staircase.profileRadiusSquared.back())
        return Staircase.profile.empty() ? 0 : Staircase.profile.back().height;
    return Staircase.HeightAtRadiusSquared(d2);
}

void CShaftProfiler::RecordDistance(std::int32_t band, double x, bool propagate)
{
    if (band < 0)
        return;
    // The allowance comes off first and the limits follow, so the stored radius is within them.
    // The minimum radius is applied last and wins over a smaller MaxRadius.
    x -= ThicknessXY;
    if (MaxRadius != -1 && x > MaxRadius)
        x = MaxRadius;
    if (x < Staircase.radius)
        x = Staircase.radius;
    const std::int32_t bands = BandCount();
    std::int32_t narrowFrom = band;
    if (band >= bands) {
        // Fills the gap up to the new band with the same distance. With slices of 10, bands 0 to 2
        // at radii 5, 7, 7 and a distance of 6 for band 4, bands 3 and 4 are added at 6 with rows
        // from 30 to 50; the loop at the end then brings bands 2 and 1 down to 6 and stops at band
        // 0, which is already narrower.
        for (std::int32_t j = bands; j <= band; ++j) {
            Staircase.profile.push_back({x, j * SliceHeight});
            Staircase.profile.push_back({x, (j + 1) * SliceHeight});
            Staircase.profileRadiusSquared.push_back(x * x);
            Staircase.profileRadiusSquared.push_back(x * x);
        }
        // New bands narrower than the old top must narrow it too, whatever
        // the caller asked: a staircase wider below than above would let the
        // holder through where its upper part cannot pass.
        narrowFrom = bands;
        propagate = true;
    } else if (x < BandRadius(band)) {
        SetBand(band, x);
    }
    // A caller that passes false must go on to record the bands below itself and end with a
    // propagating call, as the edge and facet rules do; until then a lower band may be wider than
    // the one above.
    if (!propagate)
        return;
    // Can stop at the first band that is not wider than its upper neighbour, because the bands
    // under it are no wider still.
    for (std::int32_t j = narrowFrom - 1; j >= 0 && BandRadius(j) > BandRadius(j + 1); --j)
        SetBand(j, BandRadius(j + 1));
}

void CShaftProfiler::AddVertexDistance(const Cxyz<float>& p)
{
    const std::int32_t k = BandOf(p.z);
    if (k >= 0)
        RecordDistance(k, DistanceXY(p.x, p.y), true);
}

void CShaftProfiler::AddEdgeDistances(const Cxyz<float>& p, const Cxyz<float>& q)
{
    const Cxyz<float>& upper = p.z >= q.z ? p : q;
    const Cxyz<float>& lower = p.z >= q.z ? q : p;
    const double zl = lower.z;
    double dz = static_cast<double>(upper.z) - zl;
    if (dz == 0)
        dz = 1;
    // An edge that lies wholly below BaseZ has a negative ku, so the loop does not run; one that
    // starts below BaseZ is followed from band 0 upwards.
    const std::int32_t ku = BandOf(upper.z);
    const std::int32_t kl = BandOf(lower.z);
    const std::int32_t bottom = std::max(kl, 0);
    const bool noLength = upper.x == lower.x && upper.y == lower.y;
    // The nearest point of the whole line, not yet limited to the edge. Distance grows steadily
    // away from it in both directions, so clamping it to a band's part of the edge gives that
    // part's nearest point.
    const double e = NearestParameter(lower.x, lower.y, upper.x, upper.y, X, Y);
    double previous = 0;
    for (std::int32_t k = ku; k >= bottom; --k) {
        double d;
        if (noLength) {
            d = DistanceXY(lower.x, lower.y);
        } else {
            // The part of the edge inside band k, as parameters from the lower end. With BaseZ 0,
            // slices of 10 and an edge from z = 5 to z = 25, band 1 covers (10 - 5) / 20 = 0.25 to
            // (20 - 5) / 20 = 0.75; the end bands use 0 and 1 because the edge itself ends there.
            const double low = k == kl ? 0 : (BaseZ + k * SliceHeight - zl) / dz;
            const double high = k == ku ? 1 : (BaseZ + (k + 1) * SliceHeight - zl) / dz;
            const double t = e < low ? low : std::min(e, high);
            d = DistanceXY(lower.x + t * (static_cast<double>(upper.x) - lower.x),
                           lower.y + t * (static_cast<double>(upper.y) - lower.y));
        }
        // The band above may have come nearer to the axis, and a lower band must not be wider than
        // it, so the smaller distance is carried down.
        if (k < ku)
            d = std::min(d, previous);
        // The bands from ku down are recorded one by one, so only the last call has to narrow
        // those below the edge.
        RecordDistance(k, d, k == bottom);
        previous = d;
    }
}

void CShaftProfiler::AddFacetDistances(const Cxyz<float>& p, const Cxyz<float>& q,
                                       const Cxyz<float>& s)
{
    const Cxyz<float>* v[3] = {&p, &q, &s};
    // Sorted by height, a is the lowest corner, m the middle one and b the highest. The edge from
    // a to b then spans the whole height, and each cross-section has one end on it.
    std::sort(std::begin(v), std::end(v),
              [](const Cxyz<float>* a, const Cxyz<float>* b) { return a->z < b->z; });
    const Cxyz<float>&a = *v[0], &m = *v[1], &b = *v[2];
    const std::int32_t kb = BandOf(b.z);
    // The first band whose bottom lies above a, but not below band 0. For corners at z = 5, 12 and
    // 25 with BaseZ 0 and slices of 10, the cuts are at 20 and 10. A facet that crosses no band
    // bottom gets none and is left to its vertices and edges.
    const std::int32_t k0 = std::max(0, BandOf(a.z) + 1);
    bool given = false;
    double previous = 0;
    for (std::int32_t k = kb; k >= k0; --k) {
        const double g = BaseZ + k * SliceHeight;
        const Cxyz<double> from = AtHeight(a, b, g);
        // The other end of the cut is on m-b when m is at or below g, otherwise on a-m. In the
        // example above the cut at 20 uses m-b and the cut at 10 uses a-m.
        const Cxyz<double> to = m.z <= g ? AtHeight(m, b, g) : AtHeight(a, m, g);
        const double t = NearestParameter(from.x, from.y, to.x, to.y, X, Y);
        if (t < 0 || t > 1) {
            // The nearest point is an end of the cross-section, on an edge.
            if (given)
                RecordDistance(k, previous, k == k0);
            continue;
        }
        double d = DistanceXY(from.x + t * (to.x - from.x), from.y + t * (to.y - from.y));
        if (given)
            d = std::min(d, previous);
        RecordDistance(k, d, k == k0);
        previous = d;
        given = true;
    }
}

void CShaftProfiler::AddVertex(const Cxyz<float>& p, const Quaternion* rotation)
{
    // Turned before the distance rule sees it, because the rotation can change the height and with
    // it the band.
    AddVertexDistance(RotateFacetPoint(p, rotation));
}

void CShaftProfiler::AddEdge(const Cxyz<float>& p, const Cxyz<float>& q, const Quaternion* rotation)
{
    AddEdgeDistances(RotateFacetPoint(p, rotation), RotateFacetPoint(q, rotation));
}

void CShaftProfiler::AddFacet(const Cxyz<float>& p, const Cxyz<float>& q, const Cxyz<float>& s,
                              const Quaternion* rotation)
{
    AddFacetDistances(RotateFacetPoint(p, rotation), RotateFacetPoint(q, rotation),
                      RotateFacetPoint(s, rotation));
}

bool CShaftProfiler::Profile(EvaBoxSet& set)
{
    // Checked before anything is changed: a NaN or infinite position has no band or grid cell, and
    // converting it to an integer would be undefined.
    if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(BaseZ))
        ThrowSourceLocationException(kMsgBadInputData);
    // A new stamp makes the edge records of the previous position count as not yet visited.
    set.NextVisitStamp();
    SearchFlags = 0;
    const CBoxGrid& g = set.grid;
    const std::int32_t column = g.CellX(X), row = g.CellY(Y);
    // Without raw-facet lists (a plain cylinder's set) the facets' inner
    // minima have no list to come from: the walk over whole areas answers.
    const bool gridAnswers =
        set.built && g.rawFacets && column >= 0 && column < g.nx && row >= 0 && row < g.ny;
    if (gridAnswers) {
        const double top = BoxSetTopHeight(set);
        const double h = PruneHeight(0);
        // If the set's top lies below the staircase height on the axis, no cell can hold anything
        // that narrows it, and both passes are left out.
        if (h != -1 && !(top < h + BaseZ)) {
            const std::int32_t home = column + row * g.nx;
            const SCellRingGrid rings = CellRingGridOf(set, top);
            SShaftRings visitor{*this, set};
            // The cell under the axis is visited directly, with the height for distance 0; the
            // rings around it follow in WalkCellRings.
            VisitCellFacets(set, h, home, true, true);
            WalkCellRings(rings, column, row, X, Y, visitor, SearchFlags);
            // The facet pass stamped the same edge records.
            set.NextVisitStamp();
            visitor.edges = true;
            VisitCellEdges(set, h, home);
            WalkCellRings(rings, column, row, X, Y, visitor, SearchFlags);
        }
    }
    if (!box_set_walk::WalkStockModelRings(
            set.stockModels, X, Y,
            [&](EvaStockModel& stock, std::int32_t c, std::int32_t dc, std::int32_t r,
                std::int32_t dr) { return stock.VisitShaftCell(*this, c, dc, r, dr); }))
        SearchFlags = kOffStockGrid;
    // Either reason is enough: the grid could not be used, or a walk left flags behind, which
    // includes a stock model whose grid the axis misses.
    const bool fellBack = !gridAnswers || SearchFlags != 0;
    // A grid that did not answer at all covered no area: every area in
    // reach needs the visit then, not only those at the sides it left by.
    if (fellBack)
        VisitSurfaceCollection(set,
                               gridAnswers ? SearchFlags : SearchFlags | EvaBoxSet::kFullVisit);
    else if (set.toolBoxSet)
        // The facet cells never hold the tool box set's segments: a holder
        // wider than they allow would touch them, whatever the grid says.
        ProfileToolBoxSet(*set.toolBoxSet, kToolBoxIdentity);
    return fellBack;
}

void CShaftProfiler::ProfileToolBoxSet(ToolBoxSet& set, const Quaternion& orientation)
{
    SShaftSegmentVisitor visitor{*this};
    VisitToolBoxSetElements(set, visitor, orientation);
}

bool CShaftProfiler::VisitCellFacets(EvaBoxSet& set, double h, std::int32_t cell, bool vertexPass,
                                     bool facetPass)
{
    // Staircase heights count from the tip, whereas the cell lists hold absolute z, so BaseZ is
    // added before comparing.
    const double threshold = h + BaseZ;
    const auto k = static_cast<std::size_t>(cell);
    bool above = false;
    if (vertexPass && k < set.cellVertices.size()) {
        const SCellRange range = set.cellVertices[k];
        // Stops at the first vertex not above the threshold, which requires the cell's list to be
        // ordered from the highest vertex down.
        for (std::uint32_t i = range.begin; i < range.end && set.vertexStore[i]->z > threshold;
             ++i) {
            above = true;
            AddVertexDistance(*set.vertexStore[i]);
        }
    }
    if (facetPass && VisitCellRawFacets(set, cell, threshold,
                                        [&](const Cxyz<float>& a, const Cxyz<float>& b,
                                            const Cxyz<float>& c) { AddFacetDistances(a, b, c); }))
        above = true;
    return above;
}

bool CShaftProfiler::VisitCellEdges(EvaBoxSet& set, double h, std::int32_t cell)
{
    const double threshold = h + BaseZ;
    const auto k = static_cast<std::size_t>(cell);
    if (k >= set.cellEdges.size())
        return false;
    bool above = false;
    const SCellRange range = set.cellEdges[k];
    // The list must be ordered by falling top height, as the loop ends at the first edge that does
    // not rise above the threshold.
    for (std::uint32_t i = range.begin; i < range.end && set.edgeStore[i].top > threshold; ++i) {
        above = true;
        const TessEdge* record = set.edgeStore[i].element;
        // An edge can be listed in several cells; the stamp lets it through once per pass. It
        // still counts as above when it was taken earlier, so the result describes the cell and
        // not the work done.
        if (record && TakeRecordStamp(*record, set.visitStamp))
            AddEdgeDistances(*record->lower, *record->upper);
    }
    return above;
}

bool CShaftProfiler::AreaInReach(const FloatBox& box, std::uint32_t flags) const
{
    // An empty box says nothing about where the area lies, so the area is visited rather than left
    // out.
    if (box.count == 0)
        return true;
    if (box.zmax < BaseZ)
        return false;
    // Without a BoxSet the flags are not looked at and the reach alone decides.
    if (BoxSet && !BoxSet->NeedsFullVisit(box, flags))
        return false;
    // The band above the box's top: every band the box can narrow is no
    // wider.
    const auto entry = 2 * static_cast<std::size_t>(BandOf(box.zmax)) + 2;
    double reach = MaxRadius;
    if (entry < Staircase.profile.size())
        reach = Staircase.profile[entry].radius;
    else if (MaxRadius == -1)
        return true;
    const auto x = static_cast<float>(X), y = static_cast<float>(Y);
    // Zero when the axis lies within the box in this direction, otherwise the gap to the nearer
    // side.
    const float dx = x < box.xmin ? box.xmin - x : (x > box.xmax ? x - box.xmax : 0.0f);
    const float dy = y < box.ymin ? box.ymin - y : (y > box.ymax ? y - box.ymax : 0.0f);
    // RecordDistance takes the allowance off, so geometry that much farther out can still narrow a
    // band. The gaps are tested separately in X and Y: with a reach of 10 and an allowance of 2,
    // gaps of 11 and 11 pass although the corner is about 15.6 away, which costs a visit but loses
    // nothing.
    const auto r = static_cast<float>(reach + std::max(ThicknessXY, 0.0));
    return dx <= r && dy <= r;
}

// The call needs its leading "::", because the plain name would find this member first and not the
// generic walk.
void CShaftProfiler::VisitTessArea(EvaTessBase* area)
{
    ::VisitTessArea(*this, area);
}

bool CShaftProfiler::VisitSurfaceCollection(EvaBoxSet& set, std::uint32_t flags)
{
    bool visited = false;
    for (std::uint64_t i = 0; i < set.GetCount(); ++i) {
        auto* area = dynamic_cast<EvaTessArea*>(set.GetMember(i));
        // Members of other types are passed over. The reach is tested afresh for each area, so
        // narrowing by earlier areas can rule out later ones.
        if (!area || !AreaInReach(area->GetAreaBox(), flags))
            continue;
        VisitTessArea(area);
        visited = true;
    }
    if (set.toolBoxSet)
        ProfileToolBoxSet(*set.toolBoxSet, kToolBoxIdentity);
    // Tells whether an area was visited; the tool box set does not count.
    return visited;
}
