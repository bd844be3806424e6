#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/MeshExportVisitors.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/StockModel/StockFixtures.h"
#include "Machining/StockModel/WeldedMeshCollector.h"

using namespace StockFixtures;

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};

class StockCellWalk : public ::testing::Test
{
protected:
    SPageFileSource pageFile;
    CEntityDatabase database;
};

// Records the facets a walk hands on, with "|" where the primitive ends.
struct SFacetRecorder
{
    void AddFacet(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                  const Quaternion* rotation)
    {
        EXPECT_EQ(rotation, nullptr);
        facets.push_back({a, b, c});
        log += "t";
    }
    void EndPrimitive() { log += "|"; }
    std::vector<std::array<Cxyz<float>, 3>> facets;
    std::string log;
};

// Records the vertices and edges a walk hands on.
struct SElementRecorder
{
    void AddVertex(const Cxyz<float>& p, const Quaternion*) { vertices.push_back(&p); }
    void AddEdge(const Cxyz<float>& p, const Cxyz<float>& q, const Quaternion*)
    {
        edges.push_back({p, q});
    }
    std::vector<const Cxyz<float>*> vertices;
    std::vector<std::pair<Cxyz<float>, Cxyz<float>>> edges;
};

void SetClass(CStockModel& model, std::int32_t m, std::int32_t t, std::uint8_t toolClass)
{
    model.Node(m, t).Attribute.SetToolClass(toolClass);
}

// One cell of side 10 whose program fans over ridges and splits a chord.
// Its ring: two top samples, corner 11, a right sample, corners 10 and 00,
// a left sample and corner 01. The crossings beside corner 11 and corner
// 00 are joined by a band, which leaves the chord from corner 11 (tool 1)
// to the left sample (uncut stock); the other border between those classes
// (corner 01 to the first top sample) puts a split point on it, at the
// height of the uncut corner: a peak above the chord.
std::unique_ptr<CStockModel> RidgedSplitCell()
{
    auto model = Grid(2, 2, 10);
    SStockSampleLists& high = ListsOf(*model, 1, 1);
    high.XEdgeSamples = {Sample(1.0 / 3, 2, 1), Sample(2.0 / 3, 2, 1)};
    high.YEdgeSamples = {Sample(0.5, 0, 2, 1, 0)};
    ListsOf(*model, 0, 1).YEdgeSamples = {Sample(0.5, 4, kUncutStockClass, 0, 1)};
    SetClass(*model, 1, 1, 1);
    SetClass(*model, 1, 0, 2);
    SetClass(*model, 0, 0, 2);
    SetClass(*model, 0, 1, kUncutStockClass);
    model->Node(0, 1).Z = 6;
    model->ComputeBlockExtents();
    return model;
}

// The drop at (x, y) onto every triangle of the facet walk, its sides and
// corners: the stock's true height for the cutter.
double DropOnTriangles(const CCutter& cutter, double x, double y,
                       const std::vector<std::array<Cxyz<float>, 3>>& facets)
{
    CToolDropPos drop = StartDrop(cutter, x, y, -10);
    for (const auto& f : facets) {
        if (f[0] == f[1] || f[1] == f[2] || f[2] == f[0])
            continue;
        drop.DropOnFacetPlane(f[0], f[1], f[2], 0);
        for (std::size_t k = 0; k < 3; ++k) {
            drop.DropOnEdge(f[k], f[(k + 1) % 3], 0);
            drop.DropOnVertex(f[k], 0, 0);
        }
    }
    return drop.TipZ;
}

// A box set over one stock model for the cutter, its evaluator made with or
// without the draw accelerator.
std::unique_ptr<EvaBoxSet> StockDropSet(CEntityDatabase& database, const CEntityKey& stock,
                                        const CCutter& cutter, const FloatBox& box,
                                        bool accelerated)
{
    g_freePageFile = accelerated ? 1ull << 40 : 0;
    auto set = std::make_unique<EvaBoxSet>(database, MakeSurfaceCollection(database, {stock}),
                                           IdentityOrientation(), 0);
    set->BuildForCutter(box.zmin, cutter.radius, cutter.cornerRadius, box, 2);
    EXPECT_TRUE(set->built);
    EXPECT_EQ(set->stockModels.size(), 1u);
    const auto* eva = set->GetCount() ? dynamic_cast<EvaStockModel*>(set->GetMember(0)) : nullptr;
    EXPECT_TRUE(eva && eva->HasDrawAccelerator() == accelerated);
    return set;
}

