#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Display/EvaTessArea.h"
#include "Display/TessEdge.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/BoxSet/CellRecordVisits.h"
#include "Machining/BoxSet/CellRingWalk.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/StockModel/EvaStockModel.h"
#include "Machining/Tools/CutterCornerHeight.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/ToolBoxSet/KernelSegmentVisitors.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"

namespace {
// Rounding of a cell's top against a threshold built from a bound of the
// profile instead of the profile: a cell is passed over only when it lies
// lower than this, in mm and in parts of the heights.
constexpr double kFloorSlack = 1e-10;
constexpr double kFloorSlackPerMm = 1e-13;

// A facet's contact point lies within the cutter's reach of the axis but
// for the rounding of its offset: a facet's box is out of reach only this
// much farther, in mm.
constexpr double kFacetReachSlack = 1e-6;

// An offset facet's top is its highest height in the cell rounded to
// float: this many parts of it, a dozen times the rounding, stand for it.
constexpr double kOffsetTopSlack = 1e-6;

// An edge entry's packed piece stands within this of the piece itself:
// half a step across the cell's diagonal, plus room for the rounding of the
// cell's bounds and of the piece's parameters, in mm.
constexpr double kPieceSlack = 1e-6;
// An entry's top is the piece's highest height rounded to float: twice the
// rounding, in parts of the height, stands for it.
constexpr double kTopRounding = 1.2e-7;

// A lead's contact stands this many parts of its height, in mm above 1 mm,
// above the height the walk is told it reaches: several times the rounding
// of the lists' float tops, by which a bound of the walk may fall short of
// a contact.
constexpr double kLeadSlack = 1e-6;

// Near the rim of the corner its height grows without bound against the
// squared distance, and the rounding of that distance would outgrow any
// slack in the height: a rise this near the corner radius, in parts of it,
// is taken to clear the whole corner.
constexpr double kCornerRimBand = 1e-4;

// Whether the segment p q, in plan and relative to the axis, lies farther
// from the axis than the squared distance limit: the nearest point's
// distance compared without its division, and without branches, since
// which case holds follows no pattern from one entry to the next. When the
// nearest point is an end, the other end is no nearer; inside, both ends
// are at least as far as the line.
bool SegmentFartherThan(double px, double py, double qx, double qy, double limit2)
{
    const double dx = qx - px, dy = qy - py;
    const double along = -(px * dx + py * dy);
    const double length2 = dx * dx + dy * dy;
    const double cross = px * dy - py * dx;
    const bool ends = (px * px + py * py > limit2) & (qx * qx + qy * qy > limit2);
    const bool outside = (along <= 0) | (along >= length2);
    return ends & (outside | (cross * cross > limit2 * length2));
}

// The squared distance within which a cutter of one analytic row (flat,
// bull-nose or ball, no bulge) stands less than rise above its tip: its
// corner r - sqrt(r^2 - e^2), e the distance beyond the flat, stays below
// rise while e^2 < rise (2r - rise). Infinite where the whole corner does.
double RiseRadiusSquared(const CCutter& c, double rise)
{
    const double r = c.cornerRadius;
    if (!(rise < r * (1 - kCornerRimBand)))
        return std::numeric_limits<double>::infinity();
    const double e2 = rise * (2 * r - rise);
    if (c.kind == kCutterBall)
        return e2;
    const double e = c.flatRadius + std::sqrt(e2);
    return e * e;
}

// A cutter of one analytic row and no bulge: its height inverts in closed
// form (RiseRadiusSquared).
bool IsAnalyticRow(const CCutter& c)
{
    return c.bulgeDepth == 0 && c.profile.size() == 1 && c.kind != kCutterOutline;
}

// The cutter's largest radius: how far from the axis anything can touch it.
double ReachOf(const CCutter& c)
{
    return c.profile.empty() ? 0.0 : c.profile.back().radius;
}

// The low 28 bits of an edge flag word take the stamp; bits 28 to 31 stay.
void Stamp(std::uint32_t& word, std::int32_t stamp)
{
    word = (word & ~EvaBoxSet::kStampMask) |
           (static_cast<std::uint32_t>(stamp) & EvaBoxSet::kStampMask);
}

// The flag word of a list entry's record; null for an entry without a
// record, or whose area keeps no flag word for it.
std::uint32_t* FlagWordOf(const TessEdge* edge)
{
    if (!edge || !edge->owner)
        return nullptr;
    TArray<std::uint32_t>& flags = edge->owner->GetEdgeFlags();
    const std::size_t i = edge->owner->EdgeIndex(edge);
    return i < flags.size() ? &flags[i] : nullptr;
}

// The piece an entry packs (SCellEntry), in mm from its cell's low corner.
struct SPackedPiece
{
    double x0, y0, x1, y1;
};
SPackedPiece UnpackPiece(std::uint32_t packed, double stepX, double stepY)
{
    return {(packed & 0x7f) * stepX, (packed >> 7 & 0x7f) * stepY, (packed >> 14 & 0x7f) * stepX,
            (packed >> 21 & 0x7f) * stepY};
}

// The edge walk after a facet walk reads only cells the facet walk read, in
// the same order and at the same profile heights: the tip has only risen
// since, and every test that passes a cell over, closes a side or ends a
// direction holds at a higher tip as well, while a cell whose top stood at
// or below its threshold then stands below it now. So the facet walk writes
// down the cells whose tops stood above their thresholds, and the edge walk
// reads those instead of walking the rings again; a walk that outgrows the
// room walks them again.
struct SRingReplay
{
    static constexpr std::size_t kRoom = 512;
    std::int32_t cells[kRoom];
    double heights[kRoom];
    std::size_t count = 0;
    bool overflowed = false;

    void Add(std::int32_t cell, double h)
    {
        if (count == kRoom) {
            overflowed = true;
            return;
        }
        cells[count] = cell;
        heights[count] = h;
        ++count;
    }
};

// The drop's visitor of the ring walk: the cutter's profile within its
// largest radius, above the current tip less the slope depth.
struct SDropRings
{
    CToolDropPos& drop;
    EvaBoxSet& set;
    double reach2;
    bool edges;
    bool vertexPass;
    bool facetPass;
    // The edge pass visits each cell's vertices first: one walk for both.
    bool withVertices = false;
    // The cell tops bound every vertex and entry of their cells.
    bool topsBound = false;
    // Where the facet walk writes down the cells it read (SRingReplay).
    SRingReplay* replay = nullptr;
    // The cutter is one analytic row without a bulge (RiseRadiusSquared).
    bool analyticRow = false;
    // The set's window about the home cell holds every cell in reach, on
    // the grid (WalkWindow); null when the rings are walked by their sides.
    const SCellRingOrder* window = nullptr;

