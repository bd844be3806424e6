/*
 * Answers projection and gouge queries from an EvaBoxSet, translating between its boxes, areas and
 * drops and the plain arrays and structs of the two interfaces. Projected facets take one of two
 * routes: the cells under the query's box, when the built grid covers it, or a walk over one
 * member area at a time. Vertical drops go straight to the set's own drop. Nothing is cached here,
 * so answers follow the state of the set, and Prepare is the one call that builds it.
 */
#include "Machining/BoxSet/BoxSetFibreSurfaces.h"

#include <cmath>

#include "Machining/BoxSet/CellRecordVisits.h"
#include "Machining/BoxSet/SliceVisitors.h"
#include "Machining/BoxSet/ToolDropPos.h"

namespace {
// What the slice walk hands on: every facet, already rotated.
class CProjectionFacetTarget
{
public:
    explicit CProjectionFacetTarget(CToolProjectPos& projection) : m_projection(projection) {}
    void AddTriangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c)
    {
        m_projection.VisitFacet(a, b, c);
    }

private:
    // Borrowed for the length of one VisitAreaFacets call.
    CToolProjectPos& m_projection;
};

// Null stands for an index out of range as well as a member that is not an EvaTessArea; callers
// treat both as an area without facets.
EvaTessArea* MemberArea(EvaBoxSet& set, std::int32_t area)
{
    if (area < 0 || static_cast<std::uint64_t>(area) >= set.GetCount())
        return nullptr;
    return dynamic_cast<EvaTessArea*>(set.GetMember(static_cast<std::uint64_t>(area)));
}
}  // namespace

std::int32_t CBoxSetProjectionSurfaces::AreaCount() const
{
    return static_cast<std::int32_t>(m_set.GetCount());
}

bool CBoxSetProjectionSurfaces::AreaBox(std::int32_t area, float (&box)[6]) const
{
    const EvaTessArea* member = MemberArea(m_set, area);
    // On false the caller's array is left as it was.
    if (!member || member->GetAreaBox().count == 0)
        return false;
    const FloatBox& b = member->GetAreaBox();
    const float values[6] = {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax};
    std::copy(values, values + 6, box);
    return true;
}

void CBoxSetProjectionSurfaces::VisitAreaFacets(std::int32_t area,
                                                CToolProjectPos& projection) const
{
    EvaTessArea* member = MemberArea(m_set, area);
    if (!member)
        return;
    FloatBox reach;
    reach.count = 1;
    reach.xmin = projection.box[0];
    reach.xmax = projection.box[1];
    reach.ymin = projection.box[2];
    reach.ymax = projection.box[3];
    reach.zmin = projection.box[4];
    reach.zmax = projection.box[5];
    CProjectionFacetTarget target(projection);
    TSliceVisitor<CProjectionFacetTarget> visitor(target, reach, EUnsetBox::kVisited);
    // Only grids and trimming strips carry boxes in this walk; raw and triangulated areas are
    // walked without a box test per strip.
    VisitTessArea(visitor, member, SWalkParts{false, false, true});
}

namespace {
// The first and last cell along an axis that the closed interval reaches,
// when the interval lies inside the grid's range; a low end exactly on a
// boundary also takes the cell below, where a facet may end on it.
bool CellsWithin(double low, double high, double gridLow, double gridHigh,
                 const TArray<double>& bounds, std::int32_t first, std::int32_t last,
                 std::pair<std::int32_t, std::int32_t>& cells)
{
    // The caller looks up first and last before this test, so they may be -1 or the cell count;
    // the test must come before the index into bounds. A bound that is not a number fails it too.
    if (!(low > gridLow && high < gridHigh))
        return false;
    cells = {first, last};
    // With bounds 0, 10, 20 and low 10 the lookup gives cell 1, and the walk starts at cell 0.
    if (cells.first >= 1 && bounds[static_cast<std::size_t>(cells.first)] == low)
        --cells.first;
    return true;
}
}  // namespace