double DropOnSet(EvaBoxSet& set, const CCutter& cutter, double x, double y)
{
    CToolDropPos drop = StartDrop(cutter, x, y, -10);
    drop.Drop(set);
    return drop.TipZ;
}

// Keeps the address of every point it is handed.
struct SKeeper
{
    void AddVertex(const Cxyz<float>& p, const Quaternion*) { kept.push_back(&p); }
    void AddEdge(const Cxyz<float>& p, const Cxyz<float>& q, const Quaternion*)
    {
        kept.push_back(&p);
        kept.push_back(&q);
    }
    std::vector<const Cxyz<float>*> kept;
};
// Copies every point it is handed, and says so.
struct SCopier
{
    static constexpr bool kCopiesPoints = true;
    void AddVertex(const Cxyz<float>& p, const Quaternion*) { vertices.insert({p.x, p.y, p.z}); }
    void AddEdge(const Cxyz<float>& p, const Cxyz<float>& q, const Quaternion*)
    {
        edges.insert(std::minmax(std::array{p.x, p.y, p.z}, std::array{q.x, q.y, q.z}));
    }
    std::set<std::array<float, 3>> vertices;
    std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> edges;
};
}  // namespace

TEST_F(StockCellWalk, SimpleCellsGiveTwoTrianglesByTheirDiagonalBitAndEmptyCellsNone)
{
    const Cxyz<float> c00{0, 0, 0}, c01{0, 1, 0}, c10{1, 0, 0}, c11{1, 1, 0};
    struct Case
    {
        bool diagonal;
        std::array<Cxyz<float>, 3> first, second;
    };
    for (const Case& c : {Case{true, {c10, c00, c01}, {c10, c01, c11}},
                          Case{false, {c10, c00, c11}, {c11, c00, c01}}}) {
        SCOPED_TRACE(c.diagonal);
        // Two cells; the second's low corner is outside the stock.
        auto model = Grid(3, 2);
        model->Node(1, 1).Attribute.SetDiagonalBit(c.diagonal);
        SetClass(*model, 1, 0, NoStockClass);
        EvaStockModel eva(database, Store(database, *model), kIdentity, 0);
        SFacetRecorder recorder;
        VisitTessAreaTriangles(recorder, &eva);
        ASSERT_EQ(recorder.facets.size(), 2u);
        EXPECT_EQ(recorder.facets[0], c.first);
        EXPECT_EQ(recorder.facets[1], c.second);
        EXPECT_EQ(recorder.log, "tt||");

        // The writers take the same two triangles as stored points.
        CSTLTriangleWriter stl("unused.stl");
        stl.VisitTessArea(&eva);
        ASSERT_EQ(stl.GetPoints().size(), 6u);
        EXPECT_EQ(stl.GetPoints()[0], c.first[0]);
        EXPECT_EQ(stl.GetPoints()[5], c.second[2]);
    }
}

TEST_F(StockCellWalk, EverySideOfAFilledCellIsOfferedOnce)
{
    // 4 x 4 cells; among the empty ones an interior odd cell, so that the
    // interior-even cells beside it must offer their own sides.
    auto model = Grid(5, 5);
    SetClass(*model, 2, 1, NoStockClass);  // cell (3, 2)
    SetClass(*model, 0, 3, NoStockClass);  // cell (1, 4)
    EvaStockModel eva(database, Store(database, *model), kIdentity, 0);
    const auto filled = [&](std::int32_t k, std::int32_t r) {
        return k >= 1 && k <= 4 && r >= 1 && r <= 4 && !(k == 3 && r == 2) && !(k == 1 && r == 4);
    };
    SElementRecorder recorder;
    VisitTessArea(recorder, &eva, SWalkParts{true, true, false});

    std::map<std::pair<std::pair<float, float>, std::pair<float, float>>, int> sides;
    int diagonals = 0;
    for (auto [p, q] : recorder.edges) {
        if (p.x != q.x && p.y != q.y) {
            ++diagonals;
            continue;
        }
        if (std::pair{q.x, q.y} < std::pair{p.x, p.y})
            std::swap(p, q);
        ++sides[{{p.x, p.y}, {q.x, q.y}}];
    }
    EXPECT_EQ(diagonals, 14);
    for (int x = 0; x <= 4; ++x)
        for (int y = 0; y <= 4; ++y) {
            const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
            // The side to the right of node (x, y) borders cells (x + 1, y)
            // and (x + 1, y + 1); the one above it (x, y + 1), (x + 1, y + 1).
            if (x < 4) {
                const int want = filled(x + 1, y) || filled(x + 1, y + 1) ? 1 : 0;
                EXPECT_EQ((sides[{{fx, fy}, {fx + 1, fy}}]), want) << x << "," << y << " along x";
            }
            if (y < 4) {
                const int want = filled(x, y + 1) || filled(x + 1, y + 1) ? 1 : 0;
                EXPECT_EQ((sides[{{fx, fy}, {fx, fy + 1}}]), want) << x << "," << y << " along y";
            }
        }
    // Vertices are filed by reference: they stay in the evaluator's list.
    const auto points = eva.GetPoints();
    for (const Cxyz<float>* p : recorder.vertices)
        EXPECT_TRUE(p >= points.data() && p < points.data() + points.size());
}