    double ProfileHeight(double d2) const
    {
        return d2 > reach2 ? -1.0 : ProfileHeightAtRadiusSquared(*drop.Cutter, d2);
    }
    // A stopped drop has nothing left in reach: the walk closes every side.
    double ThresholdBase() const
    {
        return drop.Stopped() ? std::numeric_limits<double>::infinity()
                              : drop.PassZ() - drop.Cutter->bulgeDepth;
    }
    // Whether a list's first entry, its highest, stands above the cell's
    // threshold: most cells in reach hold nothing that high, and this
    // spares them the visits.
    static bool AnyAbove(const SCellRange& range, const TArray<SCellEntry>& store, double t)
    {
        return range.begin < range.end && store[range.begin].top > t;
    }
    bool VerticesAbove(std::int32_t cell, double t) const
    {
        const SCellRange& range = set.cellVertices[static_cast<std::size_t>(cell)];
        return range.begin < range.end && set.vertexStore[range.begin]->z > t;
    }
    // Most cells in reach hold nothing above their threshold; their top
    // says so before the profile's roots: against the distance within
    // which a cutter of one analytic row stays below it, else against a
    // floor of the profile.
    bool PassesBelow(std::int32_t cell, double d2) const
    {
        if (!topsBound || d2 > reach2)
            return false;
        const double base = ThresholdBase();
        // A stopped drop's base is infinite: the walk closes its sides
        // through the reach test, and the rise would be no number.
        if (!std::isfinite(base))
            return false;
        return TopPassesBelow(set.cellTops[static_cast<std::size_t>(cell)], d2, base);
    }
    // The same for a top at d2 against a finite threshold base.
    bool TopPassesBelow(double top, double d2, double base) const
    {
        const double rise =
            top + kFloorSlack + kFloorSlackPerMm * (std::fabs(top) + std::fabs(base)) - base;
        if (analyticRow)
            return !(rise > 0) || !(d2 < RiseRadiusSquared(*drop.Cutter, rise));
        return rise <= ProfileHeightFloorAtRadiusSquared(*drop.Cutter, d2);
    }
    void VisitCell(std::int32_t cell, double h)
    {
        if (drop.Stopped())
            return;
        const auto k = static_cast<std::size_t>(cell);
        const double t = h + drop.PassZ() - drop.Cutter->bulgeDepth;
        if (topsBound && !(set.cellTops[k] > t))
            return;
        if (!edges) {
            if (replay)
                replay->Add(cell, h);
            const bool vertices = vertexPass && VerticesAbove(cell, t);
            const bool facets = facetPass && AnyAbove(set.cellRawFacets[k], set.rawFacetStore, t);
            if (vertices || facets)
                drop.VisitCellFacets(set, cell, h, vertices, facets);
            return;
        }
        if (withVertices && VerticesAbove(cell, t)) {
            drop.VisitCellFacets(set, cell, h, true, false);
            if (drop.Stopped())
                return;
        }
        if (AnyAbove(set.cellEdges[k], set.edgeStore, h + drop.PassZ() - drop.Cutter->bulgeDepth))
            drop.VisitCellEdges(set, cell, h);
    }

    // The rings by the window's order, or by their sides.
    void WalkRings(const SCellRingGrid& rings, std::int32_t column, std::int32_t row)
    {
        if (window)
            WalkWindow(column, row);
        else
            WalkCellRings(rings, column, row, drop.X, drop.Y, *this, drop.searchFlags);
    }
    // The cells WalkCellRings would read, in its order, without its sides:
    // with the cell tops bounding their lists, a cell the sides close on,
    // jump over or leave behind out of reach has its top at or below its
    // threshold, then and at every later, higher, tip, and its visit reads
    // nothing; so every cell in reach is tested, in the walk's order, by
    // the same tests. The distances add the same two parts as the walk's.
    // Most cells pass below from the start: one sweep without branches
    // keeps those that may not, and only they are tested as the tip rises.
    void WalkWindow(std::int32_t column, std::int32_t row)
    {
        using cell_ring_walk::AcrossSquared;
        const double base = ThresholdBase();
        if (!std::isfinite(base))
            return;
        const CBoxGrid& g = set.grid;
        const SCellRingOrder& order = *window;
        constexpr std::int32_t kWidest = 2 * SCellRingOrder::kMaxHalfWidth + 1;
        double acrossX[kWidest], acrossY[kWidest];
        for (std::int32_t i = -order.columns; i <= order.columns; ++i)
            acrossX[i + order.columns] = AcrossSquared(g.xBounds, g.nx, column, i, drop.X);
        for (std::int32_t j = -order.rows; j <= order.rows; ++j)
            acrossY[j + order.rows] = AcrossSquared(g.yBounds, g.ny, row, j, drop.Y);
        const std::int32_t home = column + row * g.nx;
        const float* tops = set.cellTops.data() + home;
        std::uint16_t kept[kWidest * kWidest];
        std::size_t n = 0;
        std::uint32_t k = 0;
        for (std::size_t ring = 0; ring < order.ringEnds.size(); ++ring) {
            // A cell of ring i lies i columns or i rows out, and the rings
            // after it farther.
            const auto i = static_cast<std::int32_t>(ring) + 1;
            double nearest = std::numeric_limits<double>::infinity();
            if (i <= order.columns)
                nearest = std::min(acrossX[order.columns - i], acrossX[order.columns + i]);
            if (i <= order.rows)
                nearest = std::min({nearest, acrossY[order.rows - i], acrossY[order.rows + i]});
            if (nearest > reach2)
                break;
            for (; k < order.ringEnds[ring]; ++k) {
                const SCellRingStep& step = order.steps[k];
                const double d2 = acrossX[step.column] + acrossY[step.row];
                const bool may = (d2 <= reach2) & !TopPassesBelow(tops[step.cell], d2, base);
                kept[n] = static_cast<std::uint16_t>(k);
                n += may ? 1 : 0;
            }
        }
        for (std::size_t m = 0; m < n && !drop.Stopped(); ++m) {
            const SCellRingStep& step = order.steps[kept[m]];
            const double d2 = acrossX[step.column] + acrossY[step.row];
            const std::int32_t cell = home + step.cell;
            if (PassesBelow(cell, d2))
                continue;
            const double h = ProfileHeight(d2);
            if (h != -1)
                VisitCell(cell, h);
        }
    }

    // The home cell's vertices and raw facets, then the rings', written down
    // in replay; true when the replay holds every cell read.
    bool WalkForFacets(const SCellRingGrid& rings, std::int32_t column, std::int32_t row,
                       SRingReplay& cells)
    {
        drop.VisitCellFacets(set, column + row * set.grid.nx, 0, vertexPass, facetPass);
        replay = &cells;
        WalkRings(rings, column, row);
        replay = nullptr;
        return !cells.overflowed;
    }
    // The home cell's edges (with its vertices when they ride along), then
    // the rings': the cells of the replay, or walked anew without one.
    void WalkForEdges(const SCellRingGrid& rings, std::int32_t column, std::int32_t row,
                      const SRingReplay* cells)
    {
        const std::int32_t home = column + row * set.grid.nx;
        edges = true;
        if (withVertices)
            drop.VisitCellFacets(set, home, 0, true, false);
        if (!drop.Stopped())
            drop.VisitCellEdges(set, home, 0);
        if (cells) {
            for (std::size_t i = 0; i < cells->count; ++i)
                VisitCell(cells->cells[i], cells->heights[i]);
        } else {
            WalkRings(rings, column, row);
        }
    }
};
// Whether a facet, by its box, can lift a cutter of one analytic row above
// the tip: its contact lies inside it, within reach of the axis, as high as
// the facet there less the profile's height at its distance, so a facet out
// of reach, or whose top stands no higher than the profile at the box's
// nearest point above the tip, cannot.
struct SFacetBoxTest
{
    double x, y;
    double reach2;  // mm^2, with kFacetReachSlack
    const CCutter& cutter;

    bool BelowTip(const SFacetBounds& box, double tipZ) const
    {
        const double dx = x < box.low[0] ? box.low[0] - x : (x > box.high[0] ? x - box.high[0] : 0);
        const double dy = y < box.low[1] ? box.low[1] - y : (y > box.high[1] ? y - box.high[1] : 0);
        const double d2 = dx * dx + dy * dy;
        if (d2 > reach2)
            return true;
        const double top = box.high[2];
        const double rise =
            top + kFloorSlack + kFloorSlackPerMm * (std::fabs(top) + std::fabs(tipZ)) - tipZ;
        return rise <= ProfileHeightFloorAtRadiusSquared(cutter, d2);
    }
};
}  // namespace

bool SameCutterProfile(const CCutter& a, const CCutter& b)
{
    return a.kind == b.kind && a.radius == b.radius && a.cornerRadius == b.cornerRadius &&
           a.profile.size() == b.profile.size() &&
           std::equal(a.profile.begin(), a.profile.end(), b.profile.begin());
}

