/*
 * Checks how ClassifySides sets the diagonal bit of every cell in a stock model, with Metric as an
 * independent reading of the sign it should follow. Tilt gives chosen cells a metric,
 * ClassifySides runs over the whole model, and the bits are then read back from the nodes. A
 * cell's bit sits on its upper node, so cell (i, j) is read at node (i, j) with both indices
 * starting at 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/LiveWorkUnit.h"
#include "Machining/StockModel/StockFixtures.h"
#include "Machining/StockModel/StockRing.h"

using namespace StockFixtures;

namespace {
// Lifts node (m, t) by 1 and tilts its normal towards +X: the only plain
// cell that uses it alone gets a metric of the sign asked for.
void Tilt(CStockModel& model, std::int32_t m, std::int32_t t, bool positive)
{
    SStockNode& node = model.Node(m, t);
    node.Z = 1;
    // The tilted normal has unit length, since 0.5 + 0.5 = 1. The upright one gets its metric from
    // the raised height alone.
    node.Attribute =
        Attribute(1, positive ? Cxyz<double>{M_SQRT1_2, 0, M_SQRT1_2} : Cxyz<double>{0, 0, 1});
}

// Builds the four corners the way the cell presents them, position from the cell and attribute
// from the node, and passes them in order round the cell. Swapping two of them would make it a
// different quad.
double Metric(const CStockModel& model, std::int32_t i, std::int32_t j)
{
    SStockCell cell;
    FillStockCell(cell, i - 1, i, j - 1, j, model);
    const auto v = [](const Cxyz<float>& p, const SStockNode& n) {
        SStockRingVertex r;
        r.X = p.x;
        r.Y = p.y;
        r.Z = p.z;
        r.Attribute = n.Attribute;
        return r;
    };
    return SStockRingVertex::QuadDiagonalMetric(
        v(cell.Corner00, *cell.Node00), v(cell.Corner01, *cell.Node01),
        v(cell.Corner11, *cell.Node11), v(cell.Corner10, *cell.Node10));
}

std::vector<bool> Bits(const CStockModel& model, std::int32_t j)
{
    std::vector<bool> bits;
    for (std::int32_t i = 1; i < model.XCount(); ++i)
        bits.push_back(model.Node(i, j).Attribute.HasDiagonalBit());
    return bits;
}
}  // namespace

TEST(ClassifySides, WithNoNegativeMetricEveryNonZeroCellSeeds)
{
    auto model = Grid(6, 2);
    // Of the five cells in the row only cell (1, 1) touches node (0, 0), so the others keep a
    // metric of exactly 0, as the assertions confirm.
    Tilt(*model, 0, 0, true);
    ASSERT_GT(Metric(*model, 1, 1), 0);
    for (std::int32_t i = 2; i < 6; ++i)
        ASSERT_EQ(Metric(*model, i, 1), 0);
    LiveWorkUnit progress;
    model->ClassifySides(progress);
    // The one cell with a metric seeds, and its region takes the flat cells.
    EXPECT_EQ(Bits(*model, 1), (std::vector<bool>{true, true, true, true, true}));

    auto flat = Grid(6, 2);
    flat->ClassifySides(progress);
    EXPECT_EQ(Bits(*flat, 1), (std::vector<bool>{false, false, false, false, false}))
        << "flat cells seed later passes with the other diagonal";
}

TEST(ClassifySides, EnclosedPlainCellTakesTheSignOfItsMetricAndComplexCellsClearTheirBit)
{
    for (const bool positive : {true, false}) {
        SCOPED_TRACE(positive);
        auto model = Grid(5, 5);
        for (std::int32_t t = 0; t < 5; ++t)
            for (std::int32_t m = 1; m < 5; ++m)
                if (!(m == 2 && (t == 1 || t == 2)))
                    ListsOf(*model, m, t).XEdgeSamples = {Sample(0.5, 0)};
        // Every bit starts out set, so a cleared one at the end shows that ClassifySides wrote it.
        for (SStockNode& node : model->Nodes)
            node.Attribute.SetDiagonalBit(true);
        Tilt(*model, 1, 1, positive);
        // Tilt replaced the whole attribute, bit included, so this node has to be marked again.
        model->Node(1, 1).Attribute.SetDiagonalBit(true);
        SStockCell centre;
        FillStockCell(centre, 1, 2, 1, 2, *model);
        ASSERT_TRUE(centre.IsPlain());
        LiveWorkUnit progress;
        model->ClassifySides(progress);
        for (std::int32_t j = 1; j < 5; ++j)
            for (std::int32_t i = 1; i < 5; ++i)
                EXPECT_EQ(model->Node(i, j).Attribute.HasDiagonalBit(),
                          positive && i == 2 && j == 2)
                    << i << ", " << j;
    }
}