TEST_F(StockCellWalk, ComplexCellsCoverTheirCellsWithOrWithoutTheAccelerator)
{
    const auto model = MixedModel(6, 5, 7);
    const CEntityKey key = Store(database, *model);
    const auto coveredArea = [&](bool accelerated) {
        g_freePageFile = accelerated ? 1ull << 40 : 0;
        EvaStockModel eva(database, key, kIdentity, 0);
        EXPECT_EQ(eva.HasDrawAccelerator(), accelerated);
        SFacetRecorder recorder;
        VisitTessAreaTriangles(recorder, &eva);
        double area = 0;
        for (const auto& [a, b, c] : recorder.facets)
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        return area;
    };
    // 5 x 4 cells of 10 x 10: no triangle missing, none twice.
    EXPECT_NEAR(coveredArea(true), 2000, 1e-2);
    EXPECT_NEAR(coveredArea(false), 2000, 1e-2);
}

TEST_F(StockCellWalk, EveryEdgeOfAComplexCellsTrianglesIsOfferedWhenItSplitsNothing)
{
    // One cell of side 10 with a peak on its top side: its program fans
    // from the peak without splitting an edge, so the accelerator holds its
    // codes and no split points. A drop over the ridges between the fan's
    // triangles touches their shared edges, which a walk without them
    // misses.
    auto model = Grid(2, 2, 10);
    ListsOf(*model, 1, 1).XEdgeSamples.push_back(Sample(0.5, 5));
    const CEntityKey key = Store(database, *model);
    EvaStockModel eva(database, key, kIdentity, 0);
    ASSERT_TRUE(eva.GetInsets().empty());
    ASSERT_TRUE(eva.HasDrawAccelerator());
    EXPECT_TRUE(eva.HoldsCellCodes(model->Node(1, 1).SampleListIndex));

    struct SEdgeLess
    {
        bool operator()(const std::pair<Cxyz<float>, Cxyz<float>>& l,
                        const std::pair<Cxyz<float>, Cxyz<float>>& r) const
        {
            const PointLessExact less;
            return less(l.first, r.first) || (!less(r.first, l.first) && less(l.second, r.second));
        }
    };
    struct SRecorder
    {
        void AddFacet(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                      const Quaternion*)
        {
            facets.push_back({a, b, c});
        }
        void AddEdge(const Cxyz<float>& p, const Cxyz<float>& q, const Quaternion*)
        {
            edges.insert(std::minmax(p, q, PointLessExact()));
        }
        void EndPrimitive() {}
        std::vector<std::array<Cxyz<float>, 3>> facets;
        std::set<std::pair<Cxyz<float>, Cxyz<float>>, SEdgeLess> edges;
    } recorder;
    VisitTessArea(recorder, &eva, SWalkParts{false, true, true});
    ASSERT_GE(recorder.facets.size(), 3u);
    for (const auto& f : recorder.facets)
        for (int k = 0; k < 3; ++k) {
            const Cxyz<float>&p = f[static_cast<std::size_t>(k)],
                  &q = f[static_cast<std::size_t>((k + 1) % 3)];
            if (!(p == q)) {
                EXPECT_EQ(recorder.edges.count(std::minmax(p, q, PointLessExact())), 1u)
                    << p.x << " " << p.y << " " << p.z << " to " << q.x << " " << q.y << " " << q.z;
            }
        }
}