bool CToolDropPos::AreaInReach(const FloatBox& box) const
{
    if (box.count == 0)
        return true;
    return PlanInReach(box) && !(box.zmax < static_cast<float>(TipZ - Cutter->bulgeDepth));
}

bool CToolDropPos::PlanInReach(const FloatBox& box) const
{
    if (box.count == 0)
        return true;
    const auto reach = static_cast<float>(ReachOf(*Cutter));
    const auto x = static_cast<float>(X), y = static_cast<float>(Y);
    const float dx = x < box.xmin ? box.xmin - x : (x > box.xmax ? x - box.xmax : 0.0f);
    const float dy = y < box.ymin ? box.ymin - y : (y > box.ymax ? y - box.ymax : 0.0f);
    return dx <= reach && dy <= reach;
}

bool CToolDropPos::VisitCellFacets(EvaBoxSet& set, std::int32_t cell, double h, bool vertexPass,
                                   bool facetPass)
{
    const double s = Cutter->bulgeDepth;
    bool any = false;
    if (vertexPass) {
        const SCellRange range = set.cellVertices[static_cast<std::size_t>(cell)];
        for (std::uint32_t k = range.begin; k < range.end; ++k) {
            const Cxyz<float>& p = *set.vertexStore[k];
            if (!(p.z > h + PassZ() - s))
                break;
            any = true;
            const double before = TipZ;
            DropOnVertex(p, Smoothing, 0);
            NoteWalkContact(EvaBoxSet::SDropLead::kVertex, k, before);
            if (Stopped())
                return any;
        }
    }
    if (facetPass) {
        // A smoothed facet's patch is read through its records.
        if ((!Smoothing || m_skipBottom) && !set.rawFacetEntries.empty() &&
            set.rawFacetEntries.size() == set.rawFacetStore.size())
            return VisitCellFacetCopies(set, cell, h) || any;
        const SCellRange range = set.cellRawFacets[static_cast<std::size_t>(cell)];
        for (std::uint32_t k = range.begin; k < range.end; ++k) {
            const SCellEntry& entry = set.rawFacetStore[k];
            if (!(entry.top > h + PassZ() - s))
                break;
            any = true;
            VisitRawFacetRecord(entry);
            if (Stopped())
                return any;
        }
    }
    return any;
}

std::uint32_t* CToolDropPos::UnstampedRecordWord(const SCellEntry& entry)
{
    // An element filed without its record cannot be read here: the whole
    // areas answer for it.
    std::uint32_t* word = FlagWordOf(entry.element);
    if (!word) {
        searchFlags |= EvaBoxSet::kFullVisit;
        return nullptr;
    }
    if ((*word & EvaBoxSet::kStampMask) == static_cast<std::uint32_t>(m_stamp))
        return nullptr;
    return word;
}

void CToolDropPos::VisitRawFacetRecord(const SCellEntry& entry)
{
    std::uint32_t* word = UnstampedRecordWord(entry);
    if (!word)
        return;
    const SDropFacet f = FacetFromEdgeRecord(*entry.element);
    if (f.p[2] && f.e[2])
        DropOnFacet(f, m_skipBottom ? 1 : 0);
    Stamp(*word, m_stamp);
}

bool CToolDropPos::VisitCellFacetCopies(EvaBoxSet& set, std::int32_t cell, double h)
{
    if (m_facetMark == 0)
        m_facetMark = set.NextRawFacetMark();
    const double s = Cutter->bulgeDepth;
    // A facet's contact lies inside it, as high as the facet there less the
    // profile's height at its distance: only a cutter whose profile bounds
    // that from below (one analytic row, no bulge) passes facets by box.
    const bool boxes = IsAnalyticRow(*Cutter);
    const double reach = Cutter->profile.back().radius + kFacetReachSlack;
    const SFacetBoxTest box{X, Y, reach * reach, *Cutter};
    const SCellRange range = set.cellRawFacets[static_cast<std::size_t>(cell)];
    const SFacetEntry* entries = set.rawFacetEntries.data();
    std::uint32_t* marks = set.rawFacetMarks.data();
    bool any = false;
    for (std::uint32_t k = range.begin; k < range.end; ++k) {
        const SFacetEntry& entry = entries[k];
        if (!(entry.top > h + PassZ() - s))
            break;
        any = true;
        // An entry without a facet, or whose facet the copies cannot stand
        // for, is read through its record.
        if (entry.facet & SFacetEntry::kRecordFacet) {
            VisitRawFacetRecord(set.rawFacetStore[k]);
        } else {
            if (marks[entry.facet] == m_facetMark)
                continue;
            marks[entry.facet] = m_facetMark;
            const SFacetCorners& f = set.rawFacetCorners[entry.facet];
            if (boxes && box.BelowTip(f.bounds, PassZ()))
                continue;
            DropOnFacetPlane(f.corner[0], f.corner[1], f.corner[2], m_skipBottom ? 1 : 0);
        }
        if (Stopped())
            return any;
    }
    return any;
}

bool CToolDropPos::VisitCellEdges(EvaBoxSet& set, std::int32_t cell, double h)
{
    const CCutter& cutter = *Cutter;
    const double s = cutter.bulgeDepth;
    bool any = false;
    // Every contact of an edge is made at a point of it, as high as that
    // point less the profile's height at its distance, and the point lies in
    // a cell that files the edge: an entry whose piece, at its top and at
    // its least distance, cannot lift the tip is left to the edge's other
    // cells, unstamped. Only for a cutter of one analytic row, whose height
    // inverts in closed form; a bulge reaches under the profile.
    const bool pieces = m_piece.stepX > 0;
    double x0 = 0, y0 = 0;
    bool placed = false;
    // The copies of the edges' ends, where the set keeps them, spare each
    // entry the loads of its record and flag word.
    const bool copies =
        !set.edgeEntryPlaces.empty() && set.edgeEntryPlaces.size() == set.edgeStore.size();
    if (copies && m_edgeMark == 0)
        m_edgeMark = set.NextEdgeMark();
    const SCellRange range = set.cellEdges[static_cast<std::size_t>(cell)];
    for (std::uint32_t k = range.begin; k < range.end; ++k) {
        const SCellEntry& entry = set.edgeStore[k];
        if (!(entry.top > h + PassZ() - s))
            break;
        any = true;
        if (m_skipValleys && entry.Valley())
            continue;
        if (pieces && (entry.packed & SCellEntry::kPieceKnown)) {
            if (!placed) {
                // cell / nx through the reciprocal: the quotient's fraction
                // is at least 0.5 / nx away from a whole number.
                const CBoxGrid& g = set.grid;
                const auto row = static_cast<std::int32_t>((cell + 0.5) * m_piece.perRow);
                x0 = g.xBounds[static_cast<std::size_t>(cell - row * g.nx)] - X;
                y0 = g.yBounds[static_cast<std::size_t>(row)] - Y;
                placed = true;
            }
            const double rise =
                entry.top + kTopRounding * std::fabs(entry.top) + kFloorSlack - PassZ();
            const double limit2 =
                std::min(RiseRadiusSquared(cutter, rise) + m_piece.slack2, m_piece.reach2);
            const SPackedPiece piece = UnpackPiece(entry.packed, m_piece.stepX, m_piece.stepY);
            if (SegmentFartherThan(x0 + piece.x0, y0 + piece.y0, x0 + piece.x1, y0 + piece.y1,
                                   limit2))
                continue;
        }
        const std::uint32_t place = copies ? set.edgeEntryPlaces[k] : EvaBoxSet::kRecordEdge;
        const double before = TipZ;
        if (place != EvaBoxSet::kRecordEdge) {
            if (set.edgeMarks[place] == m_edgeMark)
                continue;
            set.edgeMarks[place] = m_edgeMark;
            const auto& ends = set.edgeEnds[place];
            DropOnEdgeEnds(ends[0], ends[1]);
        } else if (std::uint32_t* word = UnstampedRecordWord(entry)) {
            DropOnEdgeRecord(*entry.element, *word);
            Stamp(*word, m_stamp);
        }
        NoteWalkContact(EvaBoxSet::SDropLead::kEdge, k, before);
        if (Stopped())
            return any;
    }
    return any;
}

