#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/ToolBoxSet/HorizStockModel.h"
#include "Machining/ToolBoxSet/StockOutlines.h"
#include "Support/LogCapture.h"

namespace {
constexpr Quaternion kUpright{0, 0, 0, 1};

CToolDropPos DropAt(double x, double y, double start, const CCutter& cutter)
{
    CToolDropPos drop;
    drop.X = x;
    drop.Y = y;
    drop.TipZ = start;
    drop.ContactPoint = {x, y, start};
    drop.Cutter = &cutter;
    drop.Segment = 7;
    return drop;
}

// Three nested slabs: 10 over [0, 100]^2, 20 over [20, 40]^2 with a hole
// over [28, 32]^2, 30 over [25, 27]^2.
EntityList NestedSlabs(CEntityDatabase& database)
{
    EntityList keys(false);
    keys.Add(Outline(database, Square(0, 0, 100, 100), 10));
    keys.Add(Outline(database, Square(20, 20, 40, 40), 20));
    keys.Add(Outline(database, Square(28, 28, 32, 32), 20));
    keys.Add(Outline(database, Square(25, 25, 27, 27), 30));
    return keys;
}

// The cells' halving search and the fallback's walk down the levels by
// frags agree, for starts below, between and at the levels.
TEST(ToolBoxSetLevels, LevelDropsByCellsAndByFragsAgree)
{
    SCapturedLogDatabase f;
    const CCutter cutter = CutterFromRadii(3, 0);
    for (const float cell : {5.0f, 1.5f}) {
        EvaToolBoxHorizStockModel model(f.database, NestedSlabs(f.database), 0.01f, kUpright, 0);
        model.Build(cell, 0, cutter);
        ASSERT_TRUE(model.built);
        ToolBoxSet& set = model;
        EXPECT_EQ(&set.SegmentSet(), &set);
        ASSERT_EQ(set.LevelHeights().size(), 3u);
        EXPECT_EQ(set.LevelHeights()[0], 30);
        struct SCase
        {
            double x, y, start, tip;
        };
        const SCase cases[] = {
            {26, 26, 0, 30},   {22, 22, 0, 20},    {30, 30, 0, 10},  {60, 60, 0, 10},
            {26, 26, 25, 30},  {26, 26, 30, 30},   {22, 22, 20, 20}, {60, 60, 12, 12},
            {22, 38, 15, 20},  {150, 50, 0, 0},    {-1, 50, 0, 0},   {39.9, 20.1, 0, 20},
            {27.5, 26, 0, 20}, {0.5, 99.5, 5, 10}, {26, 26, 40, 40},
        };
        for (const SCase& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.x << ", " << c.y << " from " << c.start << " cell " << cell);
            CToolDropPos byCells = DropAt(c.x, c.y, c.start, cutter);
            byCells.DropOnLevels(set);
            CToolDropPos byFrags = DropAt(c.x, c.y, c.start, cutter);
            byFrags.DropOnStockLevels(set);
            EXPECT_EQ(byCells.TipZ, c.tip);
            EXPECT_EQ(byFrags.TipZ, c.tip);
            if (c.tip != c.start) {
                for (const CToolDropPos* drop : {&byCells, &byFrags}) {
                    EXPECT_EQ(drop->ContactPoint, (Cxyz<double>{c.x, c.y, c.tip}));
                    EXPECT_EQ(drop->ContactNormal, (Cxyz<double>{0, 0, 1}));
                    EXPECT_EQ(drop->Segment, 0);
                    EXPECT_EQ(drop->ContactByNormal, 0);
                }
            } else {
                EXPECT_EQ(byCells.Segment, 7);
            }
        }
    }
}

// A box set's drop stands the cutter on the slabs attached to it: on a
// level's region, on its outline where the axis is off the region but the
// cutter reaches over it, whether the cells answer or the fallback runs.
TEST(ToolBoxSetLevels, BoxSetDropStandsOnTheAttachedSlabs)
{
    const double ballDip = 1 - std::sqrt(0.75);
    const struct
    {
        double x, y, corner, tip;
    } cases[] = {
        {4.5, 4.5, 0, 4},            // on the top slab
        {6.5, 4.5, 0, 4},            // off it, the cutter over its edge
        {6.5, 4.5, 1, 4 - ballDip},  // a ball on that edge
        {7.5, 4.5, 0, 2},            // past the top slab's reach
        {0.5, 5, 0, 2},              // off the lower slab, over its edge
        {5, 5, 1, 4},                // a ball on the top slab
        {0.5, 10.5, 0, 0},           // off the slabs, over the floor's edge
    };
    for (const bool attachFirst : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " corner " << c.corner
                                            << (attachFirst ? " built" : " unbuilt"));
            SCapturedLogDatabase f;
            const std::vector<std::array<Cxyz<float>, 3>> floor{
                {Cxyz<float>{0, 0, 0}, Cxyz<float>{10, 0, 0}, Cxyz<float>{10, 10, 0}},
                {Cxyz<float>{0, 0, 0}, Cxyz<float>{10, 10, 0}, Cxyz<float>{0, 10, 0}}};
            EvaBoxSet set(f.database,
                          MakeSurfaceCollection(f.database, {MakeFacets(f.database, floor)}),
                          IdentityOrientation(), 0);
            EntityList keys(false);
            keys.Add(Outline(f.database, Square(1, 1, 9, 9), 2));
            keys.Add(Outline(f.database, Square(3, 3, 6, 6), 4));
            auto model =
                std::make_shared<EvaToolBoxHorizStockModel>(f.database, keys, 0.01f, kUpright, 0);
            if (attachFirst)
                set.toolBoxSet = model;
            set.BuildForCutter(-1, 1, 1, {6, 0, 10, 0, 10, -1, 5}, 1.0f);
            set.toolBoxSet = model;
            ASSERT_EQ(model->built, attachFirst);
            const CCutter cutter = CutterFromRadii(1, c.corner);
            const CToolDropPos drop = set.DropCutterPos(c.x, c.y, -10, cutter);
            EXPECT_NEAR(drop.TipZ, c.tip, 1e-6);
        }
    }
}