TEST_F(StockCellWalk, EdgeRecordsOfCellMadePointsStayInTheEvaluatorsList)
{
    // Without the accelerator every complex cell makes its split points on
    // the spot; a turned model is the one whose cells get edge records.
    g_freePageFile = 0;
    const auto model = MixedModel(5, 4, 3);
    const Quaternion turn{0, 0, std::sqrt(0.5), std::sqrt(0.5)};
    EvaStockModel eva(database, Store(database, *model), turn, 0);
    ASSERT_FALSE(eva.HasDrawAccelerator());
    eva.PrepareVertices();
    const std::size_t listed = eva.GetPoints().size();

    struct SRecords
    {
        void AddRecordEdge(const TessEdge&, std::uint32_t) { ++edges; }
        void AddRecordFacet(const SRecordFacet& f) { facets.push_back({*f.a, *f.b, *f.c}); }
        int edges = 0;
        std::vector<std::array<Cxyz<float>, 3>> facets;
    };
    std::size_t firstSize = 0;
    for (int build = 0; build < 2; ++build) {
        SCOPED_TRACE(build);
        ASSERT_GT(eva.BuildEdgeTable(), 0);
        const auto points = eva.GetPoints();
        EXPECT_GT(points.size(), listed);
        for (const TessEdge& e : eva.GetEdges()) {
            EXPECT_TRUE(e.lower >= points.data() && e.lower < points.data() + points.size());
            EXPECT_TRUE(e.upper >= points.data() && e.upper < points.data() + points.size());
        }
        if (build == 0)
            firstSize = points.size();
        EXPECT_EQ(points.size(), firstSize);
    }

    // Plain cells: every facet of the walk once through the records.
    auto plain = Grid(4, 3);
    plain->Node(2, 1).Attribute.SetDiagonalBit(true);
    EvaStockModel turned(database, Store(database, *plain), turn, 0);
    turned.PrepareVertices();
    ASSERT_GT(turned.BuildEdgeTable(), 0);
    SFacetRecorder walked;
    VisitTessAreaTriangles(walked, &turned);
    SRecords records;
    VisitEdgeRecords(records, turned, false);
    EXPECT_EQ(walked.facets.size(), 12u);
    EXPECT_EQ(records.facets.size(), walked.facets.size());
    EXPECT_EQ(records.edges, 17 + 6);
}

TEST_F(StockCellWalk, EveryWalkedFacetIsReachedThroughTheEdgeRecords)
{
    // A facet by its corners' values, whatever their order.
    using Key = std::array<std::array<float, 3>, 3>;
    const auto keyOf = [](const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c) {
        Key key{{{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}}};
        std::sort(key.begin(), key.end());
        return key;
    };
    struct SRecords
    {
        void AddRecordEdge(const TessEdge&, std::uint32_t) {}
        void AddRecordFacet(const SRecordFacet& f) { facets.push_back(f); }
        std::vector<SRecordFacet> facets;
    };
    const Quaternion turned{0, std::sin(0.3), 0, std::cos(0.3)};
    const Quaternion quarter{0, 0, std::sqrt(0.5), std::sqrt(0.5)};
    for (const auto& [nx, ny, seed] :
         {std::array<int, 3>{5, 4, 3}, {6, 5, 7}, {8, 7, 11}, {12, 9, 5}})
        for (const Quaternion& orientation : {kIdentity, turned, quarter})
            for (const bool accelerated : {true, false}) {
                const auto model = MixedModel(nx, ny, static_cast<unsigned>(seed));
                const CEntityKey key = Store(database, *model);
                SCOPED_TRACE(testing::Message() << nx << " x " << ny << " w " << orientation.w
                                                << " accelerated " << accelerated);
                g_freePageFile = accelerated ? 1ull << 40 : 0;
                EvaStockModel eva(database, key, orientation, 0);
                ASSERT_EQ(eva.HasDrawAccelerator(), accelerated);
                eva.PrepareVertices();
                ASSERT_GT(eva.BuildEdgeTable(), 0);
                SFacetRecorder walked;
                VisitTessAreaTriangles(walked, &eva);
                std::map<Key, int> expected;
                // A facet with two corners on one point has no area and no
                // edge record of its own.
                for (const auto& [a, b, c] : walked.facets)
                    if (!(a == b || b == c || c == a))
                        ++expected[keyOf(a, b, c)];
                SRecords records;
                VisitEdgeRecords(records, eva, false);
                std::map<Key, int> reached;
                const auto points = eva.GetPoints();
                for (const SRecordFacet& f : records.facets) {
                    for (const Cxyz<float>* p : {f.a, f.b, f.c})
                        ASSERT_TRUE(p >= points.data() && p < points.data() + points.size());
                    EXPECT_FALSE(*f.a == *f.b || *f.b == *f.c || *f.c == *f.a);
                    ++reached[keyOf(*f.a, *f.b, *f.c)];
                }
                EXPECT_EQ(reached, expected);
            }
}