bool CToolDropPos::VisitSurfaceCollection(EvaBoxSet& set)
{
    if (set.GetCount() == 0)
        return false;
    // The stock models' rings met every cell in reach of each of them, as
    // a whole walk of the model meets them, and without a lead read no tie
    // of the same contact met twice changes the drop: the whole areas walk
    // only the other members then.
    const bool stocksMet = m_stockRingsWalked && !m_leads;
    bool any = false;
    for (std::uint64_t i = 0; i < set.GetCount(); ++i) {
        auto* area = dynamic_cast<EvaTessArea*>(set.GetMember(i));
        if (!area || !AreaInReach(area->GetAreaBox()))
            continue;
        any = true;
        if (stocksMet && std::find(set.stockModels.begin(), set.stockModels.end(),
                                   static_cast<EvaTessBase*>(area)) != set.stockModels.end())
            continue;
        if (!area->GetEdges().empty())
            VisitEdgeRecords(*this, *area, true);
        else
            VisitTessArea(*this, area);
    }
    return any;
}

struct CToolDropPos::SHomeCell
{
    std::int32_t column;
    std::int32_t row;
    std::int32_t index;  // column + row * the grid's columns
};

// Which lists of the set answer the drop: the home cell's offset facets only
// for the cutter they were filed for; without them the raw facets with their
// bottom contacts. A set that keeps neither for this cutter leaves the drop
// to the whole areas.
struct CToolDropPos::SCellPasses
{
    bool answered = true;  // the lists below hold every contact the cells can
    bool homeOffsetFacets = false;
    bool ringFacets = false;
    // The home cell's offset facets made the bottom contacts: the rings'
    // facets make only those of the higher profile rows.
    bool skipBottom = false;
};

void CToolDropPos::RequireFiniteQuery() const
{
    if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(TipZ) || !Cutter)
        ThrowSourceLocationException(kMsgBadInputData);
}

// None off the grid, or when the set has no cells or the cutter no profile
// to walk them with.
std::optional<CToolDropPos::SHomeCell> CToolDropPos::HomeCell(const EvaBoxSet& set) const
{
    if (!set.built || Cutter->profile.empty())
        return std::nullopt;
    const CBoxGrid& g = set.grid;
    const std::int32_t column = g.CellX(X);
    const std::int32_t row = g.CellY(Y);
    if (column < 0 || column >= g.nx || row < 0 || row >= g.ny)
        return std::nullopt;
    return SHomeCell{column, row, column + row * g.nx};
}

CToolDropPos::SCellPasses CToolDropPos::CellPassesFor(const EvaBoxSet& set) const
{
    const CCutter& cutter = *Cutter;
    const bool plain = IsPlainCylinder(cutter);
    const bool offsetLists =
        set.grid.cutter.kind != 0 && SameCutterProfile(set.grid.cutter, cutter);
    SCellPasses passes;
    if (!FullSearch && offsetLists) {
        passes.homeOffsetFacets = true;
        passes.ringFacets = !plain;
        passes.skipBottom = true;
    } else if (set.grid.rawFacets) {
        passes.ringFacets = true;
    } else if (offsetLists && plain) {
        passes.homeOffsetFacets = true;
    } else {
        passes.answered = false;
    }
    if (passes.ringFacets && !set.grid.rawFacets)
        passes.answered = false;
    return passes;
}

// An unsmoothed drop on unsmoothed facets of a cutter that is its corner
// alone: one analytic row, no bulge.
bool CToolDropPos::CornerAloneUnsmoothed(const EvaBoxSet& set) const
{
    return !Smoothing && !set.grid.smoothedFacets && IsAnalyticRow(*Cutter);
}

namespace {
// How far ahead of the axis its region reaches along the last step: this
// many steps, and at most this part of the cutter's reach; longer serves
// more drops with a looser list.
constexpr double kRegionSteps = 5;
constexpr double kRegionReachPart = 1.0 / 6;
// An element's bound over a region stands this much above its top less the
// profile's height at its nearest, in mm and in parts of the height: ten
// times the kernels' rounding, so that a contact tying with the tip is
// still read.
constexpr double kRegionBoundSlack = 1e-9;
// Rounding of a squared distance, in parts of it.
constexpr double kRegionDistanceSlack = 1e-9;

bool RegionHolds(const EvaBoxSet::SDropRegion& region, double x, double y)
{
    return region.live && x >= region.low[0] && x <= region.high[0] && y >= region.low[1] &&
           y <= region.high[1];
}

// The highest contact an element of that top at the squared distance from
// the region can make there, with the rounding of both; none beyond reach.
double RegionBound(const CCutter& c, double top, double d2, double reach2)
{
    if (d2 > reach2)
        return -std::numeric_limits<double>::infinity();
    const double near2 = std::max(d2 - kRegionDistanceSlack * (1 + d2), 0.0);
    return top + kRegionBoundSlack * (1 + std::fabs(top)) - ProfileHeightAtRadiusSquared(c, near2);
}
}  // namespace

bool CToolDropPos::Drop(EvaBoxSet& set)
{
    RequireFiniteQuery();
    const CToolDropPos start = *this;
    const std::optional<SHomeCell> home = HomeCell(set);
    const bool regions = home && RegionApplies(set, *home);
    if (regions) {
        if (!RegionHolds(set.dropRegion, X, Y))
            GatherRegion(set);
        if (DropOnRegion(set, *home)) {
            NoteRegionDrop(set, start.TipZ);
            return false;
        }
        *this = start;
    }
    bool fellBack = DropOnce(set, true);
    if (LeadMayNameAnother()) {
        *this = start;
        fellBack = DropOnce(set, false);
    }
    if (regions)
        NoteRegionDrop(set, start.TipZ);
    return fellBack;
}

bool CToolDropPos::RegionApplies(const EvaBoxSet& set, const SHomeCell& home) const
{
    // The walk it stands for reads the window of reach tops, with no flag
    // that sends it further: the home cell's offset facets, then the
    // rings' vertices and the edges but valleys, every element with its
    // record.
    const SCellPasses passes = CellPassesFor(set);
    return LeadApplies(set, home) && passes.homeOffsetFacets && !passes.ringFacets &&
           set.grid.rawFacets != 0 && set.cellTops.size() == set.cellEdges.size() &&
           !set.reachRings.steps.empty() && set.stockModels.empty() && !set.toolBoxSet &&
           Cutter->bulgeDepth == 0 &&
           set.dropRegion.list.capacity() >= EvaBoxSet::SDropRegion::kRoom;
}

void CToolDropPos::NoteRegionDrop(EvaBoxSet& set, double startZ) const
{
    EvaBoxSet::SDropRegion& region = set.dropRegion;
    region.hasLast = true;
    region.lastX = X;
    region.lastY = Y;
    region.lastRose = TipZ > startZ && std::isfinite(TipZ);
    region.lastContact = ContactPoint;
}

