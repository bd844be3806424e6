/*
 * Gathers into a side profile segment the triangles that the grown cutter, standing at the chord's
 * middle point, may reach. Profile tries the raw-facet grid first, ring by ring from the middle
 * point's cell, then the stock models' own cells, and walks whole areas only when one of these
 * could not answer. Grid facets and edge records go straight to AddTriangle, while other facets
 * come through AddFacet, which rotates them first. The steps share searchFlags, where any value
 * but zero calls for the fallback.
 */
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/BoxSet/CellRecordVisits.h"
#include "Machining/BoxSet/CellRingWalk.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/Fibre/SideProfileSegment.h"

namespace {
// The side profile's visitor of the ring walk: the grown cutter's profile
// within its largest radius, above the fixed slice height.
struct SSideProfileRings
{
    SSideProfileSegment& segment;
    EvaBoxSet& set;

    double ProfileHeight(double d2) const { return segment.ProfileHeight(d2); }
    double ThresholdBase() const { return segment.sliceHeight; }
    void VisitCell(std::int32_t cell, double h) { segment.VisitCellFacets(set, cell, h); }
};
}  // namespace

bool SSideProfileSegment::Profile(EvaBoxSet& set)
{
    // A NaN coordinate would count as zero distance in AreaInReach, and a NaN slice height as
    // reached, so such input must stop here.
    if (!std::isfinite(chordMid.x) || !std::isfinite(chordMid.y) || !std::isfinite(sliceHeight))
        ThrowSourceLocationException(kMsgBadInputData);
    set.NextVisitStamp();
    searchFlags = 0;
    const CBoxGrid& g = set.grid;
    const std::int32_t column = g.CellX(chordMid.x), row = g.CellY(chordMid.y);
    // Only the raw-facet lists serve here: a set prepared for a plain
    // cylinder keeps none and is answered by the walk over whole areas.
    const bool gridAnswers =
        set.built && g.rawFacets && column >= 0 && column < g.nx && row >= 0 && row < g.ny;
    if (gridAnswers) {
        const double top = BoxSetTopHeight(set);
        const double h = ProfileHeight(0);
        // With slice height 5, h 0 and top 4 the grid can hold nothing of use: it is skipped, yet
        // counts as having answered, as searchFlags stays 0.
        if (h != -1 && !(top < h + sliceHeight)) {
            // Cells are numbered row by row: column 3, row 2 of a grid 10 wide is cell 23.
            VisitCellFacets(set, column + row * g.nx, h);
            const SCellRingGrid rings = CellRingGridOf(set, top);
            SSideProfileRings visitor{*this, set};
            WalkCellRings(rings, column, row, chordMid.x, chordMid.y, visitor, searchFlags);
        }
    }
    if (!box_set_walk::WalkStockModelRings(
            set.stockModels, chordMid.x, chordMid.y,
            [&](EvaStockModel& stock, std::int32_t c, std::int32_t dc, std::int32_t r,
                std::int32_t dr) { return stock.VisitSideProfileCell(*this, c, dc, r, dr); }))
        searchFlags = kRingStockGridMissed;
    // Whenever the walk over whole areas had to run, the answer says so,
    // also for a middle point off the grid.
    const bool fellBack = !gridAnswers || searchFlags != 0;
    // Triangles already gathered are not withdrawn, so the fallback may offer a facet again.
    if (fellBack)
        VisitSurfaceCollection(set);
    return fellBack;
}

double SSideProfileSegment::ReachRadius() const
{
    return reachCutter.profile.empty() ? 0.0 : reachCutter.profile.back().radius;
}

// Returns -1 beyond the reach, whose rim still counts: with reach 5, a d2 of 25 gets a height and
// 26 gets -1.
double SSideProfileSegment::ProfileHeight(double d2) const
{
    const double reach = ReachRadius();
    if (d2 > reach * reach)
        return -1;
    return reachCutter.HeightAtRadiusSquared(d2);
}

// An unset box counts as in reach. The plan test is made per axis, so it is generous at corners:
// with reach 5, a box 4 away in both x and y passes although it is about 5.7 away.
bool SSideProfileSegment::AreaInReach(const FloatBox& box) const
{
    if (box.count == 0)
        return true;
    const auto x = static_cast<float>(chordMid.x), y = static_cast<float>(chordMid.y);
    const auto reach = static_cast<float>(ReachRadius());
    const float dx = x < box.xmin ? box.xmin - x : (x > box.xmax ? x - box.xmax : 0.0f);
    const float dy = y < box.ymin ? box.ymin - y : (y > box.ymax ? y - box.ymax : 0.0f);
    return dx <= reach && dy <= reach && !(box.zmax < static_cast<float>(sliceHeight));
}

void SSideProfileSegment::AddFacet(const Cxyz<float>& p, const Cxyz<float>& q, const Cxyz<float>& r,
                                   const Quaternion* rotation)
{
    AddTriangle(RotateFacetPoint(p, rotation), RotateFacetPoint(q, rotation),
                RotateFacetPoint(r, rotation));
}

void SSideProfileSegment::AddEdge(const Cxyz<float>& a, const Cxyz<float>& b,
                                  const Quaternion* rotation)
{
    AddEdge(RotateFacetPoint(a, rotation), RotateFacetPoint(b, rotation));
}

bool SSideProfileSegment::VisitCellFacets(EvaBoxSet& set, std::int32_t cell, double h)
{
    return VisitCellRawFacets(set, cell, h + sliceHeight,
                              [&](const Cxyz<float>& a, const Cxyz<float>& b,
                                  const Cxyz<float>& c) { AddTriangle(a, b, c); });
}

void SSideProfileSegment::VisitEdgeRecords(EvaTessArea& area)
{
    for (const TessEdge& record : area.GetEdges()) {
        const Cxyz<float>*a, *b, *c;
        // Compares vertex addresses, not coordinates, to thin out the repeats of a facet met from
        // several of its edge records.
        if (RecordFacet(record, a, b, c) && a < c)
            AddTriangle(*a, *b, *c);
    }
}

// The leading :: below is needed because this method's name hides the free function, which calls
// back into this object.
void SSideProfileSegment::VisitTessArea(EvaTessBase* area, bool facetsElsewhere)
{
    if (facetsElsewhere || !area)
        return;
    // Facets only, but a stock model's cells give their edges too.
    const bool stock = area->GetEntityType() == kTypeStockModel;
    ::VisitTessArea(*this, area, SWalkParts{false, stock, true});
}

bool SSideProfileSegment::VisitSurfaceCollection(EvaBoxSet& set)
{
    bool visited = false;
    for (std::uint64_t i = 0; i < set.GetCount(); ++i) {
        auto* area = dynamic_cast<EvaTessArea*>(set.GetMember(i));
        if (!area || !AreaInReach(area->GetAreaBox()))
            continue;
        if (area->GetEdges().empty())
            VisitTessArea(area, false);
        else
            VisitEdgeRecords(*area);
        // Tells that an area passed the box test, not that it gave a triangle.
        visited = true;
    }
    return visited;
}