TEST_F(StockCellWalk, VRMLEarTrianglesOfACellMadeProgramKeepTheirNodeClasses)
{
    struct SWriter : IVRMLTriangleSink
    {
        void AddTriangle(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                         std::int32_t materialClass) override
        {
            triangles.push_back({{p1, p2, p3}, materialClass});
        }
        void AddNodeClassTriangle(const Cxyz<float>& p1, std::int32_t class1, const Cxyz<float>& p2,
                                  std::int32_t class2, const Cxyz<float>& p3, std::int32_t class3,
                                  std::int32_t selectedClass, bool) override
        {
            triangles.push_back({{p1, p2, p3}, selectedClass});
            nodeClasses.push_back({class1, class2, class3, selectedClass});
        }
        void EndPrimitive() override {}
        std::vector<std::pair<std::array<Cxyz<float>, 3>, std::int32_t>> triangles;
        std::vector<std::array<std::int32_t, 4>> nodeClasses;
    };
    const auto model = MixedModel(6, 5, 7);
    const CEntityKey key = Store(database, *model);
    const auto write = [&](bool accelerated) {
        g_freePageFile = accelerated ? 1ull << 40 : 0;
        EvaStockModel eva(database, key, kIdentity, 0);
        EXPECT_EQ(eva.HasDrawAccelerator(), accelerated);
        SWriter writer;
        CVRMLFacetVisitor(writer).VisitTessArea(&eva);
        return writer;
    };
    const SWriter cached = write(true);
    const SWriter made = write(false);
    // A cached program goes through the class entry alone.
    EXPECT_TRUE(cached.nodeClasses.empty());
    ASSERT_FALSE(made.nodeClasses.empty());
    // The same triangles either way, each with the class its step selects.
    EXPECT_EQ(made.triangles, cached.triangles);
    bool mixed = false;
    for (const auto& [a, b, c, selected] : made.nodeClasses) {
        EXPECT_TRUE(selected == a || selected == b || selected == c);
        mixed = mixed || a != b || b != c;
    }
    EXPECT_TRUE(mixed);
}

TEST_F(StockCellWalk, CollectedStockTrianglesTakeTheColourOfTheirClass)
{
    struct SCollector : IStockTriangleCollector
    {
        std::int32_t GetColorCount() const override { return colours; }
        bool DrawsTriangles() const override { return draws; }
        void AddTriangle(const Cxyz<float>&, const Cxyz<float>&, const Cxyz<float>&,
                         std::int32_t colorIndex) override
        {
            elements.push_back(colorIndex);
        }
        std::int32_t colours = 0;
        bool draws = true;
        std::vector<std::int32_t> elements;
    };
    // Three plain cells whose high corners are of uncut stock, no stock and
    // tool set 5.
    auto model = Grid(4, 2);
    SetClass(*model, 1, 1, kUncutStockClass);
    SetClass(*model, 2, 1, NoStockClass);
    SetClass(*model, 3, 1, 5);
    EvaStockModel eva(database, Store(database, *model), kIdentity, 0);
    const struct
    {
        std::int32_t colours;
        bool draws;
        std::vector<std::int32_t> elements;
    } cases[] = {
        {8, true, {0, 0, 1, 1, 6, 6}},
        {4, true, {0, 0, 1, 1, 2, 2}},
        {8, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours);
        SCollector collector;
        collector.colours = c.colours;
        collector.draws = c.draws;
        CStockTriangleVisitor(collector).VisitTessArea(&eva);
        EXPECT_EQ(collector.elements, c.elements);
    }
}