void CToolDropPos::GatherRegion(EvaBoxSet& set) const
{
    EvaBoxSet::SDropRegion& region = set.dropRegion;
    region.live = false;
    const double ux = X - region.lastX, uy = Y - region.lastY;
    const double step = std::sqrt(ux * ux + uy * uy);
    const CCutter& c = *Cutter;
    const double reach = ReachOf(c);
    const double length = std::min(kRegionSteps * step, kRegionReachPart * reach);
    if (!region.hasLast || !region.lastRose || !(step > 0) || step > length)
        return;
    const double ex = X + ux / step * length, ey = Y + uy / step * length;
    const double pad = 1e-9 * (1 + std::fabs(X) + std::fabs(Y));
    region.low[0] = std::min(X, ex) - pad;
    region.low[1] = std::min(Y, ey) - pad;
    region.high[0] = std::max(X, ex) + pad;
    region.high[1] = std::max(Y, ey) + pad;
    // The last contact is a point of the part: at every axis of the box the
    // cutter clears it, and stands about as high as where its profile at
    // the box's farthest corner touches it, or higher. The floor only
    // narrows the list: a drop that rises on nothing above it is left to
    // the walk, so a floor a rounding too high costs a walk, never a
    // contact.
    const Cxyz<double>& p = region.lastContact;
    const double fx = std::max(std::fabs(p.x - region.low[0]), std::fabs(p.x - region.high[0]));
    const double fy = std::max(std::fabs(p.y - region.low[1]), std::fabs(p.y - region.high[1]));
    const double far2 = (fx * fx + fy * fy) * (1 + kRegionDistanceSlack);
    if (!(far2 < reach * reach * (1 - kCornerRimBand)))
        return;
    const double floor = p.z - ProfileHeightAtRadiusSquared(c, far2);
    const CBoxGrid& g = set.grid;
    const std::int32_t c0 = g.CellX(region.low[0] - reach), c1 = g.CellX(region.high[0] + reach);
    const std::int32_t r0 = g.CellY(region.low[1] - reach), r1 = g.CellY(region.high[1] + reach);
    if (c0 < 0 || r0 < 0 || c1 >= g.nx || r1 >= g.ny)
        return;
    // A piece stands within e of its packed form (PieceScaleOf).
    const SPieceScale piece = PieceScaleOf(set, reach);
    const bool pieces = piece.stepX > 0;
    const double e =
        0.5 * std::sqrt(piece.stepX * piece.stepX + piece.stepY * piece.stepY) + kPieceSlack;
    const double reach2 = reach * reach * (1 + kRegionDistanceSlack) + kRegionDistanceSlack;
    // The squared distance from the box to the region, the box grown by
    // less each way: a point within less of the box lies in that.
    const auto gap2 = [&](double x0, double y0, double x1, double y1, double less) {
        const double dx = std::max(IntervalGap(x0, x1, region.low[0], region.high[0]) - less, 0.0);
        const double dy = std::max(IntervalGap(y0, y1, region.low[1], region.high[1]) - less, 0.0);
        return dx * dx + dy * dy;
    };
    // Whether an element of that top may stand above the floor at the
    // squared distance: the profile's floor, which takes no root, turns
    // most away first.
    const auto mayRise = [&](double top, double d2) {
        return top + kRegionBoundSlack * (1 + std::fabs(top)) >
               floor + ProfileHeightFloorAtRadiusSquared(c, d2);
    };
    TArray<EvaBoxSet::SRegionCandidate>& list = region.list;
    list.clear();
    const auto add = [&](const EvaBoxSet::SRegionCandidate& candidate) {
        if (!(candidate.bound > floor))
            return true;
        if (list.size() == list.capacity())
            return false;
        list.push_back(candidate);
        return true;
    };
    for (std::int32_t row = r0; row <= r1; ++row) {
        const double y0 = g.yBounds[static_cast<std::size_t>(row)];
        const double y1 = g.yBounds[static_cast<std::size_t>(row + 1)];
        for (std::int32_t column = c0; column <= c1; ++column) {
            const double x0 = g.xBounds[static_cast<std::size_t>(column)];
            const double x1 = g.xBounds[static_cast<std::size_t>(column + 1)];
            const auto index = static_cast<std::size_t>(column + row * g.nx);
            const double cell2 = gap2(x0, y0, x1, y1, e);
            // The cell's top bounds its lists, which run highest first: once
            // the cell's nearest point puts an element at or below the
            // floor, the rest follow.
            const double near2 = std::max(cell2 - kRegionDistanceSlack * (1 + cell2), 0.0);
            if (cell2 > reach2 || !mayRise(set.cellTops[index], near2))
                continue;
            const double least = floor + ProfileHeightAtRadiusSquared(c, near2);
            const auto above = [&](double top) {
                return top + kRegionBoundSlack * (1 + std::fabs(top)) > least;
            };
            const SCellRange vertices = set.cellVertices[index];
            for (std::uint32_t k = vertices.begin; k < vertices.end; ++k) {
                const Cxyz<float>* v = set.vertexStore[k];
                if (!above(v->z))
                    break;
                const double d2 = gap2(v->x, v->y, v->x, v->y, 0);
                if (mayRise(v->z, d2) && !add({RegionBound(c, v->z, d2, reach2),
                                               {},
                                               nullptr,
                                               v,
                                               nullptr,
                                               k,
                                               v->z,
                                               false}))
                    return;
            }
            const SCellRange edges = set.cellEdges[index];
            for (std::uint32_t k = edges.begin; k < edges.end; ++k) {
                const SCellEntry& entry = set.edgeStore[k];
                if (!above(entry.top))
                    break;
                if (entry.Valley())
                    continue;
                EvaBoxSet::SRegionCandidate candidate{0,       {}, entry.element, nullptr,
                                                      nullptr, k,  entry.top,     false};
                double d2 = cell2;
                if (pieces && (entry.packed & SCellEntry::kPieceKnown)) {
                    const SPackedPiece at = UnpackPiece(entry.packed, piece.stepX, piece.stepY);
                    candidate.piece[0] = x0 + at.x0;
                    candidate.piece[1] = y0 + at.y0;
                    candidate.piece[2] = x0 + at.x1;
                    candidate.piece[3] = y0 + at.y1;
                    candidate.hasPiece = true;
                    d2 = gap2(std::min(candidate.piece[0], candidate.piece[2]),
                              std::min(candidate.piece[1], candidate.piece[3]),
                              std::max(candidate.piece[0], candidate.piece[2]),
                              std::max(candidate.piece[1], candidate.piece[3]), e);
                    if (!mayRise(entry.top, d2))
                        continue;
                }
                candidate.bound = RegionBound(c, entry.top, d2, reach2);
                candidate.word = FlagWordOf(entry.element);
                if (!candidate.word || !add(candidate))
                    return;
            }
        }
    }
    // Most lists hold a few dozen: an insertion sort of their bounds beats
    // the general one.
    TArray<EvaBoxSet::SDropRegion::SPlace>& order = region.order;
    order.resize(list.size());
    constexpr std::size_t kInsertionSorted = 64;
    for (std::uint32_t k = 0; k < list.size(); ++k) {
        const double bound = list[k].bound;
        std::size_t at = k;
        if (list.size() <= kInsertionSorted)
            for (; at > 0 && order[at - 1].bound < bound; --at)
                order[at] = order[at - 1];
        order[at] = {bound, k};
    }
    if (list.size() > kInsertionSorted)
        std::sort(order.begin(), order.end(),
                  [](const EvaBoxSet::SDropRegion::SPlace& a,
                     const EvaBoxSet::SDropRegion::SPlace& b) { return a.bound > b.bound; });
    region.pieces = piece;
    region.floor = floor;
    region.kind = c.kind;
    region.radius = c.radius;
    region.cornerRadius = c.cornerRadius;
    region.flatRadius = c.flatRadius;
    region.reach = reach;
    region.live = true;
}

