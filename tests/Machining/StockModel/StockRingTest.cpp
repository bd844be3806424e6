/*
 * Checks how the outline of a stock cell or block becomes a closed ring of vertices, walked
 * clockwise. Each test fills a small grid model with edge samples, cuts a range of it with Cell,
 * lets BuildCellRing or BuildBlockRing write the ring, and compares masks, crossings and links.
 * Samples go into the model before the cell is filled, since the cell's HasTop and its like are
 * set from the model at that moment.
 */
#include "Machining/StockModel/StockRing.h"

#include <gtest/gtest.h>

#include "Machining/StockModel/PackDirection.h"
#include "Machining/StockModel/StockFixtures.h"

using namespace StockFixtures;

namespace {
// Each hex digit of a mask marks one side, from the lowest: top, right, bottom, left. A corner
// lies on two sides, so 0x0011 is where top and right meet, while a sample within a side has one
// digit.
std::vector<std::uint16_t> Sides(const StockRing& ring)
{
    std::vector<std::uint16_t> sides;
    for (std::size_t k = 0; k < ring.Size(); ++k)
        sides.push_back(ring[k].SideMask);
    return sides;
}

SStockCell Cell(const CStockModel& model, std::int32_t c0, std::int32_t c1, std::int32_t r0,
                std::int32_t r1)
{
    SStockCell cell;
    FillStockCell(cell, c0, c1, r0, r1, model);
    return cell;
}
}  // namespace

TEST(StockRing, PlainCellIsItsFourCornersClockwise)
{
    const auto modelOwner = Grid(2, 2);
    const CStockModel& model = *modelOwner;
    const SStockCell cell = Cell(model, 0, 1, 0, 1);
    EXPECT_TRUE(cell.IsPlain());
    StockRing ring;
    BuildCellRing(ring, cell, model, nullptr);
    EXPECT_EQ(Sides(ring), (std::vector<std::uint16_t>{0x0011, 0x0110, 0x1100, 0x1001}));
    EXPECT_EQ(ring[0].X, 1.0f);
    EXPECT_EQ(ring[0].Y, 1.0f);
    EXPECT_EQ(ring[2].X, 0.0f);
    // The links close the ring: the last vertex leads back to index 0.
    EXPECT_EQ(ring[3].Next, 0);
    EXPECT_EQ(ring[1].Next, 2);
    EXPECT_EQ(ring[0].PointIndex, -1);
}

TEST(StockRing, SamplesOnTheTopCarryTheirCrossingsToTheCorner)
{
    auto modelOwner = Grid(2, 2);
    CStockModel& model = *modelOwner;
    ListsOf(model, 1, 1).XEdgeSamples = {Sample(0.25, 1, 1, 0, 1), Sample(0.5, 2, 2, 1, 0)};
    const SStockCell cell = Cell(model, 0, 1, 0, 1);
    EXPECT_TRUE(cell.HasTop);
    EXPECT_FALSE(cell.HasRight || cell.HasBottom || cell.HasLeft);
    // Node (1, 1) is entry 3 of this table, so Corner11 is point 20. The samples stored with that
    // node are numbered right after it: 21 and 22.
    const std::int32_t pointOfNode[4] = {0, 1, 10, 20};
    StockRing ring;
    BuildCellRing(ring, cell, model, pointOfNode);
    ASSERT_EQ(ring.Size(), 6u);
    EXPECT_EQ(Sides(ring),
              (std::vector<std::uint16_t>{0x0001, 0x0001, 0x0011, 0x0110, 0x1100, 0x1001}));
    EXPECT_EQ(ring[0].X, 0.25f);
    // The top is walked in the direction of its edge, so a sample's last flag is read as
    // CrossingIn and the one before it as CrossingOut. Both neighbours of a crossing carry it,
    // which is why the corners are checked too.
    EXPECT_EQ(ring[0].CrossingIn, 1);
    EXPECT_EQ(ring[1].CrossingOut, 1);
    EXPECT_EQ(ring[2].CrossingIn, 1) << "Corner11 from the last top sample";
    EXPECT_EQ(ring[2].CrossingOut, 0);
    EXPECT_EQ(ring[5].CrossingOut, 1) << "Corner01 from the first top sample";
    for (std::size_t k = 3; k < 5; ++k)
        EXPECT_EQ(ring[k].CrossingIn | ring[k].CrossingOut, 0);
    EXPECT_EQ(ring[0].PointIndex, 21);
    EXPECT_EQ(ring[1].PointIndex, 22);
    EXPECT_EQ(ring[2].PointIndex, 20);
}