TEST_F(StockCellWalk, ATurnedStockInABoxSetFilesEveryFacetThroughItsRecords)
{
    using Key = std::array<std::array<float, 3>, 3>;
    const auto keyOf = [](const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c) {
        Key key{{{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}}};
        std::sort(key.begin(), key.end());
        return key;
    };
    const Quaternion turned{0, std::sin(0.3), 0, std::cos(0.3)};
    for (const bool accelerated : {true, false}) {
        SCOPED_TRACE(accelerated);
        g_freePageFile = accelerated ? 1ull << 40 : 0;
        const auto model = MixedModel(5, 4, 3);
        EvaBoxSet set(database, MakeSurfaceCollection(database, {Store(database, *model)}), turned,
                      0);
        set.BuildForCutter(-50, 1, 0.5, FloatBox{6, -60, 60, -60, 60, -60, 60}, 2.0f);
        ASSERT_TRUE(set.built);
        ASSERT_EQ(set.GetCount(), 1u);
        auto* stock = dynamic_cast<EvaStockModel*>(set.GetMember(0));
        ASSERT_NE(stock, nullptr);
        SFacetRecorder walked;
        VisitTessAreaTriangles(walked, stock);
        std::map<Key, int> expected;
        for (const auto& [a, b, c] : walked.facets)
            if (!(a == b || b == c || c == a))
                ++expected[keyOf(a, b, c)];
        std::map<Key, int> reached;
        for (const TessEdge& e : stock->GetEdges()) {
            if (!e.upNext)
                continue;
            const Cxyz<float>* third = OtherEnd(*e.upNext, e.upper);
            if (e.lower < third)
                ++reached[keyOf(*e.lower, *e.upper, *third)];
        }
        EXPECT_EQ(reached, expected) << reached.size() << " of " << expected.size();
    }
}

// A visitor that passes cells over by their plan alone, as a drop does: a
// probe's square of reach about its axis.
struct SPlanProbe
{
    bool PlanInReach(const FloatBox& box) const
    {
        return box.count == 0 || (box.xmin - reach <= x && x <= box.xmax + reach &&
                                  box.ymin - reach <= y && y <= box.ymax + reach);
    }
    void AddFacet(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                  const Quaternion*)
    {
        facets.push_back({a, b, c});
    }
    double x, y, reach;
    std::vector<std::array<Cxyz<float>, 3>> facets;
};

// A turned model's cell walls lean: a facet low on a wall stands in plan
// beyond the cell's top corners. A walk that passes cells over by plan still
// hands on every facet whose plan comes within reach, whatever the turn.
TEST_F(StockCellWalk, ATurnedStockPassesOverNoCellWhoseLeaningWallsReachTheProbe)
{
    const Quaternion turns[] = {
        {std::sin(0.6), 0, 0, std::cos(0.6)},
        {0, -std::sin(0.5), 0, std::cos(0.5)},
        {std::sin(0.4) * 0.6, std::sin(0.4) * 0.8, 0, std::cos(0.4)},
    };
    const auto inReach = [](const std::array<Cxyz<float>, 3>& f, double x, double y, double r) {
        const auto [xl, xh] = std::minmax({f[0].x, f[1].x, f[2].x});
        const auto [yl, yh] = std::minmax({f[0].y, f[1].y, f[2].y});
        return xl - r <= x && x <= xh + r && yl - r <= y && y <= yh + r;
    };
    const auto model = MixedModel(7, 7, 5);
    const CEntityKey key = Store(database, *model);
    for (const Quaternion& turn : turns) {
        SCOPED_TRACE(testing::Message() << turn.x << " " << turn.y);
        EvaStockModel eva(database, key, turn, 0);
        SFacetRecorder whole;
        VisitTessAreaTriangles(whole, &eva);
        ASSERT_FALSE(whole.facets.empty());
        const FloatBox& box = eva.GetAreaBox();
        std::mt19937 random(7);
        std::uniform_real_distribution<double> alongX(box.xmin, box.xmax),
            alongY(box.ymin, box.ymax);
        int missedBefore = 0;
        for (int k = 0; k < 200; ++k) {
            SPlanProbe probe{alongX(random), alongY(random), 0.5, {}};
            box_set_walk::VisitStockModel(probe, eva, {false, false, true});
            for (const auto& f : whole.facets) {
                if (!inReach(f, probe.x, probe.y, probe.reach))
                    continue;
                const bool met =
                    std::find(probe.facets.begin(), probe.facets.end(), f) != probe.facets.end();
                EXPECT_TRUE(met) << "probe at " << probe.x << ", " << probe.y;
                missedBefore += met ? 0 : 1;
            }
        }
        EXPECT_EQ(missedBefore, 0);
    }
}

