/*
 * Checks how EvaBoxSet sorts the facets, edges and vertices of a surface collection into the cells
 * of a grid, and that cutter drops through those cells match drops without them. A test fills its
 * own database with a small surface, wraps it in a collection, constructs the set and builds it,
 * then reads the set's stores and grid directly or compares drop heights. Two independent
 * references back this up: brute-force clipping of elements against cell rectangles, and a second
 * set kept unbuilt by a zero memory budget, whose drops walk every facet. Budget, cutter and
 * orientation are set before the build, because the cells are laid out from them.
 */
#include "Machining/BoxSet/EvaBoxSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "Core/RotationAngles.h"
#include "Evaluator/HorizStockModelCreator.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/ToolBoxSet/HorizStockModel.h"
#include "Machining/ToolBoxSet/StockOutlines.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/TestToolPlan.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EvaPlan.h"

namespace {
using Polygon = std::vector<Cxyz<double>>;

// Keeps the part of the polygon on the kept side of one axis bound
// (closed: points on the bound stay).
Polygon ClipAxis(const Polygon& in, int axis, double bound, bool keepAbove)
{
    // The axis argument is 0 for x and anything else for y; z is never clipped, only carried along
    // by the interpolation.
    const auto value = [&](const Cxyz<double>& p) { return axis == 0 ? p.x : p.y; };
    const auto inside = [&](const Cxyz<double>& p) {
        return keepAbove ? value(p) >= bound : value(p) <= bound;
    };
    Polygon out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Cxyz<double>& a = in[i];
        // The index wraps, so the last corner joins the first. A two-point polygon is therefore
        // walked there and back, and a crossing is added twice, which does no harm when only the
        // highest z is wanted.
        const Cxyz<double>& b = in[(i + 1) % in.size()];
        if (inside(a))
            out.push_back(a);
        // The ends lie on different sides here, so their values differ and the division below
        // cannot be by zero. Clipping (0,0,0)-(2,0,4) to x >= 1 gives t = 0.5 and the point
        // (1,0,2), with the height interpolated as well.
        if (inside(a) != inside(b) && in.size() > 1) {
            const double t = (bound - value(a)) / (value(b) - value(a));
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

// The highest z of the polygon (a facet or, as two points, an edge) over
// the closed rectangle; none when it misses it.
std::optional<double> OracleTop(Polygon p, const CBoxGrid& g, std::int32_t c, std::int32_t r)
{
    // Four cuts, one for each side of the cell, each working on what the last one left. An empty
    // polygon passes through the remaining cuts unchanged, so a miss needs testing only once at
    // the end.
    p = ClipAxis(p, 0, g.xBounds[c], true);
    p = ClipAxis(p, 0, g.xBounds[c + 1], false);
    p = ClipAxis(p, 1, g.yBounds[r], true);
    p = ClipAxis(p, 1, g.yBounds[r + 1], false);
    if (p.empty())
        return std::nullopt;
    // A flat polygon or a segment has its highest point at a corner, so the corners left after
    // clipping are enough.
    double top = p[0].z;
    for (const Cxyz<double>& q : p)
        top = std::max(top, q.z);
    return top;
}

// Widens to double so that the clipping adds no float rounding of its own to the reference
// heights.
Cxyz<double> Wide(const Cxyz<float>* p)
{
    return {p->x, p->y, p->z};
}

using Filing = std::map<std::pair<std::int32_t, const TessEdge*>, float>;

// Flattens a store and its per-cell slices into a map from cell index and record address to top
// height, so that the order within a cell no longer matters. Keys are addresses, so two maps
// compare only when both were taken from the same set.
Filing Filed(const TArray<SCellEntry>& store, const TArray<SCellRange>& cells)
{
    Filing filed;
    for (std::size_t k = 0; k < cells.size(); ++k)
        for (std::uint32_t i = cells[k].begin; i < cells[k].end; ++i)
            filed[{static_cast<std::int32_t>(k), store[i].element}] = store[i].top;
    return filed;
}

// Each cell's slice ends where the next one starts and the last one at the
// store's end: the fill wrote exactly what the count counted.
template <class T>
void ExpectFilledToTheCount(const TArray<T>& store, const TArray<SCellRange>& cells)
{
    // Written as k + 1 < size, not size - 1, because the sizes are unsigned. A failing ASSERT here
    // leaves only this helper; the calling test goes on.
    for (std::size_t k = 0; k + 1 < cells.size(); ++k)
        ASSERT_EQ(cells[k].end, cells[k + 1].begin);
    ASSERT_EQ(cells.back().end, store.size());
}

void ExpectDescending(const TArray<SCellEntry>& store, const TArray<SCellRange>& cells)
{
    // Tops must not increase along a slice; equal neighbours are allowed. The bound i + 1 < end
    // also skips empty slices and slices of one entry without an unsigned subtraction.
    for (const SCellRange& range : cells)
        for (std::uint32_t i = range.begin; i + 1 < range.end; ++i)
            ASSERT_GE(store[i].top, store[i + 1].top);
}

// Stands in for the machine's memory figure. Left at its default of zero it lets no grid fit,
// which is how several tests below obtain a set that stays unbuilt.
struct SFixedBudget : IBoxSetMemoryBudget
{
    std::uint64_t AvailableBytes() override { return bytes; }
    std::uint64_t bytes = 0;
};

// Takes the extents as low and high pairs for each axis, not as two corner points.
FloatBox Box(float x0, float x1, float y0, float y1, float z0, float z1)
{
    return {6, x0, x1, y0, y1, z0, z1};
}
}  // namespace

// Recomputes by brute force which cells every edge and facet touches and how high it rises in
// each, then requires the raw facet and edge stores to hold exactly those entries. The offset
// store is checked for its layout, its order and the absence of the vertical facet.
TEST(EvaBoxSet, FilesEveryElementInTheCellsItsFootprintCovers)
{
    CEntityDatabase database;
    // A 30 x 30-node height field as two grids sharing row 14, and a
    // vertical facet apart.
    const std::vector<Cxyz<float>> nodes = NodeField(30, 30, 0.37f, 0.41f, [](int i, int j) {
        return static_cast<float>(3 * std::sin(0.3 * i) * std::cos(0.2 * j) + 0.05 * i);
    });
    // Rows 0 to 14 go to the first grid and rows 14 to 29 to the second, whose first node is 14 *
    // 30 = 420. Row 14 is thus the same node objects in both, not copies.
    TriangleGridGroup lower = InsideGrid(30, 15, 0);
    TriangleGridGroup upper = InsideGrid(30, 16, 14 * 30);
    const CEntityKey field = MakeGridSurface(database, nodes, {lower, upper});
    // All three corners have y 5.29, so seen from above the facet is a mere line. It still crosses
    // cells and must be found there.
    const std::vector<Cxyz<float>> wall = {{5.13f, 5.29f, 0}, {7.31f, 5.29f, 0}, {5.13f, 5.29f, 3}};
    const CEntityKey vertical =
        MakeTriangulatedSurface(database, wall, {{FacetRunStart(kRunTriangleList, 0), 1, 2}});
    EvaBoxSet set(database, MakeSurfaceCollection(database, {field, vertical}),
                  IdentityOrientation(), 0);
    // The arguments are the floor height, the cutter's radius and corner radius, the area and the
    // cell width. The nodes end near x 10.7 and y 11.9 while the area runs to 31, so many cells
    // hold no vertex and the empty-cell case further down is exercised too.
    set.BuildForCutter(-5, 1.5, 1.5, Box(0, 31, 0, 31, -5, 20), 2.3f);
    ASSERT_TRUE(set.built);
    const CBoxGrid& g = set.grid;
    EXPECT_EQ(g.nx, 13);

    Filing expectedRaw, expectedEdges;
    std::set<const TessEdge*> facetRecords;
    const TessEdge* wallRecord = nullptr;
    for (std::uint64_t m = 0; m < set.GetCount(); ++m) {
        const auto* area = dynamic_cast<const EvaTessArea*>(set.GetMember(m));
        // Every edge record counts as an edge, but only some of them also stand for a facet, so
        // the edge reference is filled before the facet filters below.
        for (const TessEdge& e : area->GetEdges()) {
            for (std::int32_t r = 0; r < g.ny; ++r)
                for (std::int32_t c = 0; c < g.nx; ++c)
                    if (const auto top = OracleTop({Wide(e.lower), Wide(e.upper)}, g, c, r))
                        expectedEdges[{c + r * g.nx, &e}] = static_cast<float>(*top);
            if (!e.upNext)
                continue;
            // The facet's corners are the two ends of this edge and the far end of the next edge
            // around its upper end.
            const Cxyz<float>* third = OtherEnd(*e.upNext, e.upper);
            // An address comparison, not one of coordinates. A facet can be reached from more than
            // one of its edge records; this condition is meant to leave one record for each facet,
            // and the facet count after the loop holds it to that.
            if (!(e.lower < third))
                continue;
            facetRecords.insert(&e);
            // Members follow the order given to the collection, so index 1 is the vertical
            // surface, which has a single facet.
            if (m == 1)
                wallRecord = &e;
            for (std::int32_t r = 0; r < g.ny; ++r)
                for (std::int32_t c = 0; c < g.nx; ++c)
                    if (const auto top =
                            OracleTop({Wide(e.lower), Wide(e.upper), Wide(third)}, g, c, r))
                        expectedRaw[{c + r * g.nx, &e}] = static_cast<float>(*top);
        }
    }
    // The lower grid has 29 x 14 squares and the upper one 29 x 15, with two facets each: 812 +
    // 870, plus the vertical facet, makes 1683.
    EXPECT_EQ(facetRecords.size(), 29u * 14 * 2 + 29u * 15 * 2 + 1);

    const auto expectSame = [](const Filing& filed, const Filing& expected) {
        // Equal sizes plus every expected key found means that neither side has an entry the other
        // lacks. The ASSERT on the lookup also keeps the end iterator from being dereferenced.
        ASSERT_EQ(filed.size(), expected.size());
        for (const auto& [where, top] : expected) {
            const auto at = filed.find(where);
            ASSERT_NE(at, filed.end()) << "cell " << where.first;
            EXPECT_NEAR(at->second, top, 1e-4) << "cell " << where.first;
        }
    };
    expectSame(Filed(set.rawFacetStore, set.cellRawFacets), expectedRaw);
    expectSame(Filed(set.edgeStore, set.cellEdges), expectedEdges);

    // Comes first because the layout and order checks would say nothing about an empty store.
    for (const auto* store : {&set.rawFacetStore, &set.offsetFacetStore, &set.edgeStore})
        ASSERT_FALSE(store->empty());
    ExpectFilledToTheCount(set.rawFacetStore, set.cellRawFacets);
    ExpectFilledToTheCount(set.offsetFacetStore, set.cellOffsetFacets);
    ExpectFilledToTheCount(set.edgeStore, set.cellEdges);
    ExpectDescending(set.rawFacetStore, set.cellRawFacets);
    ExpectDescending(set.offsetFacetStore, set.cellOffsetFacets);
    ExpectDescending(set.edgeStore, set.cellEdges);

    // The vertical facet has a raw entry and no offset one.
    const Filing offsets = Filed(set.offsetFacetStore, set.cellOffsetFacets);
    EXPECT_TRUE(std::any_of(expectedRaw.begin(), expectedRaw.end(),
                            [&](const auto& f) { return f.first.second == wallRecord; }));
    EXPECT_FALSE(std::any_of(offsets.begin(), offsets.end(),
                             [&](const auto& f) { return f.first.second == wallRecord; }));

    // Every vertex once, in its own cell, highest first; row 14 comes from
    // both grids and is still filed once.
    std::multiset<const Cxyz<float>*> vertices;
    // The multiset holds node addresses, so a node filed twice shows up as a count of two even
    // when both entries sit in different cells. The final total is 900 field nodes plus 3 of the
    // vertical facet.
    for (std::size_t k = 0; k < set.cellVertices.size(); ++k) {
        const SCellRange& range = set.cellVertices[k];
        for (std::uint32_t i = range.begin; i < range.end; ++i) {
            const Cxyz<float>* p = set.vertexStore[i];
            vertices.insert(p);
            EXPECT_EQ(static_cast<std::size_t>(g.CellX(p->x) + g.CellY(p->y) * g.nx), k);
            if (i > range.begin) {
                EXPECT_GE(set.vertexStore[i - 1]->z, p->z);
            }
        }
        // Only a lower limit is checked, since a facet passing over a cell can stand higher than
        // the vertices lying in it. A cell without vertices must still be no lower than the set's
        // base height.
        const float top = set.cellTops[k];
        if (range.begin != range.end)
            EXPECT_GE(top, set.vertexStore[range.begin]->z);
        else
            EXPECT_GE(top, set.baseZ);
    }
    EXPECT_EQ(vertices.size(), nodes.size() + wall.size());
    for (const Cxyz<float>* p : vertices)
        EXPECT_EQ(vertices.count(p), 1u);
}

// The piece an edge entry packs must hold every point of its edge inside
// the cell, else a drop turns away an edge whose contact lies there: long
// slanted edges over small cells, each entry's piece unpacked against
// points sampled along its edge.
TEST(EvaBoxSet, EdgePiecesHoldTheEdgesPartInTheirCell)
{
    CEntityDatabase database;
    std::vector<std::array<Cxyz<float>, 3>> facets;
    // Six facets stepped 1.7 apart in y, whose longest edges run 9.5 in x. With cells 0.37 wide,
    // such an edge passes through about 25 columns.
    for (int k = 0; k < 6; ++k) {
        const float y = 1.3f + 1.7f * static_cast<float>(k);
        facets.push_back({{{0.2f, y, 0.1f}, {9.7f, y + 1.9f, 2.3f}, {4.1f, y + 0.6f, 4.7f}}});
    }
    EvaBoxSet set(database, MakeSurfaceCollection(database, {MakeFacets(database, facets)}),
                  IdentityOrientation(), 0);
    set.BuildForCutter(-1, 1, 1, Box(-1, 11, -1, 14, -1, 6), 0.37f);
    ASSERT_TRUE(set.built);
    const CBoxGrid& g = set.grid;
    ASSERT_GT(g.CellsPerUnitX(), 0);
    // The size of one packing step: a cell's width divided by kPieceSteps, since CellsPerUnitX is
    // the reciprocal of that width. The check above rules out a division by zero in x.
    const double stepX = 1 / (g.CellsPerUnitX() * SCellEntry::kPieceSteps);
    const double stepY = 1 / (g.CellsPerUnitY() * SCellEntry::kPieceSteps);
    // Rounding to the nearest step moves a piece's end by at most half a step on each axis, so by
    // at most half a step's diagonal. No point between the ends can be further off than the ends
    // are. The small addend covers double rounding.
    const double within = 0.5 * std::hypot(stepX, stepY) + 1e-9;
    int pieces = 0;
    for (std::int32_t k = 0; k < g.count; ++k) {
        // Cells are numbered row by row, k = column + row * nx, as in the reference loops of the
        // test above.
        const std::int32_t column = k % g.nx, row = k / g.nx;
        const double x0 = g.xBounds[static_cast<std::size_t>(column)];
        const double x1 = g.xBounds[static_cast<std::size_t>(column) + 1];
        const double y0 = g.yBounds[static_cast<std::size_t>(row)];
        const double y1 = g.yBounds[static_cast<std::size_t>(row) + 1];
        const SCellRange range = set.cellEdges[static_cast<std::size_t>(k)];
        for (std::uint32_t i = range.begin; i < range.end; ++i) {
            const SCellEntry& entry = set.edgeStore[i];
            const bool border = column == 0 || row == 0 || column + 1 == g.nx || row + 1 == g.ny;
            // Entries in the outermost ring of cells must carry no piece and all others must. The
            // ring is then skipped, as it has nothing to unpack.
            EXPECT_EQ((entry.packed & SCellEntry::kPieceKnown) != 0, !border);
            if (border)
                continue;
            ++pieces;
            // Four fields of seven bits, lowest first: x and y of one end, then x and y of the
            // other, in steps from the cell's low corner. A word of 389 = 3 * 128 + 5 puts the
            // first end 5 steps along x and 3 along y.
            const std::uint32_t w = entry.packed;
            const double ax = x0 + (w & 0x7f) * stepX, ay = y0 + (w >> 7 & 0x7f) * stepY;
            const double bx = x0 + (w >> 14 & 0x7f) * stepX, by = y0 + (w >> 21 & 0x7f) * stepY;
            const Cxyz<float>& p = *entry.element->lower;
            const Cxyz<float>& q = *entry.element->upper;
            for (int n = 0; n <= 400; ++n) {
                const double t = n / 400.0;
                const double x = p.x + t * (q.x - p.x), y = p.y + t * (q.y - p.y);
                // The piece answers only for the part of the edge within this cell, so samples
                // elsewhere on the edge are passed over.
                if (x < x0 || x > x1 || y < y0 || y > y1)
                    continue;
                const double dx = bx - ax, dy = by - ay;
                const double length2 = dx * dx + dy * dy;
                // Position along the piece of the point nearest the sample, clamped to its ends. A
                // piece whose ends round to the same step has no length, and the distance is then
                // taken to that single point.
                const double u =
                    length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0)
                                : 0.0;
                EXPECT_LE(std::hypot(ax + u * dx - x, ay + u * dy - y), within)
                    << "cell " << column << ", " << row << " at " << x << ", " << y;
            }
        }
    }
    // Guards against a pass in which hardly any entry was inside the grid and nothing was
    // compared.
    EXPECT_GT(pieces, 100);
}

// Fills the grid and cell tops by hand, without any surface, so that the run lengths can be worked
// out on paper.
TEST(EvaBoxSet, SkipRunsReachTheFirstCellAboveTheTopMargin)
{
    CEntityDatabase database;
    EvaBoxSet set(database, MakeSurfaceCollection(database, {}), IdentityOrientation(), 0);
    set.grid.Init({0, 4.5f}, {0, 1.5f}, 1, {0, 1}, 0, 0);
    ASSERT_EQ(set.grid.nx, 4);
    ASSERT_EQ(set.grid.ny, 1);
    set.cellTops.assign(4, 0);
    const float tops[] = {0, 5, 20, 3};
    std::copy(std::begin(tops), std::end(tops), set.cellTops.begin());
    set.ComputeSkipRuns();
    EXPECT_TRUE(set.skipRuns.empty());  // not built
    set.built = true;
    set.ComputeSkipRuns();
    // With a margin of 10, only cell 2, whose top is 20, stands above it.
    EXPECT_EQ(set.topMargin, 10.0f);
    // The first number counts steps towards higher x until a cell above the margin or the grid's
    // end, the second the same towards lower x. From cell 0 the high cell is 2 steps up and the
    // end 1 step down; from cell 2 the ends are 2 and 3 steps away, as the starting cell itself
    // does not stop a run.
    const std::int32_t expected[4][2] = {{2, 1}, {1, 2}, {2, 3}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(set.skipRuns[k][0], expected[k][0]) << k;
        EXPECT_EQ(set.skipRuns[k][1], expected[k][1]) << k;
        EXPECT_EQ(set.skipRuns[k][2], 1) << k;  // one row: every y run ends at once
        EXPECT_EQ(set.skipRuns[k][3], 1) << k;
    }
}

TEST(EvaBoxSet, ABudgetTooSmallGrowsTheCellAndLeavesTheSetUnbuilt)
{
    CEntityDatabase database;
    const CEntityKey surface = MakeTwoTriangleSurface(database);
    struct Case
    {
        float xExtent;
        float lastCell;  // 1 x 2.5^(tries - 1)
    };
    // The growth stops when the next cell would pass the extent, or after
    // ten tries.
    const Case cases[] = {{100, 97.65625f}, {10000, 3814.6973f}};
    // For the extent of 100 the widths tried are 1, 2.5, 6.25, 15.625, 39.0625 and 97.65625; the
    // next, about 244, would pass the extent. For 10000 the tenth try is 2.5^9, about 3814.7, and
    // the following 9537 would still fit, so there the limit on tries ends it.
    for (const Case& c : cases) {
        EvaBoxSet set(database, MakeSurfaceCollection(database, {surface}), IdentityOrientation(),
                      0);
        SFixedBudget none;
        set.SetMemoryBudget(&none);
        set.BuildForCutter(0, 1, 0.5, Box(0, c.xExtent, 0, 1, 0, 2), 1);
        EXPECT_FALSE(set.built);
        // The grid keeps the last width tried although the build was given up, whereas the stores
        // must hold nothing. Code reading the grid has to look at the built flag first.
        EXPECT_FLOAT_EQ(set.grid.cellSize, c.lastCell);
        EXPECT_TRUE(set.vertexStore.empty() && set.cellTops.empty());
    }

    // Enough for the second try only: built at 2.5 times the cell.
    EvaBoxSet set(database, MakeSurfaceCollection(database, {surface}), IdentityOrientation(), 0);
    SFixedBudget some;
    some.bytes = 3000;  // 99 cells do not fit, 39 do
    set.SetMemoryBudget(&some);
    set.BuildForCutter(0, 1, 0.5, Box(0, 100, 0, 1, 0, 2), 1);
    EXPECT_TRUE(set.built);
    EXPECT_FLOAT_EQ(set.grid.cellSize, 2.5f);
    // A direct call to BuildCells with this input must throw, not build; the whole message is
    // compared.
    EXPECT_EQ(FailureText([&] {
                  LiveWorkUnit unit;
                  set.BuildCells({0, 1}, {0, 1}, 0, {0, 1}, 0, false, unit);
              }),
              "Bad input data. [exception thrown from Machining\\EvaBoxSet, line 391.]");
}

// A flag word holds a visit stamp in its low 28 bits and other flags in the top four. When the
// stamps run out they restart, and the old ones have to be erased from the words first, or records
// stamped long ago could pass for already visited.
TEST(EvaBoxSet, VisitStampsWrapClearingOnlyTheStamps)
{
    CEntityDatabase database;
    EvaBoxSet set(database, MakeSurfaceCollection(database, {MakeTwoTriangleSurface(database)}),
                  IdentityOrientation(), 0);
    set.BuildForCutter(0, 1, 0.5, Box(-1, 2, -1, 2, 0, 2), 0.5f);
    auto* area = dynamic_cast<EvaTessArea*>(set.GetMember(0));
    ASSERT_FALSE(area->GetEdgeFlags().empty());
    // Gives every word both a flag pattern in the top bits and an old stamp, so that the check at
    // the end can tell clearing the stamps from clearing the whole word.
    for (std::uint32_t& word : area->GetEdgeFlags())
        word = 0xA0000000u | 12345u;
    EXPECT_EQ(set.NextVisitStamp(), 2);
    // The largest stamp that fits in 28 bits. The next one restarts at 1, not 0, so a freshly
    // cleared word does not match it.
    set.visitStamp = (1 << 28) - 1;
    EXPECT_EQ(set.NextVisitStamp(), 1);
    for (const std::uint32_t word : area->GetEdgeFlags())
        EXPECT_EQ(word, 0xA0000000u);
}

// Covers when a query may not rely on the cells and must walk every facet, and when a change of
// orientation takes effect.
TEST(EvaBoxSet, FullVisitsAndOrientation)
{
    CEntityDatabase database;
    EvaBoxSet set(database, MakeSurfaceCollection(database, {MakeTwoTriangleSurface(database)}),
                  IdentityOrientation(), 0);
    const FloatBox inner = Box(0.2f, 0.8f, 0.2f, 0.8f, 0, 1);
    EXPECT_TRUE(set.NeedsFullVisit(inner, 0));  // unbuilt
    set.BuildForCutter(0, 1, 0.5, Box(0, 1, 0, 1, 0, 2), 0.25f);
    // The side bits are 0x1 for low x, 0x10 for high x, 0x100 for low y and 0x1000 for high y. A
    // box that reaches the built area's edge asks for a full visit only if the bit of that side is
    // set: the last case passes the high y edge but has only the other three bits. Bit 0x10000
    // forces a full visit even for a box well inside.
    const struct
    {
        FloatBox box;
        std::uint32_t sides;
        bool full;
    } cases[] = {
        {inner, 0, false},
        {inner, 0x10000, true},
        {Box(0, 0.5f, 0.2f, 0.8f, 0, 1), 0x1, true},
        {Box(0, 0.5f, 0.2f, 0.8f, 0, 1), 0x10, false},
        {Box(0.2f, 1, 0.2f, 0.8f, 0, 1), 0x10, true},
        {Box(0.2f, 0.8f, -1, 0.8f, 0, 1), 0x100, true},
        {Box(0.2f, 0.8f, 0.2f, 1.5f, 0, 1), 0x1000, true},
        {Box(0.2f, 0.8f, 0.2f, 1.5f, 0, 1), 0x0111, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set.NeedsFullVisit(c.box, c.sides), c.full) << c.sides;
    // A built grid whose raw facet count is zero cannot answer from its cells, so even the inner
    // box without side bits needs the full walk.
    set.grid.rawFacets = 0;
    EXPECT_TRUE(set.NeedsFullVisit(inner, 0));

    // Once built, a new orientation changes nothing.
    const FloatBox before = set.GetAreaBox();
    // A quarter turn about z. The cells were laid out for the old orientation, so a built set must
    // keep its rotation and box.
    set.SetOrientation({0, 0, std::sqrt(0.5), std::sqrt(0.5)});
    EXPECT_EQ(set.GetRotation().w, 1.0);
    EXPECT_EQ(set.GetAreaBox().xmax, before.xmax);

    // Before the build it turns the collection and its areas.
    EvaBoxSet turned(database, MakeSurfaceCollection(database, {MakeTwoTriangleSurface(database)}),
                     IdentityOrientation(), 0);
    turned.SetOrientation({0, 0, std::sqrt(0.5), std::sqrt(0.5)});
    const auto* area = dynamic_cast<const EvaTessArea*>(turned.GetMember(0));
    EXPECT_NEAR(area->GetRotation().w, std::sqrt(0.5), 1e-12);
    // A quarter turn carries the unit square to -1..0 on one axis, x or y depending on the sense
    // of the turn. Taking the smaller of both minima makes the check hold either way.
    EXPECT_NEAR(std::min(area->GetAreaBox().xmin, area->GetAreaBox().ymin), -1, 1e-6);

    // Over an entity that keeps no box.
    CEntityKey other = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(kTypeColorDefinition, other));
    // Constructing the set over such an entity is accepted; the error comes only when the
    // orientation is applied.
    EvaBoxSet wrong(database, other, 11, 11, 0);
    EXPECT_EQ(FailureText([&] { wrong.SetOrientation(IdentityOrientation()); }),
              "Entity wrong type in evaluator. [exception thrown from Machining\\EvaBoxSet, line "
              "315.]");
}

TEST(EvaBoxSet, PrepareForPlanBuildsWithThePlansCellWidth)
{
    SCapturedLogDatabase logged;
    CEntityDatabase& database = logged.database;
    EvaPlan plan(database, MakeToolDefinitionTestPlan(database, [](CPlanBase&) {}));
    // The value cached here is what the grid's cell width is expected to be further down.
    plan.CacheRealParameter(6875, 0.25);
    LiveWorkUnit unit;

    EvaBoxSet empty(database, MakeSurfaceCollection(database, {}), IdentityOrientation(), 0);
    // PrepareForPlan takes no cutter arguments, unlike BuildForCutter, so floor, radius and corner
    // radius have to be given beforehand. With no surfaces it must neither build nor log.
    empty.SetCutter(0, 1, 0.5);
    empty.PrepareForPlan(plan, Box(0, 1, 0, 1, 0, 1), 0, true, unit);
    EXPECT_FALSE(empty.built);
    EXPECT_TRUE(logged.window.Texts().empty());

    EvaBoxSet set(database, MakeSurfaceCollection(database, {MakeTwoTriangleSurface(database)}),
                  IdentityOrientation(), 0);
    set.SetCutter(-2, 1, 0.5);
    // The margin of 0.5 moves the grid's low x from 0 to -0.5. Passing false as the fourth
    // argument leaves the skip runs uncomputed.
    set.PrepareForPlan(plan, Box(0, 1, 0, 1, 0, 1), 0.5f, false, unit);
    ASSERT_TRUE(set.built);
    EXPECT_EQ(set.grid.cellSize, 0.25f);
    EXPECT_EQ(set.grid.xmin, -0.5);
    EXPECT_EQ(set.grid.box.zmin, -3.0f);  // one below the floor
    EXPECT_EQ(set.grid.box.zmax, 2.0f);   // one above the surfaces
    EXPECT_TRUE(set.skipRuns.empty());
    // Five edge records of 40 bytes.
    EXPECT_EQ(logged.window.Texts(), std::vector<std::string>{"information: efak memory 0.0002\n"});
}

// Checks both ways of handling a turned set: cells built directly from unturned areas through
// rotated copies of the vertices, and a regular build whose areas are turned first.
TEST(EvaBoxSet, UnpreparedRotatedVerticesAndPointsOffTheGrid)
{
    CEntityDatabase database;
    // A vertex that is not a number is off the grid, and so is its facet.
    const float nan = std::nanf("");
    const CEntityKey surface = MakeTriangulatedSurface(
        database, {{0.5f, 0.5f, 1}, {1.5f, 0.5f, 1}, {0.5f, 1.5f, 1}, {nan, 1, 1}},
        {{FacetRunStart(kRunTriangleList, 0), 1, 2, 1, 3, 2}});
    const Quaternion turn{0, 0, std::sqrt(0.5), std::sqrt(0.5)};
    EvaBoxSet set(database, MakeSurfaceCollection(database, {surface}), turn, 0);
    set.SetCutter(0, 1, 0.5);
    LiveWorkUnit unit;
    // Cells straight away: the areas keep their own points and rotation.
    set.BuildCells({-3, 3}, {-3, 3}, 0, {-1, 3}, 1, false, unit);
    ASSERT_TRUE(set.built);
    // Four nodes went in, but the one whose x is not a number gets no copy, as it belongs to no
    // cell.
    ASSERT_EQ(set.rotatedVertices.size(), 3u);
    std::size_t filed = 0;
    for (const SCellRange& range : set.cellVertices)
        for (std::uint32_t i = range.begin; i < range.end; ++i) {
            // The store holds addresses into rotatedVertices, so that array must not be resized or
            // moved while the cells are in use.
            const Cxyz<float>* p = set.vertexStore[i];
            // The entries point at the set's own rotated copies.
            EXPECT_TRUE(std::any_of(set.rotatedVertices.begin(), set.rotatedVertices.end(),
                                    [&](const Cxyz<float>& q) { return &q == p; }));
            ++filed;
        }
    EXPECT_EQ(filed, 3u);
    EXPECT_EQ(set.rotatedVertices.front(), RotateFacetPoint(Cxyz<float>{0.5f, 0.5f, 1}, &turn));

    // Prepared, the rotated areas file their facets; the one with a vertex
    // that is not a number is filed nowhere.
    EvaBoxSet prepared(database, MakeSurfaceCollection(database, {surface}), turn, 0);
    prepared.BuildForCutter(0, 1, 0.5, Box(-3, 3, -3, 3, -1, 3), 1);
    ASSERT_TRUE(prepared.built);
    // A set of records, because one facet has an entry in each cell it covers; what counts is how
    // many different facets were filed.
    std::set<const TessEdge*> facets;
    for (const SCellEntry& entry : prepared.rawFacetStore)
        facets.insert(entry.element);
    EXPECT_EQ(facets.size(), 1u);
}

TEST(EvaBoxSet, ASurfaceCollectionWithStockFragsBuildsItsStockModelAndDrops)
{
    // Has to come before the first set below is constructed, because the sets are expected to have
    // their stock model straight after construction.
    InstallHorizStockModelCreator(&MakeHorizStockModel);
    CEntityDatabase database;
    // A flat facet pair at z 2 and a stock model of two outlines above it.
    const CEntityKey floor = MakeFacets(
        database, {{{{0, 0, 2}, {10, 0, 2}, {10, 10, 2}}}, {{{0, 0, 2}, {10, 10, 2}, {0, 10, 2}}}});
    const CEntityKey outer = Outline(database, Square(0, 0, 10, 10), 3);
    const CEntityKey inner = Outline(database, Square(2, 2, 8, 8), 5);
    const SAngleTriple angles{0.25, -0.5, 1.0};
    const auto collection = [&](const std::vector<CEntityKey>& members) {
        CEntityKey key = kNoEntity;
        {
            // The inner scope ends the holder's hold on the new collection before the entity is
            // committed.
            CEntityHolderW<CTessSurfaceCollection> holder(&database, kTypeTessSurfaceCollection,
                                                          key);
            for (const CEntityKey member : members)
                holder->AddKey(member);
            holder->SetRotation(angles.a, angles.b, angles.c);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    };
    const Quaternion view = QuaternionFromEulerAngles({0.1, 0.2, 0.3});

    // The outlines stand on either side of the surface and the lower one comes first, so the
    // levels 5, 3 expected below show that the model sorts by height and does not follow member
    // order.
    EvaBoxSet mixed(database, collection({outer, floor, inner}), view, 0);
    ASSERT_EQ(mixed.GetCount(), 1u);  // the frags are no members
    const auto* model =
        dynamic_cast<const EvaToolBoxHorizStockModel*>(mixed.GetFragToolBox().Get());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->levels, (TArray<double>{5, 3}));
    EXPECT_EQ(model->chordTolerance, 0.02f);
    // The collection's own turn is applied first and the view after it, hence the view on the
    // left. Swapping the factors would give another rotation.
    const Quaternion expected = QuaternionMultiply(view, QuaternionFromEulerAngles(angles));
    EXPECT_NEAR(model->rotation.x, expected.x, 1e-12);
    EXPECT_NEAR(model->rotation.y, expected.y, 1e-12);
    EXPECT_NEAR(model->rotation.z, expected.z, 1e-12);
    EXPECT_NEAR(model->rotation.w, expected.w, 1e-12);

    // Unturned, the set answers drops onto its surfaces.
    EvaBoxSet upright(database, collection({outer, floor, inner}), IdentityOrientation(), 0);
    ASSERT_TRUE(upright.GetFragToolBox());
    const CCutter ball = CutterFromRadii(1, 1);
    upright.BuildForCutter(-5, ball.radius, ball.cornerRadius, {6, -2, 12, -2, 12, 0, 4}, 0.5f);
    ASSERT_TRUE(upright.built);
    // At x 5 the ball is above the inner outline at z 5, and at 1.5 and 8.5 only above the outer
    // one at z 3. All three land on the facets at z 2, so the stock model takes no part in these
    // drops.
    for (const double x : {1.5, 5.0, 8.5}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(upright.DropCutter(x, 5, -10, ball).tip.z, 2, 1e-5);
    }

    EvaBoxSet onlyFrags(database, collection({outer, inner}), IdentityOrientation(), 0);
    EXPECT_EQ(onlyFrags.GetCount(), 0u);
    EXPECT_TRUE(onlyFrags.GetFragToolBox());
    // The set has no members yet must not count as empty, or callers would skip it and its stock
    // model.
    EXPECT_FALSE(onlyFrags.IsEmpty());
}

// Copies of a facet on one place (a surface swept over many turns, a surface
// given twice) are filed once: the stores hold what one copy needs, and the
// drops are those of one copy. A copy off by a little is a facet of its own.
TEST(EvaBoxSet, CopiesOfAFacetAreFiledOnce)
{
    const std::array<Cxyz<float>, 3> facet = {{{0, 0, 0}, {8, 0, 2}, {0, 8, 4}}};
    const auto copies = [&](int n, float dz) {
        std::vector<Cxyz<float>> points;
        std::vector<std::uint32_t> words;
        for (int i = 0; i < n; ++i)
            for (const Cxyz<float>& p : facet) {
                // Each corner gets a node of its own even where the coordinates repeat, so copies
                // can be recognised only by position, not by shared addresses.
                words.push_back(static_cast<std::uint32_t>(points.size()));
                points.push_back({p.x, p.y, p.z + (i % 2 ? dz : 0)});
            }
        // The whole list is one run, so only its first word carries the run marker.
        words[0] = FacetRunStart(kRunTriangleList, words[0]);
        return std::make_pair(points, words);
    };
    struct Case
    {
        const char* name;
        int surfaces, copiesEach;
        float dz;           // of every second copy
        std::size_t filed;  // times one copy's entries
    };
    const Case cases[] = {
        {"one copy", 1, 1, 0, 1},
        {"200 copies with corners of their own", 1, 200, 0, 1},
        {"the surface given twice", 2, 1, 0, 1},
        {"a copy a hundredth higher", 1, 2, 0.01f, 2},
    };
    const CCutter ball = CutterFromRadii(1.5, 1.5);
    // Sizes and drops of the single copy, filled by the first case and used by all later ones; the
    // one-copy case must therefore stay first in the table.
    std::size_t single[3] = {};
    std::vector<double> singleDrops;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityDatabase database;
        std::vector<CEntityKey> members;
        for (int s = 0; s < c.surfaces; ++s) {
            const auto [points, words] = copies(c.copiesEach, c.dz);
            members.push_back(MakeTriangulatedSurface(database, points, {words}));
        }
        EvaBoxSet set(database, MakeSurfaceCollection(database, members), IdentityOrientation(), 0);
        set.BuildForCutter(-5, ball.radius, ball.cornerRadius, Box(-3, 11, -3, 11, -5, 10), 1.0f);
        ASSERT_TRUE(set.built);
        ExpectFilledToTheCount(set.rawFacetStore, set.cellRawFacets);
        ExpectFilledToTheCount(set.offsetFacetStore, set.cellOffsetFacets);
        ExpectFilledToTheCount(set.edgeStore, set.cellEdges);
        const std::size_t sizes[3] = {set.rawFacetStore.size(), set.offsetFacetStore.size(),
                                      set.edgeStore.size()};
        std::vector<double> drops;
        for (double x = -1; x <= 9; x += 0.7)
            for (double y = -1; y <= 9; y += 0.9)
                drops.push_back(set.DropCutter(x, y, -5, ball).tip.z);
        if (singleDrops.empty()) {
            std::copy(std::begin(sizes), std::end(sizes), std::begin(single));
            singleDrops = drops;
            continue;
        }
        // Raising a copy leaves its footprint as it was, so the raised copy adds exactly as many
        // entries as the first, while exact copies add none.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sizes[i], c.filed * single[i]) << "store " << i;
        // The raised copy lifts the surface, so its drops differ by right and are left out. For
        // exact copies the heights must agree to the last bit.
        if (c.dz == 0) {
            for (std::size_t i = 0; i < drops.size(); ++i)
                EXPECT_EQ(drops[i], singleDrops[i]) << "drop " << i;
        }
    }
}