TEST(StockRing, SidesWalkedBackwardsSwapTheirFlags)
{
    auto modelOwner = Grid(2, 2);
    CStockModel& model = *modelOwner;
    ListsOf(model, 1, 1).YEdgeSamples = {Sample(0.5, 1, 1, 1, 0)};  // right, walked down
    ListsOf(model, 1, 0).XEdgeSamples = {Sample(0.5, 1, 1, 0, 1)};  // bottom, walked left
    StockRing ring;
    BuildCellRing(ring, Cell(model, 0, 1, 0, 1), model, nullptr);
    EXPECT_EQ(Sides(ring),
              (std::vector<std::uint16_t>{0x0011, 0x0010, 0x0110, 0x0100, 0x1100, 0x1001}));
    EXPECT_EQ(ring[0].CrossingOut, 1);  // Corner11 towards the right sample
    EXPECT_EQ(ring[1].CrossingIn, 1);
    EXPECT_EQ(ring[3].CrossingOut, 1);  // bottom sample towards Corner00
    EXPECT_EQ(ring[4].CrossingIn, 1);
    EXPECT_EQ(ring[1].Y, 0.5f);
}

TEST(StockRing, NormalsPackAndUnpack)
{
    struct Case
    {
        Cxyz<double> normal;
        std::array<std::uint8_t, 3> bytes;
    };
    // The bytes agree with 128 + 128 * n, held at 255: -0.5 gives 64, 0.5 gives 192, and 1 would
    // give 256 but is kept at 255.
    const Case cases[] = {
        {{0, 0, 1}, {128, 128, 255}},
        {{0, 0, -1}, {128, 128, 0}},
        {{0.999, 0, 0}, {255, 128, 128}},
        {{-0.5, 0.5, 0}, {64, 192, 128}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackDirection(c.normal), c.bytes);
    // Three bytes of 128 stand for no direction at all, so the result must be the zero vector and
    // not a division by a zero length.
    SampleAttribute zero;
    zero.normal[0] = zero.normal[1] = zero.normal[2] = 128;
    EXPECT_EQ(UnpackNormal(zero), (Cxyz<double>{0, 0, 0}));
    const Cxyz<double> up = UnpackNormal(g_NoStockSampleAttribute);
    EXPECT_NEAR(up.z, 1, 1e-12);
    EXPECT_EQ(g_NoStockSampleAttribute.ToolClass(), NoStockClass);
    EXPECT_FALSE(g_NoStockSampleAttribute.HasDiagonalBit());
}

TEST(StockRing, BlockRingWalksEveryEdgeAndSimplifiesToClassChanges)
{
    auto modelOwner = Grid(3, 3);
    CStockModel& model = *modelOwner;
    ListsOf(model, 1, 2).XEdgeSamples = {Sample(0.5, 1, 1, 1, 1)};
    ListsOf(model, 2, 1).YEdgeSamples = {Sample(0.5, 1)};
    const SStockCell block = Cell(model, 0, 2, 0, 2);
    EXPECT_TRUE(block.HasTop && block.HasRight && block.HasBottom && block.HasLeft);
    StockRing full;
    BuildBlockRing(full, block, false, model);
    EXPECT_EQ(full.Size(), 10u);  // eight nodes and two samples
    EXPECT_EQ(Sides(full)[1], 0x0001) << "the node between the top's two edges";
    EXPECT_EQ(full[1].CrossingIn, 1);

    // No class changes along this outline, so simplifying drops the two samples and the four nodes
    // between corners, 10 - 6 = 4.
    StockRing simplified;
    BuildBlockRing(simplified, block, true, model);
    EXPECT_EQ(Sides(simplified), (std::vector<std::uint16_t>{0x0011, 0x0110, 0x1100, 0x1001}));

    model.Node(2, 2).Attribute = Attribute(4);  // a class change at Corner11 keeps its crossing
    ListsOf(model, 2, 2).XEdgeSamples = {Sample(0.5, 1, 1, 1, 0)};
    StockRing changed;
    BuildBlockRing(changed, Cell(model, 0, 2, 0, 2), true, model);
    EXPECT_EQ(changed.Size(), 5u);
}

TEST(StockRing, LendsTheBufferAndGivesItBack)
{
    const auto modelOwner = Grid(2, 2);
    const CStockModel& model = *modelOwner;
    StockRingVertices buffer;
    buffer.reserve(64);
    // The address shows that the storage itself moves into the ring and back, without a new
    // allocation. The inner block ends the ring's life, as the buffer is returned only then.
    const SStockRingVertex* storage = buffer.data();
    {
        StockRing ring(&buffer);
        BuildCellRing(ring, Cell(model, 0, 1, 0, 1), model, nullptr);
        EXPECT_EQ(ring.Vertices().data(), storage);
        EXPECT_TRUE(buffer.empty());
    }
    EXPECT_EQ(buffer.data(), storage);
    EXPECT_TRUE(buffer.empty());
    EXPECT_GE(buffer.capacity(), 64u);
}
