/*
 * Stores small stock models in a test database, builds an EvaStockModel from each and checks its
 * points, extents, visit stamps and drawing. CRecordingContext turns draw calls into strings, so
 * the expected lists fix their order as well as their content. The longest test builds one model
 * with the draw accelerator and one without from the same key, and requires the same output from
 * both.
 */
#include "Machining/StockModel/EvaStockModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Machining/StockModel/StockFixtures.h"
#include "Machining/StockModel/StockModelDrawing.h"
#include "Support/LogCapture.h"

using namespace StockFixtures;

namespace {
// The scalar part comes last.
constexpr Quaternion kIdentity{0, 0, 0, 1};

struct SVisited
{
    Cxyz<float> point;
    std::int32_t element;
    bool operator==(const SVisited&) const = default;
};

// Keeps the visits in the order they arrive, so comparing two of these lists also compares the
// visiting order.
class CCollectingVisitor : public CPointVisitor
{
public:
    void AddPoint(const Cxyz<float>& point, std::int32_t element) override
    {
        points.push_back({point, element});
    }
    std::vector<SVisited> points;
};

class EvaStockModelTest : public ::testing::Test
{
protected:
    SPageFileSource pageFile;

    // Must stay ahead of the reference below, which is bound to its database when the fixture is
    // constructed.
    SCapturedLogDatabase log;
    CEntityDatabase& database = log.database;
};

}  // namespace

TEST_F(EvaStockModelTest, IdentityKeepsTheModelsBoxesAndPoints)
{
    auto model = Grid(3, 2);
    // Node (1, 1) is index 1 * 3 + 1 = 4. Its X edge comes from node (0, 1), so fraction 0.5 lies
    // at x = 0.5, y = 1.
    ListsOf(*model, 1, 1).XEdgeSamples = {Sample(0.5, 4)};
    MarkSlot(*model, 2, 1);  // a cell slot only: one point
    const CEntityKey key = Store(database, *model);
    EvaStockModel eva(database, key, kIdentity, 0);
    // Compares addresses, not values: without a turn the active extents are the model's own array
    // and no second one is used.
    EXPECT_EQ(&eva.GetActiveBlockExtents(), &eva.GetModel().BlockExtents);
    const auto points = eva.GetPoints();
    // Six nodes and one edge sample. The sample takes index 5, right after node 4, which pushes
    // node 5 on to point 6.
    ASSERT_EQ(points.size(), 7u);
    EXPECT_EQ(eva.GetPointOfNode()[4], 4);
    EXPECT_EQ(points[5], (Cxyz<float>{0.5f, 1, 4})) << "the sample follows its node";
    EXPECT_EQ(eva.GetPointOfNode()[5], 6);
}

TEST_F(EvaStockModelTest, QuarterTurnAboutZMapsBlockBoxesToTheirTurnedCorners)
{
    auto model = Grid(3, 4);
    // Gives the block some height. The extents have to be computed again after this change and
    // before the model is stored.
    model->Node(2, 3).Z = 5;
    model->ComputeBlockExtents();
    // The constructor gets the identity, so the turn can only come from this field of the stored
    // model.
    model->ToolCRotation = M_PI / 2;
    const CEntityKey key = Store(database, *model);
    EvaStockModel eva(database, key, kIdentity, 0);
    ASSERT_NE(&eva.GetActiveBlockExtents(), &eva.GetModel().BlockExtents);
    // The grid spans 2 in X and 3 in Y, and block 0 covers all of it. After the quarter turn the
    // spans are 3 and 2.
    const FloatBox& box = eva.GetActiveBlockExtents()[0];
    const FloatBox expected = QuaternionRotateBox(eva.GetOrientation(), model->BlockExtents[0]);
    EXPECT_NEAR(box.xmin, expected.xmin, 1e-5);
    EXPECT_NEAR(box.xmax, expected.xmax, 1e-5);
    EXPECT_NEAR(box.ymin, expected.ymin, 1e-5);
    EXPECT_NEAR(box.ymax, expected.ymax, 1e-5);
    EXPECT_NEAR(box.xmax - box.xmin, 3, 1e-5) << "the Y extent turned onto X";
    EXPECT_NEAR(box.ymax - box.ymin, 2, 1e-5);
}