TEST_F(StockCellWalk, ADropMeetsTheRidgesAndSplitPointsOfACellMadeOnTheSpot)
{
    // Without the accelerator the cell is triangulated for every visit and
    // its split point lives only as long as the visit; a ball over a ridge
    // between two of its triangles, or over the split point, rests on that
    // ridge or point, with or without the accelerator.
    const auto model = RidgedSplitCell();
    const CEntityKey key = Store(database, *model);
    EvaStockModel cachedEva(database, key, kIdentity, 0);
    ASSERT_EQ(cachedEva.GetInsets().size(), 2u);
    const SStockRingVertex split = cachedEva.GetInsets()[0];
    EXPECT_EQ(split.Z, 6.0f);
    SFacetRecorder triangles;
    VisitTessAreaTriangles(triangles, &cachedEva);

    const FloatBox box{6, -10, 20, -10, 20, -5, 10};
    const CCutter cutters[] = {CutterFromRadii(2, 2), CutterFromRadii(2, 0.5)};
    for (const CCutter& c : cutters) {
        SCOPED_TRACE(c.cornerRadius);
        const auto cached = StockDropSet(database, key, c, box, true);
        const auto spot = StockDropSet(database, key, c, box, false);
        // Right over the split point the ball's tip stands on it.
        if (c.cornerRadius == c.radius) {
            EXPECT_NEAR(DropOnTriangles(c, split.X, split.Y, triangles.facets), split.Z, 1e-6);
            EXPECT_NEAR(DropOnSet(*spot, c, split.X, split.Y), split.Z, 1e-6);
        }
        int wrong = 0;
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 40; ++j) {
                const double x = 0.25 * i, y = 0.25 * j;
                const double truth = DropOnTriangles(c, x, y, triangles.facets);
                const double made = DropOnSet(*spot, c, x, y), kept = DropOnSet(*cached, c, x, y);
                EXPECT_NEAR(kept, truth, 1e-9) << x << ", " << y;
                EXPECT_NEAR(made, truth, 1e-9) << x << ", " << y;
                wrong += std::abs(made - truth) > 1e-9 ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(StockCellWalk, DropsOnAStockGiveTheSameHeightsWithOrWithoutTheAccelerator)
{
    const FloatBox box{6, -20, 70, -20, 60, -5, 10};
    const CCutter cutters[] = {CutterFromRadii(4, 4), CutterFromRadii(4, 1.5),
                               CutterFromRadii(4, 0)};
    for (const unsigned seed : {3u, 7u, 11u}) {
        const CEntityKey key = Store(database, *MixedModel(6, 5, seed));
        for (const CCutter& c : cutters) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " corner " << c.cornerRadius);
            const auto cached = StockDropSet(database, key, c, box, true);
            const auto spot = StockDropSet(database, key, c, box, false);
            std::mt19937 random(seed);
            std::uniform_real_distribution<double> x(-2, 52), y(-2, 42);
            int touched = 0;
            for (int k = 0; k < 400; ++k) {
                const double px = x(random), py = y(random);
                const double kept = DropOnSet(*cached, c, px, py);
                EXPECT_NEAR(DropOnSet(*spot, c, px, py), kept, 1e-9) << px << ", " << py;
                touched += kept > -10 ? 1 : 0;
            }
            EXPECT_GT(touched, 300);
        }
    }
}

TEST_F(StockCellWalk, AHolderReachingAcrossManyFineCellsRestsOnTheFarPostsItMeets)
{
    // Low ground of fine cells with a few tall posts, under cutters whose
    // shank and holder reach dozens of cells from the tip: the walk steps
    // over runs of cells below the profile at their distance, and must never
    // step over a post the shank or holder comes down on.
    auto model = Grid(96, 72, 0.5f);
    std::mt19937 random(5);
    for (SStockNode& node : model->Nodes)
        node.Z = static_cast<float>(random() % 5) * 0.1f;
    for (int k = 0; k < 14; ++k)
        model
            ->Node(static_cast<std::int32_t>(random() % 96),
                   static_cast<std::int32_t>(random() % 72))
            .Z = 5 + static_cast<float>(random() % 30);
    model->ComputeBlockExtents();
    const CEntityKey key = Store(database, *model);
    EvaStockModel eva(database, key, kIdentity, 0);
    SFacetRecorder triangles;
    VisitTessAreaTriangles(triangles, &eva);
    CCutter offset;
    offset.InitOffset(TaperedBullNoseCutter(), 1.5, 0.25, 0);
    const CCutter cutters[] = {TaperedBullNoseCutter(), offset};
    const FloatBox box{6, -5, 53, -5, 41, -5, 40};
    for (const CCutter& c : cutters) {
        SCOPED_TRACE(c.radius);
        ASSERT_GT(c.profile.back().radius, 20 * 0.5) << "the reach spans many cells";
        // Plain cells only: the model has nothing to accelerate.
        const auto set = StockDropSet(database, key, c, box, false);
        std::uniform_real_distribution<double> x(-3, 50), y(-3, 38);
        int onPosts = 0;
        for (int k = 0; k < 300; ++k) {
            const double px = x(random), py = y(random);
            const double truth = DropOnTriangles(c, px, py, triangles.facets);
            EXPECT_NEAR(DropOnSet(*set, c, px, py), truth, 1e-9) << px << ", " << py;
            onPosts += truth > 0.5 ? 1 : 0;
        }
        EXPECT_GT(onPosts, 30) << "the fixture lifts drops by their shank or holder";
    }
}

