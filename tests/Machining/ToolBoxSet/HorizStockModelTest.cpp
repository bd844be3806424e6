/*
 * Checks a stock model made of closed outlines that are grouped into levels by height. The
 * constructor sorts the outlines and fixes the axis from the quaternion, Build lays a cell grid
 * over them, and then PointInLevel, FindLevelEntry and DropOnStockModel query it. Build has to
 * come before the queries. Most tests keep the model upright, while the last ones turn it, tilt it
 * and create it through the factory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Evaluator/HorizStockModelCreator.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/ToolBoxSet/HorizStockModel.h"
#include "Machining/ToolBoxSet/StockOutlines.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/TestCutters.h"
#include "Support/TestToolpaths.h"

namespace {
// The scalar part comes last, so this is no rotation.
constexpr Quaternion kIdentity{0, 0, 0, 1};

TEST(HorizStockModel, LevelsGroupFragsOfExactlyOneHeight)
{
    SCapturedLogDatabase f;
    // The next float above 5 is about 5.0000005. Grouping with any tolerance would merge it with
    // 5.
    const double ulpAbove = std::nextafter(5.0f, 6.0f);
    EntityList keys(false);
    keys.Add(Outline(f.database, Square(0, 0, 10, 10), 3));
    keys.Add(Outline(f.database, Square(1, 1, 9, 9), 5));
    keys.Add(Outline(f.database, Square(2, 2, 8, 8), 5));
    keys.Add(Outline(f.database, Square(3, 3, 7, 7), ulpAbove));
    EvaToolBoxHorizStockModel model(f.database, keys, 0.01f, kIdentity, 0);
    EXPECT_EQ(model.levels, (TArray<double>{ulpAbove, 5, 3}));
    // Levels run from high to low, and the starts have one more entry than there are levels: level
    // i owns the places from levelStarts[i] up to levelStarts[i + 1], so the two squares at 5 are
    // places 1 and 2.
    EXPECT_EQ(model.levelStarts, (TArray<std::int32_t>{0, 1, 3, 4}));
    // Ties keep the frags' order.
    EXPECT_EQ(model.levelOrder[1].second, 1);
    EXPECT_EQ(model.levelOrder[2].second, 2);
    EXPECT_EQ(model.searchSet, &model);
    EXPECT_TRUE(f.window.Texts().empty());

    // The level one ulp up is its own: inside its square only.
    model.Build(2, 0, CutterFromRadii(1, 0));
    for (const bool byElements : {true, false}) {
        EXPECT_TRUE(model.PointInLevel(5, 5, 0, byElements));
        EXPECT_FALSE(model.PointInLevel(2.5, 5, 0, byElements));
        // Two nested squares at 5: inside the ring between them only.
        EXPECT_TRUE(model.PointInLevel(1.5, 5, 1, byElements));
        // Outlines count by parity: (5, 5) lies inside both squares at 5, and two make it outside.
        EXPECT_FALSE(model.PointInLevel(5, 5, 1, byElements));
    }
}

TEST(HorizStockModel, PointInLevelAnswersAlikeByCellsAndByElements)
{
    SCapturedLogDatabase f;
    EntityList keys(false);
    keys.Add(Outline(f.database, Square(0, 0, 100, 100), 10));
    keys.Add(Outline(f.database, Square(40, 40, 60, 60), 10));  // an island of the same level
    // A diamond: its slanted edges cross many rows of one column, and each
    // must count once per ray.
    keys.Add(Outline(f.database, {{50, 5, 0}, {95, 50, 0}, {50, 95, 0}, {5, 50, 0}}, 20));
    // The same points are asked with coarse and with fine cells, since the answer must not depend
    // on how the edges are spread over the grid.
    for (const float cell : {5.0f, 0.7f}) {
        EvaToolBoxHorizStockModel model(f.database, keys, 0.01f, kIdentity, 0);
        model.Build(cell, 0, CutterFromRadii(3, 3));
        ASSERT_TRUE(model.built);
        ASSERT_EQ(model.levels, (TArray<double>{20, 10}));
        struct SCase
        {
            double x, y;
            bool inTop, inLower;
        };
        const SCase cases[] = {
            {50, 50, true, false},    // in the island
            {30, 50, true, true},     // diamond and ring
            {10, 10, false, true},    // ring corner, outside the diamond
            {50, 2, false, true},     // below the diamond's tip
            {50, 97, false, true},    // above it
            {20, 60, true, true},     // near the diamond's edges
            {20, 70, false, true},    //
            {70, 25, true, true},     //
            {-5, 50, false, false},   // outside everything (and the grid)
            {50, 150, false, false},  //
            {35, 35, true, true},     // on cell boundaries of the 5 grid
            {65, 65, true, true},     //
        };
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + " cell " +
                         std::to_string(cell));
            // Going through the elements does not need the edges sorted into cells, so it shows
            // whether a wrong answer comes from the grid or from the geometry.
            for (const bool byElements : {true, false}) {
                SCOPED_TRACE(byElements ? "by elements" : "by cells");
                EXPECT_EQ(model.PointInLevel(c.x, c.y, 0, byElements), c.inTop);
                EXPECT_EQ(model.PointInLevel(c.x, c.y, 1, byElements), c.inLower);
            }
        }
        // There are two levels, 0 and 1, so index 2 is past the end and holds no point. A NaN
        // coordinate is likewise in no level, whichever way is used.
        EXPECT_FALSE(model.PointInLevel(50, 50, 2, false));
        EXPECT_FALSE(model.PointInLevel(NAN, 50, 1, false));
        EXPECT_FALSE(model.PointInLevel(NAN, 50, 1, true));
    }
}

// A segment whose lower-y end lies to the right must reach every cell of its
// leftmost column, or the ray below (35, 35) misses the diamond's edge.
TEST(HorizStockModel, RayMeetsEdgesRunningLeftUpwards)
{
    SCapturedLogDatabase f;
    EntityList keys(false);
    keys.Add(Outline(f.database, {{50, 5, 0}, {95, 50, 0}, {50, 95, 0}, {5, 50, 0}}, 20));
    EvaToolBoxHorizStockModel model(f.database, keys, 0.01f, kIdentity, 0);
    // Cells of 40 over 4..96: the edge's upper end and the ray share column 0.
    model.Build(40, 0, CutterFromRadii(3, 3));
    // With one row the edge and the ray would share their only cell, and a missed cell could not
    // show. At x = 35 the edge is at y = 20, in row 0.
    ASSERT_GE(model.grid.ny, 2);
    EXPECT_TRUE(model.PointInLevel(35, 35, 0, true));
    EXPECT_TRUE(model.PointInLevel(35, 35, 0, false));
}

TEST(HorizStockModel, FindLevelEntryFindsTheFirstEntryOfEachLevel)
{
    SCapturedLogDatabase f;
    EntityList keys(false);
    // Forty nested squares, one level each, all through one cell: more runs
    // than the tree holds.
    for (int k = 0; k < 40; ++k)
        keys.Add(Outline(f.database, Square(-1 - k, -1, 1 + k, 1), 40 - k));
    EvaToolBoxHorizStockModel model(f.database, keys, 0.01f, kIdentity, 0);
    // A cell size of 1000 is far larger than the widest square, so all forty levels land in the
    // same cell.
    model.Build(1000, 0, CutterFromRadii(1, 0));
    const std::int32_t cell = model.grid.CellY(0) * model.grid.nx + model.grid.CellX(0);
    const CellRange<LineEntry>& lines = model.cellLines[static_cast<std::size_t>(cell)];
    ASSERT_FALSE(lines.empty());
    for (int k = 0; k < 40; ++k) {
        const std::int32_t i = model.FindLevelEntry(cell, 40 - k);
        ASSERT_GE(i, 0);
        EXPECT_EQ(lines.begin[i].Key(), 40 - k);
        // Entries are sorted by falling height, so the entry before the first of a level must be
        // strictly higher.
        if (i > 0) {
            EXPECT_GT(lines.begin[i - 1].Key(), 40 - k);
        }
    }
    // The three misses lie above the highest level, below the lowest and between two levels; none
    // may return a neighbour.
    for (const double z : {41.0, 0.5, 20.5})
        EXPECT_EQ(model.FindLevelEntry(cell, z), -1);
}

TEST(HorizStockModel, DropRisesToTheHighestLevelHoldingTheAxis)
{
    SCapturedLogDatabase f;
    EntityList keys(false);
    keys.Add(Outline(f.database, Square(0, 0, 100, 100), 10));
    keys.Add(Outline(f.database, Square(20, 20, 40, 40), 20));
    EvaToolBoxHorizStockModel model(f.database, keys, 0.01f, kIdentity, 0);
    const CCutter cutter = CutterFromRadii(3, 0);
    struct SCase
    {
        double x, y, start, tip;
    };
    // Only the axis decides, not the cutter's radius. (30, 30) lies in both squares and rises to
    // 20, (60, 60) only to 10. From a start of 12 the level at 10 is below the tip and changes
    // nothing, and (150, 50) is outside.
    for (const SCase& c : {SCase{30, 30, 0, 20}, SCase{60, 60, 0, 10}, SCase{30, 30, 15, 20},
                           SCase{60, 60, 12, 12}, SCase{150, 50, 0, 0}}) {
        CToolDropPos drop;
        drop.X = c.x;
        drop.Y = c.y;
        drop.TipZ = c.start;
        drop.Cutter = &cutter;
        // A value other than 0, so that the reset of the segment on a rise can be seen.
        drop.Segment = 7;
        DropOnStockModel(drop, model);
        EXPECT_EQ(drop.TipZ, c.tip);
        if (c.tip != c.start) {
            EXPECT_EQ(drop.ContactPoint, (Cxyz<double>{c.x, c.y, c.tip}));
            EXPECT_EQ(drop.Segment, 0);
        }
    }
}

TEST(HorizStockModel, AModelTurnedAboutXIsHorizontalAndDropsNothing)
{
    SCapturedLogDatabase f;
    EntityList keys(false);
    keys.Add(Outline(f.database, Square(0, 0, 100, 100), 10));
    // Half of 90 degrees has this sine and cosine, so the quaternion is a quarter turn about x.
    const double h = std::sqrt(0.5);
    EvaToolBoxHorizStockModel model(f.database, keys, 0.01f, Quaternion{h, 0, 0, h}, 0);
    const std::vector<std::string> lines = f.window.Texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Converging hsmqrz to horizontal"), std::string::npos);
    // The component is compared with exactly 0, though computing it from the rounded h may leave
    // about 1e-16. The logged line announces this snapping to horizontal.
    EXPECT_EQ(model.axisMatrix[2], 0);
    ASSERT_NE(model.innerSet.Get(), nullptr);
    EXPECT_EQ(model.searchSet, model.innerSet.Get());
    const CCutter cutter = CutterFromRadii(3, 0);
    // Building the outer model also builds the inner set, which is the one searched. A horizontal
    // axis gets no tilt profile.
    model.Build(5, 0, cutter);
    EXPECT_TRUE(model.innerSet->built);
    EXPECT_TRUE(model.tiltProfile.empty());
    CToolDropPos drop;
    drop.X = 50;
    drop.Y = 50;
    drop.Cutter = &cutter;
    DropOnStockModel(drop, model);
    EXPECT_EQ(drop.TipZ, 0);
}

TEST(HorizStockModel, TiltProfileFollowsTheAxis)
{
    SCapturedLogDatabase f;
    EntityList keys(false);
    keys.Add(Outline(f.database, Square(0, 0, 10, 10), 1));
    // 30 degrees about y.
    const double a = std::acos(-1.0) / 12;
    EvaToolBoxHorizStockModel model(f.database, keys, 0.01f,
                                    Quaternion{0, std::sin(a), 0, std::cos(a)}, 0);
    model.BuildTiltProfile(CutterFromRadii(3, 1));
    EXPECT_FALSE(model.flipped);
    EXPECT_NEAR(model.axisZ, std::cos(2 * a), 1e-12);
    EXPECT_NEAR(model.axisTilt, std::sin(2 * a), 1e-12);
    EXPECT_NEAR(std::hypot(model.tiltDirX, model.tiltDirY), 1, 1e-12);
    // The corner radius is 1 and the flat inside it has radius 3 - 1 = 2, so the reach is 0.5 * 1
    // + 2 = 2.5. The lift is 1 - 0.866, about 0.134.
    EXPECT_NEAR(model.tiltReach, std::sin(2 * a) * 1 + 2, 1e-12);
    EXPECT_NEAR(model.tiltLift, 1 - std::cos(2 * a), 1e-12);
}
}  // namespace

namespace {
// The factory's direct creator builds the model once one is installed, and
// refuses without one.
TEST(HorizStockModel, TheFactoryCreatesTheInstalledModel)
{
    SCapturedLogDatabase f;
    EntityList keys(false);
    keys.Add(Outline(f.database, Square(0, 0, 10, 10), 3));
    // The creator is shared state that outlasts a test, so it is cleared first; otherwise the
    // refusal would depend on what ran before. The working creator stays installed at the end.
    InstallHorizStockModelCreator(nullptr);
    EXPECT_EQ(
        MaskedLine(FailureText([&] {
                       CreateToolBoxHorizStockModelEvaluator(f.database, keys, 0.02f, kIdentity, 0);
                   }),
                   "Evaluator\\EvaluatorFactory"),
        "Unspecified exception. [exception thrown from Evaluator\\EvaluatorFactory, line N.]");
    InstallHorizStockModelCreator(&MakeHorizStockModel);
    const std::unique_ptr<EvaBase> made =
        CreateToolBoxHorizStockModelEvaluator(f.database, keys, 0.02f, kIdentity, 0);
    auto* model = dynamic_cast<EvaToolBoxHorizStockModel*>(made.get());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->levels, (TArray<double>{3}));
    EXPECT_EQ(model->chordTolerance, 0.02f);
}
}  // namespace