bool CToolDropPos::DropOnRegion(EvaBoxSet& set, const SHomeCell& home)
{
    const EvaBoxSet::SDropRegion& region = set.dropRegion;
    const CCutter& c = *Cutter;
    if (!RegionHolds(region, X, Y) || c.kind != region.kind || c.radius != region.radius ||
        c.cornerRadius != region.cornerRadius || c.flatRadius != region.flatRadius ||
        ReachOf(c) != region.reach)
        return false;
    m_stamp = set.NextVisitStamp();
    searchFlags = 0;
    m_known = -std::numeric_limits<double>::infinity();
    m_tieMargin = 0;
    m_leads = true;
    m_tieZ = -std::numeric_limits<double>::infinity();
    m_walkKind = EvaBoxSet::SDropLead::kNone;
    m_facetMark = 0;
    m_edgeMark = 0;
    m_skipBottom = true;
    m_skipValleys = true;
    m_piece = region.pieces;
    const double start = std::max(TipZ, region.floor);
    TipZ = start;
    ContactPoint = {X, Y, start};
    DropOnHomeOffsetFacets(set, home);
    // The edges of the facets just met are met once more.
    m_stamp = set.NextVisitStamp();
    for (const EvaBoxSet::SDropRegion::SPlace& place : region.order) {
        if (!(place.bound > TipZ))
            break;
        const EvaBoxSet::SRegionCandidate& candidate = region.list[place.place];
        const double before = TipZ;
        if (!candidate.edge) {
            DropOnVertex(*candidate.vertex, 0, 0);
            NoteWalkContact(EvaBoxSet::SDropLead::kVertex, candidate.entry, before);
            continue;
        }
        if ((*candidate.word & EvaBoxSet::kStampMask) == static_cast<std::uint32_t>(m_stamp))
            continue;
        if (candidate.hasPiece) {
            const double rise =
                candidate.top + kTopRounding * std::fabs(candidate.top) + kFloorSlack - TipZ;
            const double limit2 =
                std::min(RiseRadiusSquared(c, rise) + m_piece.slack2, m_piece.reach2);
            if (SegmentFartherThan(candidate.piece[0] - X, candidate.piece[1] - Y,
                                   candidate.piece[2] - X, candidate.piece[3] - Y, limit2))
                continue;
        }
        DropOnEdgeEnds(*candidate.edge->lower, *candidate.edge->upper);
        Stamp(*candidate.word, m_stamp);
        NoteWalkContact(EvaBoxSet::SDropLead::kEdge, candidate.entry, before);
    }
    if (!std::isfinite(TipZ) || !(TipZ > start) || TiedAtTip())
        return false;
    KeepLead(set);
    return true;
}

bool CToolDropPos::LeadMayNameAnother() const
{
    // Of contacts that tie, the first the walk makes is the drop's, and an
    // element the lead's height passes over in one cell may be read in a
    // later one: where a walk contact ends the drop and another contact
    // tied with it, the order may have named another. The home cell's
    // offset facets come first either way. With the lead every tie is
    // made (PassZ), so a drop that saw none named the walk's own contact.
    return m_known > -std::numeric_limits<double>::infinity() && m_tieZ == TipZ &&
           m_walkKind != EvaBoxSet::SDropLead::kNone && m_walkZ == TipZ;
}

bool CToolDropPos::DropOnce(EvaBoxSet& set, bool leads)
{
    m_stamp = set.NextVisitStamp();
    searchFlags = 0;
    m_known = -std::numeric_limits<double>::infinity();
    m_tieMargin = 0;
    m_leads = false;
    m_readsLead = leads;
    m_tieZ = -std::numeric_limits<double>::infinity();
    m_walkKind = EvaBoxSet::SDropLead::kNone;
    m_facetMark = 0;
    m_edgeMark = 0;
    m_stockRingsWalked = false;
    const std::optional<SHomeCell> home = HomeCell(set);
    const SCellPasses passes = CellPassesFor(set);
    m_skipBottom = passes.skipBottom;
    // Valleys hold no highest contact of a cutter whose height rises
    // smoothly with distance, when every facet's own contact is made: by
    // the home cell's offset facets or by full facets in the rings. A
    // smoothed facet's patch may stand higher than its plane.
    m_skipValleys = CornerAloneUnsmoothed(set) &&
                    (passes.homeOffsetFacets || (passes.ringFacets && !passes.skipBottom));
    const bool gridAnswered = home && passes.answered;
    if (gridAnswered)
        DropOnCells(set, *home, passes);
    // Whatever the rest would add can only raise the tip further.
    if (Stopped())
        return false;
    DropOnStockModels(set);
    const bool gridIncomplete = !gridAnswered || searchFlags != 0;
    const bool fellBack = NeedsWholeAreas(set, gridAnswered);
    if (fellBack)
        VisitSurfaceCollection(set);
    DropOnAttachedToolBoxSet(set, gridIncomplete);
    KeepLead(set);
    // A drop the grid did not answer is reported as such, whatever the
    // reason: the caller's speed figures and checks rely on it.
    return fellBack;
}

CToolDropPos::SPieceScale CToolDropPos::PieceScaleOf(const EvaBoxSet& set, double reach)
{
    const CBoxGrid& g = set.grid;
    if (!(g.CellsPerUnitX() > 0 && g.CellsPerUnitY() > 0))
        return {};
    // The pieces are packed in steps of the grid's even cell. A piece lies
    // within e of its packed form, and a point at distance d <= reach + e
    // has (d - e)^2 >= d^2 - 2 e (reach + e).
    SPieceScale piece;
    piece.stepX = 1 / (g.CellsPerUnitX() * SCellEntry::kPieceSteps);
    piece.stepY = 1 / (g.CellsPerUnitY() * SCellEntry::kPieceSteps);
    const double e =
        0.5 * std::sqrt(piece.stepX * piece.stepX + piece.stepY * piece.stepY) + kPieceSlack;
    piece.slack2 = 2 * e * (reach + e);
    piece.reach2 = (reach + e) * (reach + e);
    piece.perRow = 1.0 / g.nx;
    return piece;
}

void CToolDropPos::DropOnCells(EvaBoxSet& set, const SHomeCell& home, const SCellPasses& passes)
{
    const CCutter& cutter = *Cutter;
    const double s = cutter.bulgeDepth;
    const double reach = ReachOf(cutter);
    // The cell tops bound every vertex and entry of their cells: a set
    // that keeps raw facets raises them to the highest entry.
    const bool topsBound = set.grid.rawFacets != 0 && set.cellTops.size() == set.cellEdges.size();
    double top = BoxSetTopHeight(set);
    // Nothing the walk can reach from here stands above the cells' tops
    // around it, when the set's cutter reaches at least as far.
    if (topsBound && set.reachTops.size() == set.cellTops.size() && reach <= set.reachTopRadius)
        top = std::min<double>(top, set.reachTops[static_cast<std::size_t>(home.index)]);
    const bool analyticRow = IsAnalyticRow(cutter);
    m_piece = analyticRow ? PieceScaleOf(set, reach) : SPieceScale{};
    m_leads = m_readsLead && LeadApplies(set, home);
    if (m_leads)
        ReadLead(set);
    if (passes.homeOffsetFacets)
        DropOnHomeOffsetFacets(set, home);
    const bool vertexPass = !(Smoothing && IsPlainCylinder(cutter));
    SCellRingGrid rings = CellRingGridOf(set, top);
    SDropRings visitor{*this, set, reach * reach, false, vertexPass, passes.ringFacets};
    visitor.topsBound = topsBound;
    visitor.analyticRow = analyticRow;
    if (topsBound && !set.reachRings.steps.empty() && ReachTopsHold(set, home))
        visitor.window = &set.reachRings;
    // Without a facet pass the first walk stamps nothing, so the vertices
    // ride along with the edges: the rings are walked, and their profile
    // heights found, once instead of twice.
    visitor.withVertices = vertexPass && !passes.ringFacets;
    SRingReplay replay;
    bool replayed = false;
    if (passes.ringFacets && !(top < PassZ() - s) && !Stopped())
        replayed = visitor.WalkForFacets(rings, home.column, home.row, replay);
    if (!(top < PassZ() - s) && !Stopped()) {
        // The edges of the facets just met are met once more.
        m_stamp = set.NextVisitStamp();
        // Without raw facets the cell tops hold only the vertices, and an
        // edge may pass high through a cell whose vertices are low.
        if (!set.grid.rawFacets)
            rings.skipRuns = nullptr;
        visitor.WalkForEdges(rings, home.column, home.row, replayed ? &replay : nullptr);
    }
}