TEST_F(EvaStockModelTest, StampsWrapAndPreparationStartsAfresh)
{
    auto model = MixedModel(4, 5, 7);
    const CEntityKey key = Store(database, *model);
    EvaStockModel eva(database, key, kIdentity, 0);
    EXPECT_EQ(eva.PrepareGeometry(), static_cast<std::int32_t>(eva.GetPoints().size()));
    // The second call must give the same count, which shows that preparing replaces the earlier
    // points instead of adding to them.
    EXPECT_EQ(eva.PrepareGeometry(), static_cast<std::int32_t>(eva.GetPoints().size()));
    // 4 x 5 nodes enclose 3 x 4 = 12 cells, while the X bounds number 4, one per node column.
    EXPECT_EQ(eva.GetCellZRanges().size(), 12u);
    EXPECT_EQ(eva.GetGrid().xBounds.size(), 4u);
    EXPECT_EQ(eva.GetGrid().count, 12);
    for (const SStockCellZRange& range : eva.GetCellZRanges())
        EXPECT_LE(range.ZMin, range.ZMax);

    // A leftover stamp that the wrap below has to clear. If it stayed, the cell would look visited
    // once the counter came round to 77 again.
    eva.GetCellZRanges()[3].Stamp = 77;
    eva.NextVisitStamp();
    EXPECT_EQ(eva.GetVisitStamp(), 2u);
    // One more step would overflow to 0, the value that cleared cells carry. The counter goes to 1
    // instead, and every cell's stamp is reset to 0, so no cell matches the new visit.
    eva.SetVisitStamp(0xFFFFFFFFu);
    eva.NextVisitStamp();
    EXPECT_EQ(eva.GetVisitStamp(), 1u);
    for (const SStockCellZRange& range : eva.GetCellZRanges())
        EXPECT_EQ(range.Stamp, 0u);
}

TEST_F(EvaStockModelTest, PlainCellsDrawAsStripsAlongYAndDiagonalRunsOfOneAsTriangles)
{
    auto plain = Grid(3, 3);
    EvaStockModel eva(database, Store(database, *plain), 1, 1, 0);
    CRecordingContext context;
    eva.DrawBlock(context, 0, 2, 0, 2);
    const std::vector<std::string> column = {
        "flat strip (1 0 0)(0 0 0)(1 1 0) e2", "flat strip (1 1 0)(0 0 0)(0 1 0) e2",
        "flat strip (1 1 0)(0 1 0)(1 2 0) e2", "flat strip (1 2 0)(0 1 0)(0 2 0) e2", "end"};
    // Two columns of two cells: each column gives four triangles and one end, so 2 * 5 = 10 calls.
    // The first five belong to the column between x = 0 and x = 1.
    ASSERT_EQ(context.calls.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(context.calls.begin(), context.calls.begin() + 5), column);

    auto alternating = Grid(2, 5);
    // A cell's diagonal bit sits on its upper node, so cells 1 and 3 have it set and cells 2 and 4
    // do not. Every run along Y is then one cell long.
    for (std::int32_t t = 1; t < 5; t += 2)
        alternating->Node(1, t).Attribute.SetDiagonalBit(true);
    EvaStockModel evaAlternating(database, Store(database, *alternating), 1, 1, 0);
    CRecordingContext runs;
    evaAlternating.DrawBlock(runs, 0, 1, 0, 4);
    const std::vector<std::string> modes = [&] {
        std::vector<std::string> m;
        for (const std::string& call : runs.calls)
            m.push_back(call.substr(0, call.find(" (")));
        return m;
    }();
    EXPECT_EQ(modes, (std::vector<std::string>{"flat tri", "flat tri", "end", "flat strip",
                                               "flat strip", "end", "flat tri", "flat tri", "end",
                                               "flat strip", "flat strip", "end"}));
}

TEST_F(EvaStockModelTest, CoarseDrawingStartsAboveTwoAndAHalfCells)
{
    auto model = Grid(21, 21);
    for (std::int32_t t = 0; t < 21; ++t)
        for (std::int32_t m = 0; m < 21; ++m)
            model->Node(m, t).Attribute.SetToolClass(t < 10 ? 1 : 2);
    EvaStockModel eva(database, Store(database, *model), 1, 1, 0);
    struct Case
    {
        float macroCells;  // the macro-cell size in cells
        std::size_t triangles;
    };
    // 20 x 20 cells at two triangles each make 800, so 2.4 still draws every cell. At 7.6 only 8
    // triangles are left.
    const Case cases[] = {{2.4f, 800}, {7.6f, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macroCells);
        CRecordingContext context;
        // At scale 1 a macro-cell is four pixels wide, so the pixel size is the wanted width
        // divided by 4.
        context.m_pixelSize = c.macroCells / 4;
        eva.DrawCells(context, 1);
        EXPECT_EQ(context.Triangles(), c.triangles);
    }
    CRecordingContext coarse;
    // 2.6 lies just past the limit and 2.4 just before it, so together they bracket 2.5.
    coarse.m_pixelSize = 2.6f / 4;
    eva.DrawCells(coarse, 1);
    // 7 x 7 macro-cells drawn as bare quads would give 49 * 2 = 98 triangles. Following the rings
    // has to give more than that, yet fewer than the full 800.
    EXPECT_GT(coarse.Triangles(), 98u) << "7 x 7 macro-cells through their full block rings";
    EXPECT_LT(coarse.Triangles(), 800u);

    auto empty = Grid(21, 21);
    for (SStockNode& node : empty->Nodes)
        node.Attribute = g_NoStockSampleAttribute;
    EvaStockModel evaEmpty(database, Store(database, *empty), 1, 1, 0);
    // One width on each side of the limit, so both the fine and the coarse path must leave out
    // nodes without stock.
    for (const float macroCells : {2.4f, 7.6f}) {
        CRecordingContext context;
        context.m_pixelSize = macroCells / 4;
        evaEmpty.DrawCells(context, 1);
        EXPECT_EQ(context.Triangles(), 0u);
    }
}

