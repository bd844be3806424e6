#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/BoxSet/MeshExportVisitors.h"
#include "Machining/StockModel/StockFixtures.h"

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