// The resting height of a bull-nose (k = R - r) on the plane N.p = h.
double PlaneRest(const Cxyz<double>& n, double h, double x, double y, double radius, double corner)
{
    const double k = radius - corner;
    const double sigma = std::hypot(n.x, n.y);
    return (h + corner + k * sigma - n.x * x - n.y * y) / n.z - corner;
}

Quaternion AboutY(double degrees)
{
    const double a = degrees * std::acos(-1.0) / 360;
    return {0, std::sin(a), 0, std::cos(a)};
}

// A turned model's levels are planes in the tool's frame: inside a level's
// region the cutter rests where it meets the plane, by the cells and by the
// frags, for cutters of every kind one after another on one model; where
// the contact maps outside every region, nothing.
TEST(ToolBoxSetLevels, TiltedLevelsMeetTheCutterWhereThePlaneDoes)
{
    SCapturedLogDatabase f;
    EntityList keys(false);
    keys.Add(Outline(f.database, Square(-100, -100, 100, 100), 5));
    keys.Add(Outline(f.database, Square(-10, -10, 10, 10), 8));
    for (const double degrees : {30.0, 150.0}) {
        EvaToolBoxHorizStockModel model(f.database, keys, 0.01f, AboutY(degrees), 0);
        model.Build(5, 0, CutterFromRadii(1, 0));
        ASSERT_TRUE(model.built);
        ASSERT_TRUE(model.innerSet->built);
        ASSERT_EQ(&model.SegmentSet(), model.innerSet.Get());
        // The plane normal, upwards, and each level's height along it.
        const Cxyz<double> axis{model.axisMatrix[0], model.axisMatrix[1], model.axisMatrix[2]};
        const double sign = axis.z < 0 ? -1 : 1;
        const Cxyz<double> n{sign * axis.x, sign * axis.y, sign * axis.z};
        EXPECT_EQ(model.flipped, sign < 0);
        // Upright the top slab is the one at 8; flipped, the lower slab's
        // plane lies above the other in the tool's frame.
        const double top = sign > 0 ? 8 : -5;
        const double other = sign > 0 ? 5 : -8;
        for (const auto& [radius, corner] : {std::pair{2.0, 2.0}, {2.0, 0.0}, {3.0, 0.5}}) {
            const CCutter cutter = CutterFromRadii(radius, corner);
            for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1.5, -2.0}, {-3.0, 4.0}}) {
                SCOPED_TRACE(testing::Message() << degrees << " degrees, R " << radius << " r "
                                                << corner << " at " << x << ", " << y);
                const double expected = PlaneRest(n, top, x, y, radius, corner);
                // A start between the two planes' rests: the levels are
                // taken from the top in the tool's frame, or the lower
                // plane would end the walk before the upper is tried.
                const double start = (expected + PlaneRest(n, other, x, y, radius, corner)) / 2;
                for (const std::int32_t mode : {0, 1}) {
                    CToolDropPos drop = DropAt(x, y, start, cutter);
                    drop.DropOnTiltedLevels(model, mode);
                    EXPECT_NEAR(drop.TipZ, expected, 1e-9) << "mode " << mode;
                    EXPECT_EQ(drop.ContactNormal, n);
                    EXPECT_EQ(drop.ContactByNormal, 1);
                    EXPECT_NEAR(drop.ContactPoint.x * n.x + drop.ContactPoint.y * n.y +
                                    drop.ContactPoint.z * n.z,
                                top, 1e-9);
                }
                // The box-set fallback's form takes the frags.
                CToolDropPos stock = DropAt(x, y, start, cutter);
                stock.DropOnStockLevels(model);
                EXPECT_NEAR(stock.TipZ, expected, 1e-9);
            }
            // Far off every outline: nothing to stand on.
            CToolDropPos off = DropAt(0, 500, -1000, cutter);
            off.DropOnTiltedLevels(model, 0);
            EXPECT_EQ(off.TipZ, -1000);
        }
    }
}

// A plain set carries no levels: the level drops leave the tip alone.
TEST(ToolBoxSetLevels, APlainSetHasNoLevels)
{
    SCapturedLogDatabase f;
    EntityList keys(false);
    keys.Add(Outline(f.database, Square(0, 0, 10, 10), 5));
    EvaToolBoxFrags set(f.database, keys, kUpright, 0);
    set.BuildToolBoxSetRoundEverything(true, 2, 0);
    EXPECT_TRUE(set.LevelHeights().empty());
    EXPECT_EQ(&set.SegmentSet(), &set);
    EXPECT_FALSE(set.LevelContains(5, 5, 0, 1));
    const CCutter cutter = CutterFromRadii(1, 0);
    CToolDropPos drop = DropAt(5, 5, 0, cutter);
    drop.DropOnLevels(set);
    drop.DropOnStockLevels(set);
    drop.DropOnTiltedLevels(set, 0);
    EXPECT_EQ(drop.TipZ, 0);
}
}  // namespace