// A lead is read only where nothing it changes could change the drop: of
// the elements the walk reads, those it passes over by the lead's height
// stand below the drop's own contact, so the same contacts raise the tip in
// the same order, but for ties (LeadMayNameAnother). A drop that stops
// early would stop on another contact. The walk must not leave the grid or meet an element it
// cannot stamp, whose search of the whole areas it would then skip; and the
// lead's contact must be one the walk makes as well: unsmoothed, the corner
// alone, from the cells' own lists.
bool CToolDropPos::LeadApplies(const EvaBoxSet& set, const SHomeCell& home) const
{
    return !FullSearch && StopAbove == std::numeric_limits<double>::infinity() &&
           CornerAloneUnsmoothed(set) && set.everyEntryRecorded && ReachTopsHold(set, home);
}

bool CToolDropPos::ReachTopsHold(const EvaBoxSet& set, const SHomeCell& home) const
{
    return set.reachTops.size() == set.cellTops.size() && ReachOf(*Cutter) <= set.reachTopRadius &&
           set.reachTops[static_cast<std::size_t>(home.index)] != EvaBoxSet::kReachTopPastEdge;
}

void CToolDropPos::ReadLead(const EvaBoxSet& set)
{
    const EvaBoxSet::SDropLead lead = set.dropLead;
    CToolDropPos probe = *this;
    if (lead.kind == EvaBoxSet::SDropLead::kEdge && lead.entry < set.edgeStore.size()) {
        const TessEdge* record = set.edgeStore[lead.entry].element;
        if (record && record->lower && record->upper)
            probe.DropOnEdge(*record->lower, *record->upper, 0);
    } else if (lead.kind == EvaBoxSet::SDropLead::kVertex && lead.entry < set.vertexStore.size()) {
        probe.DropOnVertex(*set.vertexStore[lead.entry], 0, 0);
    }
    // Rounding: the walk's bounds of the contacts read the lists' float
    // tops, and the lead's contact may be one the walk bounds a hair
    // lower; this much below it, nothing the walk reaches is passed over.
    if (probe.TipZ > TipZ) {
        m_tieMargin = kLeadSlack * (1 + std::fabs(probe.TipZ));
        m_known = probe.TipZ - m_tieMargin;
    }
}

void CToolDropPos::NoteWalkContact(std::uint8_t kind, std::uint32_t entry, double before)
{
    if (!(TipZ > before))
        return;
    m_walkKind = kind;
    m_walkEntry = entry;
    m_walkZ = TipZ;
}

void CToolDropPos::KeepLead(EvaBoxSet& set) const
{
    if (m_leads && m_walkKind != EvaBoxSet::SDropLead::kNone && m_walkZ == TipZ)
        set.dropLead = {static_cast<EvaBoxSet::SDropLead::EKind>(m_walkKind), m_walkEntry};
}

void CToolDropPos::DropOnHomeOffsetFacets(EvaBoxSet& set, const SHomeCell& home)
{
    const CCutter& cutter = *Cutter;
    const double s = cutter.bulgeDepth;
    const CBoxGrid& g = set.grid;
    // An offset facet stands where the corner's centre would touch it, and
    // a cutter of its corner alone, neither bulging nor smoothed, rests a
    // corner radius below that: the list ends for it that much sooner. The
    // entry's top is rounded to float.
    const bool cornerOnly = CornerAloneUnsmoothed(set);
    // Such a cutter meets a facet's plane only with the axis inside the
    // offset facet, whose box in the cell its entry packs: the axis from the
    // cell's low corner, in the pieces' steps (the corner alone is one
    // analytic row). A flat end meets it at its profile's radius, which the
    // offset facet stands off by only when it is the flat's.
    const bool boxes =
        cornerOnly && m_piece.stepX > 0 &&
        (cutter.kind != kCutterFlat || cutter.profile[0].radius == cutter.flatRadius);
    const double ax = boxes ? X - g.xBounds[static_cast<std::size_t>(home.column)] : 0;
    const double ay = boxes ? Y - g.yBounds[static_cast<std::size_t>(home.row)] : 0;
    const SCellRange range = set.cellOffsetFacets[static_cast<std::size_t>(home.index)];
    for (std::uint32_t k = range.begin; k < range.end; ++k) {
        const SCellEntry& entry = set.offsetFacetStore[k];
        if (!(entry.top > PassZ() - s))
            break;
        if (cornerOnly && !(entry.top + kOffsetTopSlack * (1 + std::fabs(entry.top)) >
                            PassZ() + cutter.cornerRadius))
            break;
        // Nothing else reads the home cell's stamps when the corner is all
        // the cutter has: the facet left out is left unstamped.
        if (boxes && (entry.packed & SCellEntry::kPieceKnown)) {
            const SPackedPiece box = UnpackPiece(entry.packed, m_piece.stepX, m_piece.stepY);
            if (ax < box.x0 - kPieceSlack || ay < box.y0 - kPieceSlack ||
                ax > box.x1 + kPieceSlack || ay > box.y1 + kPieceSlack)
                continue;
        }
        std::uint32_t* word = FlagWordOf(entry.element);
        if (!word) {
            searchFlags |= EvaBoxSet::kFullVisit;
            continue;
        }
        const SDropFacet f = FacetFromEdgeRecord(*entry.element);
        if (f.p[2] && f.e[2])
            DropOnFacet(f, 0);
        Stamp(*word, m_stamp);
        if (Stopped())
            break;
    }
}

namespace {
// The grid's plan as a box of no height: every area's box lies inside it when
// the cells hold every area.
FloatBox GridPlanBox(const CBoxGrid& g)
{
    FloatBox box;
    box.count = 1;
    box.xmin = static_cast<float>(g.xmin);
    box.xmax = static_cast<float>(g.xmax);
    box.ymin = static_cast<float>(g.ymin);
    box.ymax = static_cast<float>(g.ymax);
    return box;
}
}  // namespace

bool CToolDropPos::NeedsWholeAreas(const EvaBoxSet& set, bool gridAnswered) const
{
    // Rings that only left a grid holding every area have met every facet:
    // the fill files what lies on the grid's far side in its last cells. A
    // full search still walks the whole areas, as it asks.
    constexpr std::uint32_t kOffGrid =
        kRingLeftMinusX | kRingLeftPlusX | kRingLeftMinusY | kRingLeftPlusY | kRingCellOffGrid;
    const bool offGridOnly =
        !FullSearch && set.cellsHoldEveryArea && (searchFlags & ~kOffGrid) == 0;
    // A drop beside a grid that holds every area, farther from the grid than
    // the cutter reaches, is as far from each area's box: the walk over the
    // areas would meet nothing.
    if (!gridAnswered && !FullSearch && set.built && set.cellsHoldEveryArea &&
        !PlanInReach(GridPlanBox(set.grid)))
        return false;
    return !gridAnswered || (searchFlags != 0 && !offGridOnly);
}

void CToolDropPos::DropOnAttachedToolBoxSet(EvaBoxSet& set, bool gridIncomplete)
{
    // A tool box set of stock slabs: the outlines bounding its levels, then
    // the levels' flat regions; a plain set only has segments.
    ToolBoxSet* attached = set.toolBoxSet.get();
    if (!attached)
        return;
    ToolBoxSet& segments = attached->SegmentSet();
    if (!gridIncomplete && attached->built && segments.built) {
        DropOnToolBoxSegments(segments);
        DropOnLevels(*attached);
    } else {
        DropOnToolBoxSet(segments, attached->LevelOrientation());
        DropOnStockLevels(*attached);
    }
}