// A vertex far out stretches the box without adding content: the set's grid
// and lists stay within what its facets hold, wherever the vertex lies and
// however many facets reach it, and the drops near the part are those of a
// walk over every facet.
TEST(EvaBoxSet, AFarVertexCostsWhatTheFacetsHoldNotTheGridsCap)
{
    using Facets = std::vector<std::array<Cxyz<float>, 3>>;
    const Facets part = {{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}}};
    const auto withFar = [&](const Facets& far) {
        Facets facets = part;
        facets.insert(facets.end(), far.begin(), far.end());
        return facets;
    };
    // Three hundred facets of a fan along the part's edge, all to one far
    // point: each spans the grid's whole length.
    Facets fan;
    // Facet i starts at x = 10 - i / 30 on the line x + y = 10 and ends where the next one starts,
    // so the fan covers that side of the part from (10, 0) to (0, 10).
    for (int i = 0; i < 300; ++i) {
        const float x = 10 - i / 30.0f;
        fan.push_back({{{x, 10 - x, 0}, {x - 1 / 30.0f, 10 - x + 1 / 30.0f, 0}, {1e15f, 5, 0}}});
    }
    struct Case
    {
        const char* name;
        Facets facets;
    };
    const Case cases[] = {
        {"a vertex 1.2e10 mm out in x", withFar({{{{10, 0, 0}, {1.2e10f, 10, 0}, {0, 10, 0}}}})},
        {"two far vertices, the farther 2.3e20 mm out, rising",
         withFar({{{{10, 0, 0}, {1.2e10f, 10, 0}, {2.2645628e20f, 0, 10}}}})},
        {"a vertex 1e15 mm out in y", withFar({{{{10, 0, 0}, {5, 1e15f, 0}, {0, 10, 0}}}})},
        {"a vertex 1e18 mm out in x and y",
         withFar({{{{10, 0, 0}, {1e18f, 1e18f, 0}, {0, 10, 0}}}})},
        {"a vertex 1e12 mm below the origin",
         withFar({{{{10, 0, 0}, {-1e12f, -1e12f, 0}, {0, 10, 0}}}})},
        {"three hundred facets to one far point", withFar(fan)},
    };
    const CCutter ball = CutterFromRadii(1.25, 1.25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityDatabase database;
        const CEntityKey surface = MakeFacets(database, c.facets);
        EvaBoxSet set(database, MakeSurfaceCollection(database, {surface}), IdentityOrientation(),
                      0);
        // The machine's budget would let a faulty build take gigabytes; one
        // gigabyte is far more than these facets need.
        SFixedBudget machine;
        machine.bytes = std::uint64_t{1} << 30;
        set.SetMemoryBudget(&machine);
        // Taken from the set itself, so it reaches out to the far vertex and the build receives
        // the full stretched area.
        const FloatBox box = set.GetAreaBox();
        set.BuildForCutter(-5, ball.radius, ball.cornerRadius, box, 1);
        ASSERT_TRUE(set.built);
        // At most three edge records of 40 bytes a facet.
        const std::uint64_t content = EvaBoxSet::kContentFloorBytes +
                                      EvaBoxSet::kBytesPerRecordByte * 3 * 40 * c.facets.size();
        // The limit depends on the number of facets alone, not on the area: 2 facets allow for 240
        // bytes of records and the fan's 301 for 36120, times the factor, plus the fixed floor.
        // Both the estimate made for the build and the memory really held have to stay under it.
        EXPECT_LE(set.estimatedBytes, content);
        EXPECT_LE(set.HeldBytes(), content);
        ExpectFilledToTheCount(set.rawFacetStore, set.cellRawFacets);
        ExpectFilledToTheCount(set.offsetFacetStore, set.cellOffsetFacets);
        ExpectFilledToTheCount(set.edgeStore, set.cellEdges);

        // The reference: the same surface under a zero budget stays unbuilt, so its drops visit
        // every facet. Heights are compared for exact equality, as both ways should settle on the
        // same contact.
        EvaBoxSet every(database, MakeSurfaceCollection(database, {surface}), IdentityOrientation(),
                        0);
        SFixedBudget none;
        every.SetMemoryBudget(&none);
        every.BuildForCutter(-5, ball.radius, ball.cornerRadius, box, 1);
        ASSERT_FALSE(every.built);
        for (double x = -2; x <= 12; x += 1.3)
            for (double y = -2; y <= 12; y += 1.7)
                EXPECT_EQ(set.DropCutter(x, y, -5, ball).tip.z,
                          every.DropCutter(x, y, -5, ball).tip.z)
                    << x << ", " << y;
    }
}