TEST(StockColorIndex, ClassesTakeTheirColours)
{
    struct Case
    {
        std::uint8_t toolClass;
        std::int32_t colours, element;
    };
    // Classes 0 and 63 have elements of their own, 0 and 1. The other rows with more than two
    // colours fit 2 + (class - 1) % (colours - 2): class 6 of 7 gives 2 + 5 % 5 = 2, and class 10
    // of 6 gives 2 + 9 % 4 = 3. With two colours that divisor would be 0, and class 5 keeps its
    // unwrapped 6.
    const Case cases[] = {{0, 8, 0}, {63, 8, 1}, {5, 8, 6}, {5, 7, 6},
                          {6, 7, 2}, {10, 6, 3}, {5, 2, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.toolClass));
        EXPECT_EQ(StockColorIndex(c.toolClass, c.colours), c.element);
    }
    CRecordingContext context;
    context.colourCount = 8;
    context.m_shadeModel = kGLSmooth;
    SStockRingVertex v;
    // Only the last argument differs between the two calls: true draws flat although the context
    // is set to smooth. Class 5 of 8 colours gives element 6, as in the table.
    DrawCodedTriangle(context, v, v, v, kGLTriangles, 5, false);
    DrawCodedTriangle(context, v, v, v, kGLTriangles, 5, true);
    EXPECT_EQ(context.calls, (std::vector<std::string>{"smooth tri (0 0 0)(0 0 0)(0 0 0) e6",
                                                       "flat tri (0 0 0)(0 0 0)(0 0 0) e6"}));
}

TEST_F(EvaStockModelTest, StockWithoutComplexCellsLogsAnEmptyAccelerator)
{
    auto model = Grid(3, 3);
    EvaStockModel eva(database, Store(database, *model), 1, 1, 0);
    EXPECT_FALSE(eva.HasDrawAccelerator());
    bool found = false;
    for (const std::string& line : log.window.Texts())
        found |= line.find("Created VC Draw Accelerate: 0 triangles.  and short arr 0  and poly "
                           "ins 0") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST_F(EvaStockModelTest, WithoutTheAcceleratorDrawingAndVisitsAreTheSame)
{
    auto model = MixedModel(9, 8, 3);
    const CEntityKey key = Store(database, *model);
    EvaStockModel fast(database, key, 1, 1, 0);
    ASSERT_TRUE(fast.HasDrawAccelerator());
    // Has to be set between the two constructions. The model built before it keeps its
    // accelerator, and the one built after it goes without.
    g_freePageFile = 399999999;
    EvaStockModel slow(database, key, 1, 1, 0);
    EXPECT_FALSE(slow.HasDrawAccelerator());
    EXPECT_TRUE(slow.GetCodeRanges().empty());

    for (const float scale : {1.0f, 0.1f}) {
        SCOPED_TRACE(scale);
        CRecordingContext a, b;
        a.m_shadeModel = b.m_shadeModel = kGLSmooth;
        a.colourCount = b.colourCount = 8;
        fast.DrawCells(a, scale);
        slow.DrawCells(b, scale);
        // Two empty recordings would also be equal, so the comparison counts only if something was
        // drawn.
        EXPECT_GT(a.Triangles(), 0u);
        EXPECT_EQ(a.calls, b.calls);
    }
    CCollectingVisitor va, vb;
    fast.VisitPoints(va);
    slow.VisitPoints(vb);
    EXPECT_GT(va.points.size(), 0u);
    EXPECT_EQ(va.points, vb.points);

    // The box set's replay of a cell gives the same either way.
    SStockCell cell;
    std::size_t replayed = 0;
    // A cell is named by its upper node, so both loops start at 1 and the cell reaches back to i -
    // 1 and j - 1.
    for (std::int32_t i = 1; i < 9; ++i)
        for (std::int32_t j = 1; j < 8; ++j) {
            FillStockCell(cell, i - 1, i, j - 1, j, *model);
            if (cell.IsPlain())
                continue;
            std::vector<std::array<float, 9>> ta, tb;
            const auto collect = [](StockRing& ring, std::vector<std::array<float, 9>>& out) {
                // Holds references to the ring and the list, since both are still to be filled
                // when collect returns. The corners are read as each triangle is reported, when
                // the ring has its vertices.
                return [&ring, &out](const StockTriangleCode::STriangle& t) {
                    out.push_back({ring[t.a].X, ring[t.a].Y, ring[t.a].Z, ring[t.b].X, ring[t.b].Y,
                                   ring[t.b].Z, ring[t.c].X, ring[t.c].Y, ring[t.c].Z});
                };
            };
            // This ring works in the fast model's own buffer while rb below brings its own, so the
            // result must not depend on where the vertices live.
            StockRing ra(&fast.GetRingBuffer());
            fast.ReplayCell(ra, cell, collect(ra, ta));
            StockRing rb;
            slow.ReplayCell(rb, cell, collect(rb, tb));
            EXPECT_EQ(ta, tb);
            replayed += ta.size();
        }
    EXPECT_GT(replayed, 0u);
}