namespace {
// A tool box set's cells hand over segments without their ends, and a
// vertical segment has no edge contact: both ends are dropped onto as well.
struct SDropCellSegments
{
    SDropSegmentVisitor segments;

    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag)
    {
        segments.Line(start, end, tag);
        segments.Vertex(start);
        segments.Vertex(end);
    }
    void VerticalChord(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag)
    {
        Line(start, end, tag);
    }
    void Helix(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag)
    {
        segments.Helix(clockwise, start, centre, end, tag);
        segments.Vertex(start);
        segments.Vertex(end);
    }
};
}  // namespace

void CToolDropPos::DropOnToolBoxSet(ToolBoxSet& set, const Quaternion& orientation)
{
    SDropSegmentVisitor visitor{*this};
    VisitToolBoxSetElements(set, visitor, orientation);
}

void CToolDropPos::DropOnToolBoxSegments(ToolBoxSet& set)
{
    if (!set.built) {
        DropOnToolBoxSet(set, kToolBoxIdentity);
        return;
    }
    const CCutter& cutter = *Cutter;
    const double reach = ReachOf(cutter);
    const double reach2 = reach * reach;
    const auto e = static_cast<double>(static_cast<float>(reach + 0.0001));
    // Only a set keyed by the highest z of each piece, highest first, lets
    // a cell's lines stop at the first that cannot raise the tip. The slope
    // depth stays in the threshold: a bulge reaches below the profile.
    const bool descending = set.keyOrder == 1;
    SDropCellSegments visitor{{*this}};
    set.NextVisitStamp();
    WalkCellsAroundPoint(set.grid, X, Y, e,
                         [&](std::int32_t cell, std::int32_t, std::int32_t, double d2) {
                             if (d2 > reach2)
                                 return true;
                             const double h = cutter.HeightAtRadiusSquared(d2);
                             if (h == -1)
                                 return true;
                             VisitCellEntries(set, cell, visitor, [&](const LineEntry& entry) {
                                 return descending && !(entry.Key() > h + TipZ - cutter.bulgeDepth);
                             });
                             return true;
                         });
}

namespace {
// A drop from a start height at a point, with the modes it runs in.
struct SDropFromAbove
{
    double x = 0, y = 0;
    double startZ = 0;
    const CCutter* cutter = nullptr;
    // Every facet's contacts from its own lists, not the home cell's offset
    // facets (CToolDropPos::FullSearch).
    bool fullSearch = false;
    // Over the smoothed patches of a set that keeps them.
    bool smoothing = false;
    // A bulge contact reseated onto the real cutter keeps the bulge's normal
    // and flags.
    bool keepNormal = false;
    // The drop may end as soon as the tip rises above this.
    double stopAbove = std::numeric_limits<double>::infinity();
};

CToolDropPos DropFromAbove(EvaBoxSet& set, const SDropFromAbove& request)
{
    CToolDropPos drop;
    drop.StopAbove = request.stopAbove;
    drop.StartAt(request.x, request.y, request.startZ, *request.cutter);
    drop.FullSearch = request.fullSearch ? 1 : 0;
    drop.Smoothing = request.smoothing ? 1 : 0;
    drop.Drop(set);
    if (request.cutter->bulgeDepth != 0 && drop.BulgeContact)
        drop.ReseatOnContact(request.keepNormal);
    return drop;
}

SDropContact PackedDrop(const CToolDropPos& drop, const CCutter& cutter)
{
    RequireContactCodeCutter(cutter);
    SDropContact out;
    out.tip = {drop.X, drop.Y, drop.TipZ};
    EncodeContactPoint(out.contact, drop.ContactPoint - out.tip, drop.ContactNormal, drop.Segment,
                       drop.ContactByNormal != 0, cutter);
    return out;
}
}  // namespace

CToolDropPos EvaBoxSet::DropCutterPos(double x, double y, double startZ, const CCutter& cutter)
{
    return DropFromAbove(*this, {.x = x,
                                 .y = y,
                                 .startZ = startZ,
                                 .cutter = &cutter,
                                 .smoothing = grid.smoothedFacets != 0});
}

bool EvaBoxSet::CutterRisesAbove(double x, double y, double tipZ, const CCutter& cutter)
{
    // A bulge contact reseats the tip afterwards, which may lower it: such
    // a cutter drops the whole way.
    const double stop = cutter.bulgeDepth != 0 ? std::numeric_limits<double>::infinity() : tipZ;
    const CToolDropPos drop = DropFromAbove(*this, {.x = x,
                                                    .y = y,
                                                    .startZ = tipZ,
                                                    .cutter = &cutter,
                                                    .smoothing = grid.smoothedFacets != 0,
                                                    .stopAbove = stop});
    return std::isfinite(drop.TipZ) && drop.TipZ > tipZ;
}

double EvaBoxSet::CutterRestBetween(double x, double y, double low, double high,
                                    const CCutter& cutter)
{
    const double stop = cutter.bulgeDepth != 0 ? std::numeric_limits<double>::infinity() : high;
    return DropFromAbove(*this, {.x = x,
                                 .y = y,
                                 .startZ = low,
                                 .cutter = &cutter,
                                 .smoothing = grid.smoothedFacets != 0,
                                 .stopAbove = stop})
        .TipZ;
}

SDropContact EvaBoxSet::DropCutter(double x, double y, double startZ, const CCutter& cutter)
{
    return PackedDrop(DropCutterPos(x, y, startZ, cutter), cutter);
}

SFloatPointNode& EvaBoxSet::DropCutterToNode(SFloatPointNode& node, double x, double y,
                                             double startZ, const CCutter& cutter, bool smoothing)
{
    const CToolDropPos full = DropFromAbove(*this, {.x = x,
                                                    .y = y,
                                                    .startZ = startZ,
                                                    .cutter = &cutter,
                                                    .fullSearch = true,
                                                    .smoothing = smoothing && grid.smoothedFacets,
                                                    .keepNormal = cutter.kind == kCutterFlat});
    WriteDropToNode(node, full, cutter);
    return node;
}

void EvaBoxSet::WriteDropToNode(SFloatPointNode& node, const CToolDropPos& drop,
                                const CCutter& cutter)
{
    const SDropContact packed = PackedDrop(drop, cutter);
    node.tip = {static_cast<float>(packed.tip.x), static_cast<float>(packed.tip.y),
                static_cast<float>(packed.tip.z)};
    node.contact = packed.contact;
    node.next = nullptr;
}

void CToolDropPos::StartAt(double x, double y, double startZ, const CCutter& cutter)
{
    X = x;
    Y = y;
    TipZ = startZ;
    ContactPoint = {x, y, startZ};
    ContactNormal = {0, 0, 1};
    Cutter = &cutter;
}

namespace {
class CHolderDrop final : public ICutterDrop
{
public:
    explicit CHolderDrop(const CCutter& cutter)
    {
        m_drop.Cutter = &cutter;
        m_drop.ContactPoint = {0, 0, 0};
    }
    void DropOnVertex(const Cxyz<float>& point) override { m_drop.DropOnVertex(point, 0, 0); }
    void DropOnEdge(const Cxyz<float>& a, const Cxyz<float>& b) override
    {
        m_drop.DropOnEdge(a, b, 0);
    }
    double Height() const override { return m_drop.TipZ; }

private:
    CToolDropPos m_drop;
};
}  // namespace

std::unique_ptr<ICutterDrop> MakeCutterDrop(const CCutter& cutter)
{
    return std::make_unique<CHolderDrop>(cutter);
}