// A width that suits a part of tens of millimetres would put a part of one
// millimetre in a cell or two, each drop walking all its facets: the cells
// are refined until they hold a few vertices on average, and the drops
// are those of a walk over every facet. A part of the size the width suits
// keeps it.
TEST(EvaBoxSet, CellsCrowdedWithFacetsAreRefinedAndDropAsBefore)
{
    struct Case
    {
        float spacing;  // between the nodes of a field of 40 x 40
        bool refined;
    };
    // At spacing 1 the field is 39 wide and a cell of width 1 holds about one vertex. At 0.025 it
    // is only 0.975 wide, so all 1600 vertices would crowd into a cell or two.
    const Case cases[] = {{1, false}, {0.025f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spacing " << c.spacing);
        const auto node = [&](int i, int j) {
            return Cxyz<float>{c.spacing * i, c.spacing * j,
                               c.spacing * 3 * std::sin(0.7f * i) * std::cos(0.5f * j)};
        };
        std::vector<std::array<Cxyz<float>, 3>> facets;
        for (int j = 0; j < 39; ++j)
            for (int i = 0; i < 39; ++i) {
                facets.push_back({node(i, j), node(i + 1, j), node(i + 1, j + 1)});
                facets.push_back({node(i, j), node(i + 1, j + 1), node(i, j + 1)});
            }
        CEntityDatabase database;
        const CEntityKey surface = MakeFacets(database, facets);
        // Ball, floor and drop positions scale with the spacing, so both cases pose the same shape
        // at different sizes and only the requested cell width of 1 stays fixed.
        const CCutter ball = CutterFromRadii(2 * c.spacing, 2 * c.spacing);
        EvaBoxSet set(database, MakeSurfaceCollection(database, {surface}), IdentityOrientation(),
                      0);
        const FloatBox box = set.GetAreaBox();
        set.BuildForCutter(-5 * c.spacing, ball.radius, ball.cornerRadius, box, 1);
        ASSERT_TRUE(set.built);
        if (c.refined) {
            EXPECT_LT(set.grid.cellSize, 1);
            // An average over the whole grid, not a limit on each cell: a single cell may hold
            // more.
            EXPECT_LE(set.vertexStore.size(),
                      EvaBoxSet::kCrowdedCellVertices * static_cast<std::size_t>(set.grid.count));
        } else {
            EXPECT_EQ(set.grid.cellSize, 1);
        }

        EvaBoxSet every(database, MakeSurfaceCollection(database, {surface}), IdentityOrientation(),
                        0);
        SFixedBudget none;
        every.SetMemoryBudget(&none);
        every.BuildForCutter(-5 * c.spacing, ball.radius, ball.cornerRadius, box, 1);
        ASSERT_FALSE(every.built);
        // Positions run past both ends of the field, whose nodes span 0 to 39. At i = -2 the
        // centre is 1.7 spacings outside, within the ball's radius of 2, so it can still touch the
        // rim; at j = 42 it is 3.6 outside and misses. The fractions 0.3 and 0.6 keep the centre
        // off the nodes.
        for (int i = -2; i <= 42; i += 3)
            for (int j = -2; j <= 42; j += 4) {
                const double x = c.spacing * (i + 0.3), y = c.spacing * (j + 0.6);
                EXPECT_EQ(set.DropCutter(x, y, -5 * c.spacing, ball).tip.z,
                          every.DropCutter(x, y, -5 * c.spacing, ball).tip.z)
                    << x << ", " << y;
            }
    }
}