bool CBoxSetProjectionSurfaces::VisitFiledFacets(CToolProjectPos& projection) const
{
    const CBoxGrid& g = m_set.grid;
    // Each false is returned before any facet is handed on, so falling back to the area walk
    // repeats none.
    if (!m_set.built || !g.rawFacets ||
        m_set.cellRawFacets.size() != static_cast<std::size_t>(g.count))
        return false;
    const float* box = projection.box;
    std::pair<std::int32_t, std::int32_t> columns, rows;
    if (!CellsWithin(box[0], box[1], g.xmin, g.xmax, g.xBounds, g.CellX(box[0]), g.CellX(box[1]),
                     columns) ||
        !CellsWithin(box[2], box[3], g.ymin, g.ymax, g.yBounds, g.CellY(box[2]), g.CellY(box[3]),
                     rows))
        return false;
    // Entries run from the highest down: the first below the box's floor
    // ends the cell.
    const double threshold = std::nextafter(box[4], -HUGE_VALF);
    // The stored corners serve only while they match the facet store in length; otherwise the
    // records are walked.
    if (m_set.rawFacetEntries.size() != m_set.rawFacetStore.size()) {
        m_set.NextVisitStamp();
        const auto visit = [&](const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c) {
            projection.VisitFacet(a, b, c);
        };
        for (std::int32_t row = rows.first; row <= rows.second; ++row)
            for (std::int32_t column = columns.first; column <= columns.second; ++column)
                VisitCellRawFacets(m_set, column + row * g.nx, threshold, visit);
        return true;
    }
    // The same entries in the same order as the records' walk, each facet
    // once under a fresh mark.
    const std::uint32_t mark = m_set.NextRawFacetMark();
    const auto visit = [&](const SFacetCorners& f) {
        // The stored bounds spare the corner work for facets outside the box.
        if (!projection.MissesBox(f.bounds))
            projection.VisitBoxedFacet(f.corner[0], f.corner[1], f.corner[2]);
    };
    for (std::int32_t row = rows.first; row <= rows.second; ++row)
        for (std::int32_t column = columns.first; column <= columns.second; ++column)
            VisitCellFacetCorners(m_set, column + row * g.nx, threshold, mark, visit);
    return true;
}

bool CBoxSetProjectionSurfaces::AreaFiled(std::int32_t area) const
{
    const EvaTessArea* member = MemberArea(m_set, area);
    if (!member || member->GetEdges().empty())
        return false;
    const FloatBox& box = member->GetAreaBox();
    // BoxesOverlap ignores the count word, so an unset box has to be accepted before it.
    return box.count == 0 || BoxesOverlap(box, m_set.grid.box);
}

SProjectionDrop CBoxSetProjectionSurfaces::DropCutter(const CCutter& cutter, double x, double y,
                                                      double startTip) const
{
    const CToolDropPos drop = m_set.DropCutterPos(x, y, startTip, cutter);
    SProjectionDrop out;
    out.tipHeight = drop.TipZ;
    // A tip that stays exactly at startTip counts as untouched.
    out.touched = drop.TipZ > startTip;
    // Relative to the tip: contact (11, 5, 2.5) with the tip at (10, 5, 2) gives (1, 0, 0.5).
    out.point = drop.ContactPoint - Cxyz<double>{drop.X, drop.Y, drop.TipZ};
    out.normal = drop.ContactNormal;
    out.index = drop.Segment;
    out.corner = drop.ContactByNormal != 0;
    return out;
}

double CBoxSetGougeSurfaces::ReferenceHeight() const
{
    const EvaBoxSet& set = *m_set.Get();
    if (set.built)
        return set.grid.box.zmax;
    const FloatBox& extent = set.GetExtents();
    return extent.count == 0 ? 0 : extent.zmax;
}

void CBoxSetGougeSurfaces::Extent(float (&extent)[7]) const
{
    const FloatBox& b = m_set->GetExtents();
    // The count comes first, so every bound sits one place later than in AreaBox's six values:
    // index 4 is ymax here, zmin there.
    const float values[7] = {
        static_cast<float>(b.count), b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax};
    std::copy(values, values + 7, extent);
}

void CBoxSetGougeSurfaces::Prepare(const CCutter& cutter, const float (&box)[7], float distance)
{
    FloatBox over;
    // Any nonzero count becomes 1; only set or unset matters.
    over.count = box[0] != 0 ? 1 : 0;
    over.xmin = box[1];
    over.xmax = box[2];
    over.ymin = box[3];
    over.ymax = box[4];
    over.zmin = box[5];
    over.zmax = box[6];
    m_set->BuildForCutter(box[5], cutter.radius, cutter.cornerRadius, over, distance);
}

double CBoxSetGougeSurfaces::Drop(const CCutter& tool, double x, double y, double startTip) const
{
    return m_set->DropCutterPos(x, y, startTip, tool).TipZ;
}
