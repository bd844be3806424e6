/*
 * Tests the weave of one height level, from the contacts of single facets, edges and arcs up to a
 * written waterline toolpath. Geometry swept by the cutter fills the fibres; CloseBorders and
 * BuildLoops turn them into grouped loops, and the last test copies these into pass grids stored
 * with the level. Cutter, slice height, direction and plan box are state on the weave, so tests
 * that drive a plain CWeave set them before adding contacts. Copies must not share their contents.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Machining/Fibre/WeaveFixtures.h"
#include "Machining/Fibre/WeaveSegmentVisitor.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
FloatBox XYBox(float x0, float x1, float y0, float y1)
{
    return {6, x0, x1, y0, y1, 0, 0};
}

CCutter BallCutter(double radius)
{
    CCutter c;
    // A corner radius equal to the cutter radius rounds the whole end into a half sphere.
    c.InitFromRadii(radius, radius);
    return c;
}

// The interval of X fibre i holding y, or null.
const SFibreInterval* IntervalAt(const CWeave& weave, std::int32_t i, float y)
{
    // Both ends count as inside, so an interval of no length can be found too. The result points
    // into the fibre's list and holds until that list is changed.
    for (const SFibreInterval& iv : weave.xFibres.Fibre(i))
        if (iv.low <= y && y <= iv.high)
            return &iv;
    return nullptr;
}

std::int32_t FibreNear(const CFibreSet& set, float p)
{
    return set.NearestFibre(p);
}
}  // namespace

TEST(CZProfileWeave, LevelConstructorSetsTheBoxAndBookkeeping)
{
    const CZProfileWeave w(XYBox(0, 10, 0, 4), 1, 0.5f, 5, 2, FlatCutter(3));
    EXPECT_EQ(w.userKind, 6);
    EXPECT_EQ(w.sliceHeight, 5);
    // The level's height is the slice height plus the thickness, 5 + 2.
    EXPECT_EQ(w.LevelZ, 7);
    EXPECT_EQ(w.PassZ, 7);
    EXPECT_EQ(w.Thickness, 2);
    EXPECT_EQ(w.Resolution, 0.5f);
    EXPECT_TRUE(w.FirstLevel);
    EXPECT_FALSE(w.LastLevel);
    EXPECT_EQ(w.Weight, 1);
    EXPECT_EQ(w.DepthFraction, 1);
    EXPECT_EQ(w.FlatLevelIndex, -1);
    EXPECT_EQ(w.cutter.radius, 3);
    // The plan box is the layout grown by the cutter radius, since geometry that far outside can
    // still reach the outermost fibre. With lo = 0 - 1 - 0.5 = -1.5, box[0] is -4.5.
    EXPECT_EQ(w.box[0], w.xFibres.lo - 3);
    EXPECT_EQ(w.box[1], w.xFibres.hi + 3);
    EXPECT_EQ(w.box[2], w.yFibres.lo - 3);
    EXPECT_EQ(w.box[3], w.yFibres.hi + 3);
    EXPECT_EQ(w.box[4], 5);
    EXPECT_EQ(w.box[5], 5);
    EXPECT_EQ(w.xFibres.lo, -1.5f);

    // A default weave has no level yet, which the -1 values and the unset range mark.
    const CZProfileWeave empty;
    EXPECT_EQ(empty.FlatLevelIndex, -1);
    EXPECT_EQ(empty.userKind, 0);
    EXPECT_EQ(empty.chordTolerance, -1);
    EXPECT_EQ(empty.box[0], kUnsetRangeMin);
}

TEST(CZProfileWeave, BuildLoopsLeavesEveryGroupClearAndACopyIsDeep)
{
    CZProfileWeave w(XYBox(0, 10, 0, 10), 0, 0.5f, 0, 1, FlatCutter(1));
    // A ring with an island in its gap: the hole's loop and the island's
    // face the gap together; the outer loop faces none.
    FillFromRects(
        w, {{1, 9, 1, 3}, {1, 9, 7, 9}, {1, 3, 1, 9}, {7, 9, 1, 9}, {4.5f, 5.5f, 4.5f, 5.5f}});
    w.CloseBorders();
    w.BuildLoops(nullptr, nullptr, false);
    // The gap 3..7 is faced by the ring's inner loop and by the island's outline, hence one group
    // with two loops. The lists and marks kept beside the groups must have one entry per group.
    ASSERT_EQ(w.loopGroups.size(), 1u);
    EXPECT_EQ(w.loopGroups[0].size(), 2u);
    EXPECT_EQ(w.groupLists.size(), 1u);
    EXPECT_TRUE(w.groupLists[0].empty());
    EXPECT_EQ(w.groupMarks, std::vector<bool>{false});
    EXPECT_EQ(w.groupMarks2, std::vector<bool>{false});
    EXPECT_FALSE(w.groupMarksSet);
    EXPECT_TRUE(w.ambiguousCells.empty());
    EXPECT_FALSE(w.crossings.empty());

    CZProfileWeave copy = w;
    copy.crossings.clear();
    // Fibre 5 lies at x of about 1.79, within the ring's left side, so there is an interval to
    // clear and the check on w means something.
    copy.xFibres.Fibre(5).clear();
    EXPECT_FALSE(w.crossings.empty());
    EXPECT_FALSE(w.xFibres.Fibre(5).empty());

    w.ClearLoops();
    EXPECT_TRUE(w.crossings.empty() && w.loopGroups.empty() && w.groupLists.empty());
}

TEST(CZProfileWeave, FitLayoutToGaps)
{
    CZProfileWeave w(XYBox(0, 10, 0, 10), 0, 0.5f, 0, 1, FlatCutter(1));
    FillFromRects(w, {{2, 8, 2, 8}});
    const auto layoutX = w.layoutX;
    float box[6];
    std::copy(std::begin(w.box), std::end(w.box), box);
    // One interval a fibre: unchanged.
    w.FitLayoutToGaps(1);
    // No fibre holds a second interval, so there is no gap to fit, and layout and box must both
    // stay exactly as they were.
    EXPECT_EQ(w.layoutX, layoutX);
    EXPECT_TRUE(std::equal(std::begin(box), std::end(box), std::begin(w.box)));

    // A gap [4, 6] x [4, 6] inside the square.
    FillFromRects(w, {{2, 8, 2, 4}, {2, 8, 6, 8}, {2, 4, 2, 8}, {6, 8, 2, 8}});
    // The four bars have to replace the earlier square; if it were still there, the fibres would
    // show no gap.
    w.FitLayoutToGaps(1);
    EXPECT_NEAR(w.layoutX.first, 4 - 0.5f, 0.5f);
    // The layout may start one spacing outside the gap and up to one more for the position of the
    // fibres: 4 - 0.5 - 0.5 = 3 at the lowest.
    EXPECT_GE(w.layoutX.first, 4 - 0.5f - 0.5f);
    EXPECT_LE(w.layoutX.second, 6 + 0.5f + 0.5f);
    // The box is rebuilt from the new layout, grown by 1, which here is both the cutter radius and
    // the argument.
    EXPECT_EQ(w.box[0], w.layoutX.first - 1);
    EXPECT_EQ(w.box[3], w.layoutY.second + 1);
    EXPECT_EQ(w.box[4], 10000);
    EXPECT_EQ(w.box[5], 10000);
}

TEST(CWeave, FacetsAtOrBelowTheSliceAddNothing)
{
    CWeave w(XYBox(0, 10, 0, 10), 0, 0.5f);
    w.cutter = FlatCutter(1);
    w.sliceHeight = 5;
    std::copy_n(std::begin({-100.0f, 100.0f, -100.0f, 100.0f}), 4, w.box);
    // Two corners lie exactly at the slice and the third below it. Touching the slice height is
    // not enough to make a contact.
    w.AddFacetContacts({2, 2, 5}, {8, 2, 5}, {2, 8, 4});
    for (std::int32_t i = 0; i < w.xFibres.count; ++i)
        EXPECT_TRUE(w.xFibres.Fibre(i).empty());
    // Raising one corner to 5.5 is enough for a contact. The point (3, 5) lies inside the
    // triangle, as 3 + 5 is less than 10, so the fibre near x = 3 is covered there.
    w.AddFacetContacts({2, 2, 5}, {8, 2, 5}, {2, 8, 5.5f});
    EXPECT_NE(IntervalAt(w, FibreNear(w.xFibres, 3), 5), nullptr);
}

TEST(CWeave, UpwardEdgesAtTheSlice)
{
    for (const bool ball : {true, false}) {
        SCOPED_TRACE(ball);
        CWeave w(XYBox(0, 10, 0, 10), 2, 0.5f);
        w.cutter = ball ? BallCutter(2) : FlatCutter(2);
        w.sliceHeight = 5;
        w.upward = true;
        std::copy_n(std::begin({-100.0f, 100.0f, -100.0f, 100.0f}), 4, w.box);
        // The edge lies exactly at the slice, where the cutter meets it with its tip. A ball has
        // no width there and covers nothing, while a flat end has its full radius and covers 5 - 2
        // = 3 to 5 + 2 = 7.
        w.AddEdgeContacts({1, 5, 5}, {9, 5, 5});
        const std::int32_t i = FibreNear(w.xFibres, 5);
        const SFibreInterval* iv = IntervalAt(w, i, 5);
        if (ball) {
            EXPECT_EQ(iv, nullptr);
        } else {
            ASSERT_NE(iv, nullptr);
            EXPECT_NEAR(iv->low, 3, 1e-5);
            EXPECT_NEAR(iv->high, 7, 1e-5);
        }
    }
}

TEST(SWeaveSegmentVisitor, SlicesLinesAndArcsAndTestsFrags)
{
    CWeave w(XYBox(0, 10, 0, 10), 2, 0.25f);
    w.cutter = FlatCutter(1);
    w.sliceHeight = 0;
    w.chordTolerance = 0.001;
    std::copy_n(std::begin({-100.0f, 100.0f, -100.0f, 100.0f}), 4, w.box);
    SWeaveSegmentVisitor v{w};
    const SSegmentTag tag;
    // A half circle of radius 4 about (5, 5), above the slice: swept by a
    // cutter of radius 1 it covers the radii 3 to 5 on X fibre x = 5 above y = 5.
    v.Helix(false, {9, 5, 1}, {5, 5, 1}, {1, 5, 1}, tag);
    const std::int32_t i = FibreNear(w.xFibres, 5);
    const SFibreInterval* iv = IntervalAt(w, i, 9.5f);
    ASSERT_NE(iv, nullptr);
    // The arc passes y = 5 + 4 = 9 on this fibre, and the radius 1 on both sides gives 8..10. The
    // opposite half would have covered 0..2, so finding nothing at 1.5 confirms the direction of
    // travel.
    EXPECT_NEAR(iv->low, 8, 1e-2);
    EXPECT_NEAR(iv->high, 10, 1e-2);
    EXPECT_EQ(IntervalAt(w, i, 1.5f), nullptr);

    // Height is tested against the slice at 0: a top of -1 is refused, a top of exactly 0 is let
    // through. The box away fails on the plan limits of 100 instead, and a default box is
    // accepted.
    const FloatBox below{2, 0, 1, 0, 1, -3, -1};
    const FloatBox reaching{2, 0, 1, 0, 1, -3, 0};
    const FloatBox away{2, 200, 201, 0, 1, 0, 1};
    EXPECT_FALSE(v.AcceptsFrag(below));
    EXPECT_TRUE(v.AcceptsFrag(reaching));
    EXPECT_FALSE(v.AcceptsFrag(away));
    EXPECT_TRUE(v.AcceptsFrag(FloatBox{}));
    // The visitor refers to the weave, so the change takes effect without making a new visitor. In
    // upward mode geometry below the slice is no longer refused.
    w.upward = true;
    EXPECT_TRUE(v.AcceptsFrag(below));
}

TEST(CWeave, DeviationOfTwoLevels)
{
    CWeave a(XYBox(0, 10, 0, 10), 0, 0.5f);
    FillFromRects(a, {{2, 8, 2, 8}});
    CWeave b = a;
    // Equal weaves have nothing to measure, so the second argument comes back as the least result.
    EXPECT_FLOAT_EQ(a.Deviation(b, 0.25f), 0.25f);
    // The other level reaches one unit further along one fibre, into this
    // weave's gap.
    const std::int32_t i = b.xFibres.NearestFibre(5);
    // Just one end on one X fibre moves, from 8 to 9; the Y fibres of b are left alone, so the
    // difference must be found from the X fibres.
    b.xFibres.Fibre(i)[0].high = 9;
    const float d = a.Deviation(b, 0);
    // The moved end lies 1 beyond this weave's boundary at 8, and the limits leave room for about
    // one spacing of 0.5.
    EXPECT_GT(d, 0.9f);
    EXPECT_LT(d, 1.6f);
}

TEST(VisitToolBoxSetInRegion, SweptSquareLeavesTheInnerLoop)
{
    // The square from (0, 0) to (10, 10) as one raw row at height 0, swept
    // by a flat cutter of radius 2 in upward mode: a band 2 either side of
    // it, whose inner gap is written as the one loop.
    TMsArray points;
    for (const Cxyz<float>& p :
         std::vector<Cxyz<float>>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}})
        points.AppendPoint(p);
    TGridC row;
    for (std::uint64_t code : {0, 1, 2, 3, 0})
        row.AppendExplicit(CGridVal::FromCode(code));
    const FGridC view(row);
    ToolBoxSetRaw set(FMsArray(points), &view, 1, -1, true, false, true);

    CZProfileWeave weave(set, 2, 0.5f, 0, 1, FlatCutter(2));
    weave.upward = true;
    // The row lies at the slice height itself, where a flat cutter in upward mode still makes
    // contact. The quaternion is the identity, so the square keeps its place.
    VisitToolBoxSetInRegion(weave, set, Quaternion{0, 0, 0, 1});
    const std::int32_t i = weave.xFibres.NearestFibre(5);
    const FibreIntervalList& f = weave.xFibres.Fibre(i);
    // At x = 5 the fibre crosses the sides at y = 0 and y = 10, and the radius 2 widens these to
    // -2..2 and 8..12. The uncovered 2..8 between them becomes the gap.
    ASSERT_EQ(f.size(), 2u);
    EXPECT_NEAR(f[0].low, -2, 1e-5);
    EXPECT_NEAR(f[0].high, 2, 1e-5);
    EXPECT_NEAR(f[1].low, 8, 1e-5);
    EXPECT_NEAR(f[1].high, 12, 1e-5);

    weave.CloseBorders();
    CPipeThinToolpath toolpath;
    weave.ExtractLoops(toolpath);
    ASSERT_EQ(toolpath.passes.size(), 1u);
    // The band's outer loop faces no gap and is not written, so the points of the one pass must
    // stay within 2..8.
    for (const CThinSeg& seg : toolpath.passes[0].segs)
        if (seg.kind == CCurveSegBase::kStraight)
            for (const PipePoint& p : {seg.Start(), seg.End()}) {
                EXPECT_GE(p.x, 2 - 1e-5);
                EXPECT_LE(p.x, 8 + 1e-5);
                EXPECT_GE(p.y, 2 - 1e-5);
                EXPECT_LE(p.y, 8 + 1e-5);
            }
}

// The engine's step between the weave and the level writers: each grouped
// loop of a block's hole becomes a closed kind-13 pass grid at the slice,
// kept with the level and written as one waterline toolpath.
TEST(CZProfileWeave, ALevelsLoopsWriteAsOneToolpath)
{
    CEntityDatabase database;
    EvaBoxSet surfaces(database,
                       MakeSurfaceCollection(database, {BlockMesh(true).Commit(database)}),
                       IdentityOrientation(), 0);
    CZProfileWeave w(XYBox(0, 20, 0, 20), 3, 0.5f, 5, 1, FlatCutter(3));
    LiveWorkUnit unit;
    w.SliceAtHeight(5, surfaces, unit);
    w.CloseBorders();
    // Needs the closed borders from the call before, as it builds the crossings and groups that
    // are read below.
    w.BuildLoops(&surfaces, nullptr, false);
    ASSERT_EQ(w.loopGroups.size(), 1u);

    CLevelPasses level;
    level.toolpathType = kTypeTessToolpathWaterline;
    for (const WeaveLoopGroup& group : w.loopGroups)
        for (const auto& [loop, first] : group) {
            TGridC grid;
            grid.passKind = 13;
            std::int32_t k = first;
            do {
                const Cxy<float> p = w.CrossingPoint(w.crossings[static_cast<std::size_t>(k)]);
                // The code is taken before the append, so it is the index the point is about to
                // get: 0 for the first, then 1, 2 and on.
                grid.Append(CGridVal::FromCode(level.passPoints.PointCount()));
                level.passPoints.AppendPoint({p.x, p.y, static_cast<float>(w.sliceHeight)});
                // The walk returns to first on a closed loop; the test for a negative index ends
                // it at an unset link before that is used as an index.
                k = w.crossings[static_cast<std::size_t>(k)].next;
            } while (k != first && k >= 0);
            // The closing position reads the first point again.
            grid.Append(CGridVal::FromCode(level.passPoints.PointCount()));
            grid.closed = true;
            level.passGrids.push_back(std::move(grid));
        }
    w.levelPasses.push_back(level);

    CZProfileWeave copy = w;
    copy.levelPasses[0].passGrids.clear();
    // ClearLoops drops the crossings and groups but must keep the stored passes, because the
    // toolpath is written from them after the loops are gone.
    w.ClearLoops();
    ASSERT_EQ(w.levelPasses.size(), 1u);
    ASSERT_EQ(w.levelPasses[0].passGrids.size(), 1u);

    std::int32_t counter = 0;
    const CEntityKey key = w.levelPasses[0].WriteToolpath(database, counter, false, false);
    ASSERT_NE(key, kNoEntity);
    const CEntityHolderR<CTessToolpathWaterline> toolpath(&database, key);
    ASSERT_EQ(toolpath->passes.size(), 1u);
    const auto& pass = toolpath->passes[0];
    ASSERT_GT(pass.count, 4u);
    const auto at = [&](std::uint64_t i) {
        return toolpath->points.Point(pass.GetGridVal(i).PointIndex());
    };
    EXPECT_EQ(at(0), at(pass.count - 1));
    for (std::uint64_t i = 0; i < pass.count; ++i) {
        const Cxyz<float> p = at(i);
        // The height was put into the points when they were appended above, so it has to survive
        // the writing.
        EXPECT_EQ(p.z, 5);
        // The hole's walls stand at 5 and 15, so the radius 3 puts the centre path on 8 and 12.
        const bool onWall = std::abs(p.x - 8) < 1e-5 || std::abs(p.x - 12) < 1e-5 ||
                            std::abs(p.y - 8) < 1e-5 || std::abs(p.y - 12) < 1e-5;
        EXPECT_TRUE(onWall) << p.x << " " << p.y;
    }
}