TEST_F(StockCellWalk, CellsMadeOnTheSpotHandTheirOwnPointsOnlyToVisitorsThatCopy)
{
    // Every side of every walked triangle reaches a visitor that copies what
    // it is handed, split points' sides included, the same with or without
    // the accelerator; only the stock's empty points and the sides between
    // them may be left out. A visitor keeping addresses gets only points of the evaluator's
    // list.
    for (const unsigned seed : {7u, 16u, 18u}) {
        SCOPED_TRACE(seed);
        const auto model = MixedModel(6, 5, seed);
        const CEntityKey key = Store(database, *model);
        std::set<std::array<float, 3>> empty;
        for (std::int32_t t = 0; t < model->YCount(); ++t)
            for (std::int32_t m = 0; m < model->XCount(); ++m) {
                const SStockNode& node = model->Node(m, t);
                if (node.Attribute.ToolClass() == NoStockClass)
                    empty.insert({model->XSamples[m], model->YSamples[t], node.Z});
                if (const SStockSampleLists* lists = model->ListsOf(node)) {
                    for (const SStockEdgeSample& e : lists->XEdgeSamples)
                        if (e.Attribute.ToolClass() == NoStockClass)
                            empty.insert({StockSamplePosition(model->XSamples[m - 1],
                                                              model->XSamples[m], e.Fraction),
                                          model->YSamples[t], e.Z});
                    for (const SStockEdgeSample& e : lists->YEdgeSamples)
                        if (e.Attribute.ToolClass() == NoStockClass)
                            empty.insert({model->XSamples[m],
                                          StockSamplePosition(model->YSamples[t - 1],
                                                              model->YSamples[t], e.Fraction),
                                          e.Z});
                }
            }
        std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> offered[2];
        std::set<std::array<float, 3>> splits;
        for (const bool accelerated : {true, false}) {
            SCOPED_TRACE(accelerated);
            g_freePageFile = accelerated ? 1ull << 40 : 0;
            EvaStockModel eva(database, key, kIdentity, 0);
            ASSERT_EQ(eva.HasDrawAccelerator(), accelerated);
            // The split points are the accelerator's inserted vertices.
            for (const SStockRingVertex& v : eva.GetInsets())
                splits.insert({v.X, v.Y, v.Z});
            ASSERT_FALSE(splits.empty());
            SFacetRecorder walked;
            VisitTessAreaTriangles(walked, &eva);
            SCopier copier;
            VisitTessArea(copier, &eva, SWalkParts{true, true, false});
            int splitSides = 0;
            for (const auto& f : walked.facets)
                for (std::size_t k = 0; k < 3; ++k) {
                    const std::array<float, 3> p{f[k].x, f[k].y, f[k].z};
                    const auto& n = f[(k + 1) % 3];
                    const std::array<float, 3> q{n.x, n.y, n.z};
                    EXPECT_TRUE(empty.count(p) || copier.vertices.count(p))
                        << p[0] << " " << p[1] << " " << p[2];
                    if (p == q || (empty.count(p) && empty.count(q)))
                        continue;
                    EXPECT_TRUE(copier.edges.count(std::minmax(p, q)))
                        << p[0] << " " << p[1] << " " << p[2] << " to " << q[0] << " " << q[1]
                        << " " << q[2];
                    splitSides += splits.count(p) || splits.count(q) ? 1 : 0;
                }
            EXPECT_GT(splitSides, 0);
            offered[accelerated ? 0 : 1] = copier.edges;

            SKeeper keeper;
            VisitTessArea(keeper, &eva, SWalkParts{true, true, false});
            const auto points = eva.GetPoints();
            ASSERT_FALSE(keeper.kept.empty());
            for (const Cxyz<float>* p : keeper.kept)
                EXPECT_TRUE(p >= points.data() && p < points.data() + points.size());
        }
        EXPECT_EQ(offered[0], offered[1]);
    }
}
