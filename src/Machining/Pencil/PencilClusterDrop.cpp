#include "Machining/Pencil/PencilClusterDrop.h"

#include <algorithm>
#include <cmath>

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
// Rounding of the distances to an element's box, in mm.
constexpr double kReachSlack = 1e-6;
// A region gathers its own list once the enclosing one is this many times
// larger across, and at least this part of the cutter's reach.
constexpr double kShrink = 4;
constexpr double kLeastRegion = 0.05;

// Whether an element of that top, at the squared plan distance from the
// nearest point of the place asked about, may lift a tip standing at z.
bool MayLift(const CCutter& cutter, double top, double d2, double reach2, double z)
{
    if (d2 > reach2)
        return false;
    return top + kTopSlack + kTopSlackPerMm * (std::fabs(top) + std::fabs(z)) >
           ProfileHeightFloorAtRadiusSquared(cutter, std::min(d2, reach2)) + z;
}

double Gap(double low, double high, double otherLow, double otherHigh)
{
    return std::max(std::max(otherLow - high, low - otherHigh), 0.0);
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

bool PencilClusterDrops::GatherFromCells(EvaBoxSet& set, const CCutter& cutter,
                                         SRegion& region) const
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
    const auto reaches = [&](double top, const float(&low)[2], const float(&high)[2]) {
        const double dx = Gap(low[0], high[0], region.low[0], region.high[0]);
        const double dy = Gap(low[1], high[1], region.low[1], region.high[1]);
        return MayLift(cutter, top, dx * dx + dy * dy, reach2, bound);
    };
    const std::uint32_t facetMark = set.NextRawFacetMark();
    const std::uint32_t edgeMark = set.NextEdgeMark();
    TArray<SCandidate>& list = region.list;
    list.clear();
    for (std::int32_t row = r0; row <= r1; ++row) {
        for (std::int32_t column = c0; column <= c1; ++column) {
            const auto cell = static_cast<std::size_t>(column + row * g.nx);
            const SCellRange vertices = set.cellVertices[cell];
            for (std::uint32_t k = vertices.begin; k < vertices.end; ++k) {
                const Cxyz<float>* p = set.vertexStore[k];
                if (!above(p->z))
                    break;
                SCandidate c{p->z, kVertex, {p->x, p->y}, {p->x, p->y}, {p, nullptr, nullptr}};
                if (reaches(c.top, c.low, c.high))
                    list.push_back(c);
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
                SCandidate c{f.bounds.high[2],
                             kFacet,
                             {f.bounds.low[0], f.bounds.low[1]},
                             {f.bounds.high[0], f.bounds.high[1]},
                             {&f.corner[0], &f.corner[1], &f.corner[2]}};
                if (reaches(c.top, c.low, c.high))
                    list.push_back(c);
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
                SCandidate c{std::max(a.z, b.z),
                             kEdge,
                             {std::min(a.x, b.x), std::min(a.y, b.y)},
                             {std::max(a.x, b.x), std::max(a.y, b.y)},
                             {&a, &b, nullptr}};
                if (reaches(c.top, c.low, c.high))
                    list.push_back(c);
            }
        }
    }
    std::sort(list.begin(), list.end(),
              [](const SCandidate& a, const SCandidate& b) { return a.top > b.top; });
    return true;
}

void PencilClusterDrops::GatherFromList(const CCutter& cutter, const SRegion& outer,
                                        SRegion& region)
{
    const double reach = ReachOf(cutter), reach2 = reach * reach;
    const double bound = region.bound;
    region.list.clear();
    for (const SCandidate& c : outer.list) {
        if (!(c.top + kTopSlack + kTopSlackPerMm * (std::fabs(c.top) + std::fabs(bound)) > bound))
            break;
        const double dx = Gap(c.low[0], c.high[0], region.low[0], region.high[0]);
        const double dy = Gap(c.low[1], c.high[1], region.low[1], region.high[1]);
        if (MayLift(cutter, c.top, dx * dx + dy * dy, reach2, bound))
            region.list.push_back(c);
    }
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
        if (!GatherFromCells(set, cutter, region))
            return nullptr;
        ++cellGathers;
    }
    ++m_depth;
    return &region;
}

bool PencilClusterDrops::Drop(CSCutLB& node, EvaBoxSet& set, const CCutter& cutter, float x,
                              float y, double floor, std::initializer_list<const CSCutLB*> near)
{
    if (m_set != &set || m_cutter != &cutter) {
        m_depth = 0;
        m_set = &set;
        m_cutter = &cutter;
    }
    if (!Serves(set, cutter)) {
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
    const double start = std::max(floor, region->bound);
    CToolDropPos drop;
    drop.X = x;
    drop.Y = y;
    drop.TipZ = start;
    drop.ContactPoint = {drop.X, drop.Y, start};
    drop.ContactNormal = {0, 0, 1};
    drop.Cutter = &cutter;
    drop.FullSearch = 1;
    drop.Smoothing = 0;
    const double reach = ReachOf(cutter), reach2 = reach * reach;
    for (const SCandidate& c : region->list) {
        const double z = drop.TipZ;
        if (!(c.top + kTopSlack + kTopSlackPerMm * (std::fabs(c.top) + std::fabs(z)) > z))
            break;
        const double dx = Gap(c.low[0], c.high[0], drop.X, drop.X);
        const double dy = Gap(c.low[1], c.high[1], drop.Y, drop.Y);
        if (!MayLift(cutter, c.top, dx * dx + dy * dy, reach2, z))
            continue;
        switch (c.kind) {
        case kVertex:
            drop.DropOnVertex(*c.p[0], 0, 0);
            break;
        case kEdge:
            drop.DropOnEdgeEnds(*c.p[0], *c.p[1]);
            break;
        case kFacet:
            drop.DropOnFacetPlane(*c.p[0], *c.p[1], *c.p[2], 0);
            break;
        }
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
    RequireContactCodeCutter(cutter);
    const Cxyz<double> tip{drop.X, drop.Y, drop.TipZ};
    EncodeContactPoint(node.contact, drop.ContactPoint - tip, drop.ContactNormal, drop.Segment,
                       drop.ContactByNormal != 0, cutter);
    node.tip = {static_cast<float>(tip.x), static_cast<float>(tip.y), static_cast<float>(tip.z)};
    node.next = nullptr;
    ++answered;
    return true;
}
