/*
 * Tests the grid of crossing fibres that describes which ground a cutter covers at one height. A
 * CFibreSet holds parallel fibres, each with a list of covered intervals, and a CWeave pairs X
 * fibres with Y fibres. Depending on the test, intervals come from rectangles, meshes or toolpath
 * moves; the two sets are then made to agree, the borders closed, the interval ends linked into
 * crossings, ambiguous cells resolved and loops collected, in that order. Expected numbers follow
 * from plain geometry, so a change of layout, margin or end rule shows up as a shifted number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Machining/Fibre/WeaveFixtures.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"

namespace {
// The values after the leading 6 are low and high pairs for x, y and z. The z pair stays 0 to 0,
// because the layouts checked here depend on the plan extents.
FloatBox XYBox(float x0, float x1, float y0, float y1)
{
    return {6, x0, x1, y0, y1, 0, 0};
}

// Collects the log lines of the calling thread while it lives.
struct SCapturedLog
{
    SCapturedLogDatabase logged;
    // Must stay after logged: members are constructed in declaration order, so the database exists
    // before the scope takes it, and destruction in reverse order ends the scope before the
    // database goes.
    CScopedThreadDatabase scope{&logged.database};
    std::vector<std::string> Lines() { return logged.window.Texts(); }
};

// The loop from crossing first, as points.
std::vector<Cxy<float>> LoopPoints(const CWeave& weave, const std::vector<SWeaveCrossing>& c,
                                   std::int32_t first)
{
    std::vector<Cxy<float>> out;
    std::int32_t k = first;
    // The walk ends on returning to first. A chain that enters a ring without first would not get
    // back there; the size test then stops it with one point more than there are crossings, which
    // a caller comparing the sizes notices.
    do {
        out.push_back(weave.CrossingPoint(c[static_cast<std::size_t>(k)]));
        k = c[static_cast<std::size_t>(k)].next;
    } while (k != first && out.size() <= c.size());
    return out;
}

// Shoelace sum: positive for a counterclockwise loop, negative for a clockwise one, 0 for no
// points. The unit square (0, 0), (1, 0), (1, 1), (0, 1) gives the terms 0 + 1 + 1 + 0, halved to
// 1.
double SignedArea(const std::vector<Cxy<float>>& p)
{
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Cxy<float>& u = p[i];
        // The modulo pairs the last point with the first, so the caller passes the loop without
        // repeating its start.
        const Cxy<float>& v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return a / 2;
}

// Linking lists the ambiguous cells, resolving decides how their crossings connect, and collecting
// follows the finished links, so the three steps cannot be swapped. No surfaces are passed, which
// leaves the choice between joining and splitting to separate.
std::int32_t LoopCount(CWeave& weave, bool separate)
{
    std::vector<SWeaveCrossing> crossings;
    std::vector<std::int32_t> ambiguous;
    weave.LinkCrossings(crossings, ambiguous, true);
    for (std::int32_t cell : ambiguous)
        weave.ResolveCell(crossings, cell, nullptr, nullptr, nullptr, separate);
    WeaveLoopGroups groups;
    return weave.CollectLoops(groups, crossings);
}
}  // namespace

TEST(CFibreSet, LayoutCounts)
{
    // The counts fit the whole spacings in the range plus 3, with at least 5: 5 / 0.5 = 10 gives
    // 13, 2.99 / 1 gives 2 + 3 = 5, and a range of no length still gets 5. The fibres are spread
    // evenly over the range, so the real step is smaller than the spacing asked for, 5 / 12
    // instead of 0.5 in the first case.
    const struct
    {
        const char* name;
        float lo, hi, spacing;
        std::int32_t count;
    } cases[] = {
        {"exactly 10 spacings", 0, 5, 0.5f, 13},
        {"just under 3 spacings", 0, 2.99f, 1, 5},
        {"no length", 7, 7, 1, 5},
        {"20 spacings", -3, 17, 1, 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFibreSet set;
        set.Layout({c.lo, c.hi}, c.spacing, {0, 1}, false);
        EXPECT_EQ(set.count, c.count);
        // Compared exactly: the end fibres must sit on the range ends without rounding drift.
        EXPECT_EQ(set.Position(0), c.lo);
        EXPECT_EQ(set.Position(c.count - 1), c.hi);
    }
}

// With both range ends at 4 the step between fibres is 0, so an index found as distance over step
// would divide by zero. The set still has 5 fibres, stacked on one position, and the queries have
// to answer from comparisons.
TEST(CFibreSet, SinglePositionAnswersWithoutDividing)
{
    CFibreSet set;
    set.Layout({4, 4}, 0.5f, {0, 1}, true);
    for (std::int32_t i = 0; i < set.count; ++i)
        EXPECT_EQ(set.Position(i), 4);
    EXPECT_EQ(set.CellIndex(3.9f), -1);
    // The range end belongs to the last cell: 5 fibres bound 4 cells, so this is cell 3.
    EXPECT_EQ(set.CellIndex(4), set.count - 2);
    EXPECT_EQ(set.NearestFibre(4), 0);
    std::int32_t first = -7, last = -7;
    EXPECT_TRUE(set.CrossingRange(first, last, 3, 5));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, set.count - 1);
    // A range that misses the set leaves the outputs as they were, which the preset -7 shows.
    first = last = -7;
    EXPECT_FALSE(set.CrossingRange(first, last, 4.5f, 5));
    EXPECT_EQ(first, -7);
}

TEST(CFibreSet, CellIndexAndCrossingRange)
{
    CFibreSet set;
    set.Layout({0, 5}, 0.5f, {0, 1}, false);  // 13 fibres, 5 / 12 apart
    const float d = set.Position(1), d2 = set.Position(2);
    // A position on a fibre belongs to the cell above it, so d gives 1 and a little less gives 0.
    // Positions below the set and NaN give -1, while those at or past the end clamp to 11, the
    // last of the 12 cells. The 1e30 entries need the clamp before the conversion to an integer,
    // as they exceed its range.
    const struct
    {
        float p;
        std::int32_t cell;
    } cells[] = {{-0.1f, -1},  {0, 0},     {d, 1},  {d * 0.999f, 0},
                 {4.99f, 11},  {5, 11},    {6, 11}, {std::nanf(""), -1},
                 {-1e30f, -1}, {1e30f, 11}};
    for (const auto& c : cells)
        EXPECT_EQ(set.CellIndex(c.p), c.cell) << c.p;

    // There are two kinds of false. A range beside the set leaves the outputs at -9, whereas one
    // between two fibres writes an empty range with first past last: 1.01 d rounds up to fibre 2
    // and 1.98 d rounds down to fibre 1. Callers must test the result before using the indices.
    const struct
    {
        float low, high;
        bool any;
        std::int32_t first, last;
    } ranges[] = {
        {-1, 6, true, 0, 12},
        {d, d2, true, 1, 2},
        {d * 1.01f, d2 * 0.99f, false, 2, 1},  // between two fibres: none inside
        {-3, -1, false, -9, -9},
        {5.5f, 7, false, -9, -9},
        {-1e30f, 1e30f, true, 0, 12},
    };
    for (const auto& r : ranges) {
        std::int32_t first = -9, last = -9;
        EXPECT_EQ(set.CrossingRange(first, last, r.low, r.high), r.any) << r.low;
        EXPECT_EQ(first, r.first) << r.low;
        EXPECT_EQ(last, r.last) << r.low;
    }
}

TEST(CFibreSet, LayoutRefusesBadSpacingsAndCounts)
{
    // Zero, negative, NaN and infinite spacings give no usable step, and 1e-30 would ask for about
    // 1e31 fibres, more than a 32-bit count can hold.
    for (float spacing : {0.0f, -1.0f, std::nanf(""), INFINITY, 1e-30f}) {
        CFibreSet set;
        // rfind with position 0 can match just at the start, so this is a prefix test that leaves
        // the rest of the message open.
        EXPECT_EQ(FailureText([&] {
                      set.Layout({0, 10}, spacing, {0, 1}, false);
                  }).rfind("Generic algorithm failure.", 0),
                  0u)
            << spacing;
    }
}

TEST(CWeave, LaysFibresOverTheBoxWithMargin)
{
    // The margin is offset plus spacing: 2 + 0.5 turns 0..10 into -2.5..12.5, and 15 / 0.5 = 30
    // spacings give 33 fibres. X fibres run along y, so their cross range is the Y layout.
    const CWeave weave(XYBox(0, 10, 0, 4), 2, 0.5f);
    EXPECT_EQ(weave.layoutX, (std::pair{-2.5f, 12.5f}));
    EXPECT_EQ(weave.layoutY, (std::pair{-2.5f, 6.5f}));
    EXPECT_EQ(weave.xFibres.count, 33);
    EXPECT_FALSE(weave.xFibres.runsAlongX);
    EXPECT_TRUE(weave.yFibres.runsAlongX);
    EXPECT_EQ(weave.xFibres.crossLo, -2.5f);
    EXPECT_EQ(weave.xFibres.crossHi, 6.5f);
    // A negative offset does not shrink the layout below the box; the margin falls back to the
    // spacing, giving 0 - 0.5 = -0.5.
    const CWeave negative(XYBox(0, 10, 0, 4), -2, 0.5f);
    EXPECT_EQ(negative.layoutX, (std::pair{-0.5f, 10.5f}));
}

TEST(CWeave, CloseBordersCoversAFullTopBorderAndMatchesNodes)
{
    CWeave weave(XYBox(0, 4, 0, 4), 0, 1);
    const float top = weave.xFibres.crossHi;
    const std::int32_t lastY = weave.yFibres.count - 1;
    // Every X fibre covered at its top end: the last Y fibre becomes covered.
    FillFromRects(weave, {{-10, 10, 3, 10}});
    // Emptied so that whatever covers the border afterwards must come from CloseBorders and not
    // from the fill.
    weave.yFibres.Fibre(lastY).clear();
    weave.CloseBorders();
    ASSERT_EQ(weave.yFibres.Fibre(lastY).size(), 1u);
    EXPECT_EQ(weave.yFibres.Fibre(lastY)[0].low, weave.yFibres.crossLo);
    EXPECT_EQ(weave.yFibres.Fibre(lastY)[0].high, weave.yFibres.crossHi);

    // Only some covered: it stays empty.
    CWeave some(XYBox(0, 4, 0, 4), 0, 1);
    // X fibres lie at -1 + 0.75 k, so fibre 4 at x = 2 is the first one covered: fibres 4 to 8 are
    // covered at the top and 0 to 3 are not. The box and spacing equal those of the first weave,
    // so lastY still fits.
    FillFromRects(some, {{2, 10, 3, 10}});
    some.yFibres.Fibre(lastY).clear();
    some.CloseBorders();
    // The nodes where a covered X fibre meets the bare border get points.
    for (const SFibreInterval& iv : some.yFibres.Fibre(lastY))
        EXPECT_GE(iv.low, 2 - 1e-6f);
    EXPECT_FALSE(some.yFibres.Fibre(lastY).empty());
    EXPECT_NE(some.yFibres.Fibre(lastY).front().high, some.yFibres.crossHi + 1);
    (void)top;
}

TEST(CWeave, CloseBordersAddsAPointAtABorderNodeAndJoinsTouching)
{
    CWeave weave(XYBox(0, 4, 0, 4), 0, 1);
    const float y0 = weave.yFibres.Position(0);
    const float x3 = weave.xFibres.Position(3);
    // The bottom border fibre covers the node at X fibre 3; X fibre 3 does not.
    weave.yFibres.Fibre(0).Add({x3 - 0.1f, x3 + 0.1f, {}, {}, 0, 0, kNoLoop, kNoLoop});
    // Two touching intervals on X fibre 1.
    weave.xFibres.Fibre(1).Add({1, 2, {}, {}, 0, 0, kNoLoop, kNoLoop});
    // push_back goes round Add, so the list surely holds two intervals sharing the end 2.
    // CloseBorders has to leave a single one from 1 to 3.
    weave.xFibres.Fibre(1).push_back({2, 3, {}, {}, 0, 0, kNoLoop, kNoLoop});
    weave.CloseBorders();
    ASSERT_EQ(weave.xFibres.Fibre(3).size(), 1u);
    // Low and high both equal the node's position. An interval of no length is enough for both
    // sets to agree on the node, and it claims no further ground along the X fibre.
    EXPECT_EQ(weave.xFibres.Fibre(3)[0].low, y0);
    EXPECT_EQ(weave.xFibres.Fibre(3)[0].high, y0);
    ASSERT_EQ(weave.xFibres.Fibre(1).size(), 1u);
    EXPECT_EQ(weave.xFibres.Fibre(1)[0].high, 3);
}

TEST(CWeave, ReconcileExtendsOrAddsAPoint)
{
    SCapturedLog log;
    CWeave weave(XYBox(0, 10, 0, 10), 0, 1);
    const CFibreSet& ys = weave.yFibres;
    const std::int32_t g = 4;
    const float xg = weave.xFibres.Position(g);
    FibreIntervalList& fibre = weave.xFibres.Fibre(g);
    // X fibre g covers Y fibres 2 to 4; Y fibre 5 covers the node next to it.
    fibre.Add({ys.Position(2) - 0.1f, ys.Position(5) - 0.2f, {}, {}, 0, 0, kNoLoop, kNoLoop});
    for (std::int32_t j : {2, 3, 4, 5})
        weave.yFibres.Fibre(j).Add({xg - 0.3f, xg + 0.3f, {}, {}, 0, 0, kNoLoop, kNoLoop});
    // False reports that intervals were changed; the repeat below returns true because nothing is
    // left to change. The end moves exactly onto the node, and such a stretch is not logged.
    EXPECT_FALSE(weave.xFibres.ReconcileWith(weave.yFibres, false));
    ASSERT_EQ(fibre.size(), 1u);
    EXPECT_EQ(fibre[0].high, ys.Position(5));
    // highCross is one past the last crossing fibre, so reaching fibre 5 gives 6. The point
    // interval added further down at fibre 8 has 8 and 9 by the same rule.
    EXPECT_EQ(fibre[0].highCross, 6);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(weave.xFibres.ReconcileWith(weave.yFibres, false));

    // Y fibre 8 covers the node two fibres beyond: a point interval.
    weave.yFibres.Fibre(8).Add({xg - 0.3f, xg + 0.3f, {}, {}, 0, 0, kNoLoop, kNoLoop});
    // Stretching the interval to fibre 8 would also cover the nodes at fibres 6 and 7, which the Y
    // set leaves bare. A separate interval is added instead, and this case does write a log line.
    EXPECT_FALSE(weave.xFibres.ReconcileWith(weave.yFibres, false));
    ASSERT_EQ(fibre.size(), 2u);
    EXPECT_EQ(fibre[1].low, ys.Position(8));
    EXPECT_EQ(fibre[1].high, ys.Position(8));
    EXPECT_EQ(fibre[1].lowCross, 8);
    EXPECT_EQ(fibre[1].highCross, 9);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" add new point "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" twist 0"), std::string::npos) << lines[0];
}

TEST(CWeave, JoiningIntervalsWithoutCrossingFibres)
{
    CWeave weave(XYBox(0, 10, 0, 10), 0, 1);
    const CFibreSet& ys = weave.yFibres;
    const float y3 = ys.Position(3), y4 = ys.Position(4), y6 = ys.Position(6);
    // The flag must make no difference for these intervals, so both values share one expectation.
    // The list is cleared in each round because reconciling has changed it.
    for (const bool mergeAll : {false, true}) {
        SCOPED_TRACE(mergeAll);
        FibreIntervalList& f = weave.xFibres.Fibre(2);
        f.clear();
        // [y3, y4 + a bit] and [y6 - ...]: no crossing fibre between the
        // first's end and the second's start is false here (y5 lies between),
        // so they stay apart; the third has no crossing fibre and joins its
        // neighbour across no fibre.
        f.Add({y3, y4 + 0.1f, {}, {}, 0, 0, kNoLoop, kNoLoop});
        f.Add({y4 + 0.2f, y4 + 0.3f, {}, {}, 0, 0, kNoLoop, kNoLoop});
        f.Add({y6 - 0.1f, y6 + 0.5f, {}, {}, 0, 0, kNoLoop, kNoLoop});
        weave.xFibres.ReconcileWith(weave.yFibres, mergeAll);
        // The fibres put y4 at about 2.43, y5 at 3.29 and y6 at 4.14. The gap from y4 + 0.1 to y4
        // + 0.2 holds no crossing fibre, so no node could tell the two intervals apart and they
        // become one. The gap from y4 + 0.3 to y6 - 0.1 holds y5, which keeps the last interval
        // separate.
        ASSERT_EQ(f.size(), 2u);
        EXPECT_EQ(f[0].high, y4 + 0.3f);
        EXPECT_EQ(f[1].low, y6 - 0.1f);
    }
}

TEST(CWeave, SaddleCellJoinsOrSplits)
{
    CWeave weave(XYBox(0, 10, 0, 10), 0, 1);
    const float x4 = weave.xFibres.Position(4), x5 = weave.xFibres.Position(5);
    const float y4 = weave.yFibres.Position(4), y5 = weave.yFibres.Position(5);
    const float d = x5 - x4;
    // Two squares whose corners poke into cell (5, 5) from opposite sides.
    const std::vector<SRect> rects = {{x4 - 2 * d, x4 + 0.3f * d, y4 - 2 * d, y4 + 0.3f * d},
                                      {x5 - 0.3f * d, x5 + 2 * d, y5 - 0.3f * d, y5 + 2 * d}};
    // Each corner reaches 0.3 d into the cell, so its four sides are cut once each. Four crossings
    // can be paired in two ways: round each corner, leaving 2 loops, or along a strip between the
    // corners, giving 1. The intervals are the same in both cases, so the choice has to come from
    // separate.
    for (const auto& [separate, loops] : {std::pair{false, 1}, std::pair{true, 2}}) {
        SCOPED_TRACE(separate);
        FillFromRects(weave, rects);
        EXPECT_EQ(LoopCount(weave, separate), loops);
    }
}

TEST(CWeave, WeaveSettlesInTwoPassesWhenTheSetsAgree)
{
    CWeave weave(XYBox(0, 10, 0, 10), 0, 1);
    FillFromRects(weave, {{2, 6, 3, 7}});
    SCapturedLog log;
    weave.Weave(true);
    EXPECT_TRUE(log.Lines().empty());
    // A second weave changes nothing further.
    const CWeave before = weave;
    // Weaving settled sets must be a no-op. The comparison looks at the number of intervals on the
    // X fibres, not at their ends.
    weave.Weave(true);
    for (std::int32_t i = 0; i < weave.xFibres.count; ++i)
        EXPECT_EQ(weave.xFibres.Fibre(i).size(), before.xFibres.Fibre(i).size());
}

TEST(CWeave, LinkingACellWithoutAFreeCrossingFails)
{
    CWeave weave(XYBox(0, 10, 0, 10), 0, 1);
    std::vector<SWeaveCrossing> crossings;
    std::vector<SCellBoundaryEntry> out;
    // With no crossings the boundary walk has nowhere to start, and it throws instead of returning
    // an empty list.
    EXPECT_THROW(weave.CollectCellBoundary(crossings, 0, out), std::exception);
    // A crossing whose successor is unset.
    crossings.push_back({true, false, 1, 0, 2, -1, -1, false});
    EXPECT_THROW(weave.CollectCellBoundary(crossings, 0, out), std::exception);
}

TEST(CWeave, WaterlineOfABlock)
{
    CEntityDatabase database;
    SMeshBuilder mesh;
    mesh.Block(0, 20, 0, 10, 0, 10);
    EvaBoxSet set(database, MakeSurfaceCollection(database, {mesh.Commit(database)}),
                  IdentityOrientation(), 0);
    CZProfileWeave weave(XYBox(0, 20, 0, 10), 3, 0.5f, 5, 1, FlatCutter(3));
    LiveWorkUnit unit;
    // The slice fills the fibres, CloseBorders completes them along the edge of the layout, and
    // the linking below reads the finished intervals. Linking earlier would miss what CloseBorders
    // adds.
    weave.SliceAtHeight(5, set, unit);
    weave.CloseBorders();
    std::vector<SWeaveCrossing> crossings;
    std::vector<std::int32_t> ambiguous;
    weave.LinkCrossings(crossings, ambiguous, true);
    WeaveLoopGroups groups;
    ASSERT_EQ(weave.CollectLoops(groups, crossings), 1);
    // It faces no gap: no group.
    EXPECT_TRUE(groups.empty());
    // There is one loop, so crossing 0 lies on it, and equal sizes then show that the walk takes
    // in the full list of crossings.
    const std::vector<Cxy<float>> loop = LoopPoints(weave, crossings, 0);
    EXPECT_EQ(loop.size(), crossings.size());
    EXPECT_GT(SignedArea(loop), 0);  // counterclockwise: covered side on the left
    for (const Cxy<float>& p : loop) {
        // The cutter centre follows the 20 by 10 outline grown by the radius 3. Beside a straight
        // side it lies on x = -3 or 23, or on y = -3 or 13.
        const bool sideX = p.y >= 0 && p.y <= 10;
        const bool sideY = p.x >= 0 && p.x <= 20;
        if (sideX && !sideY)
            EXPECT_TRUE(std::abs(p.x + 3) < 1e-5 || std::abs(p.x - 23) < 1e-5) << p.x;
        else if (sideY && !sideX)
            EXPECT_TRUE(std::abs(p.y + 3) < 1e-5 || std::abs(p.y - 13) < 1e-5) << p.y;
        else {
            // Past a corner the path is an arc of radius 3 about the block's nearest corner:
            // (-1.8, -2.4) is measured from (0, 0) and gives 3.
            const float cx = p.x < 0 ? 0 : 20, cy = p.y < 0 ? 0 : 10;
            EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), 3, 1e-5) << p.x << " " << p.y;
        }
    }
}

TEST(CWeave, ExtractLoopsWritesTheHole)
{
    for (const bool hole : {true, false}) {
        SCOPED_TRACE(hole);
        CEntityDatabase database;
        EvaBoxSet set(database, MakeSurfaceCollection(database, {BlockMesh(hole).Commit(database)}),
                      IdentityOrientation(), 0);
        CZProfileWeave weave(XYBox(0, 20, 0, 20), 3, 0.5f, 5, 1, FlatCutter(3));
        LiveWorkUnit unit;
        weave.SliceAtHeight(5, set, unit);
        weave.CloseBorders();
        CPipeThinToolpath toolpath;
        weave.ExtractLoops(toolpath);
        // The solid block still has an outer loop, but that loop faces no gap, so no pass is
        // written for it.
        if (!hole) {
            EXPECT_TRUE(toolpath.passes.empty());
            continue;
        }
        ASSERT_EQ(toolpath.passes.size(), 1u);
        EXPECT_EQ(toolpath.passKinds, std::vector<std::int32_t>{13});
        std::vector<PipePoint> points;
        // The straight segments chain end to start, so the first start followed by the ends gives
        // the pass's points without doubling the joints.
        for (const CThinSeg& seg : toolpath.passes[0].segs)
            if (seg.kind == CCurveSegBase::kStraight) {
                if (points.empty())
                    points.push_back(seg.Start());
                points.push_back(seg.End());
            }
        ASSERT_GT(points.size(), 4u);
        EXPECT_EQ(points.front(), points.back());
        for (const PipePoint& p : points) {
            // The walls of the hole stand at 5 and 15, and the radius 3 keeps the centre at 5 + 3
            // = 8 to 15 - 3 = 12.
            EXPECT_GE(p.x, 8 - 1e-5);
            EXPECT_LE(p.x, 12 + 1e-5);
            EXPECT_GE(p.y, 8 - 1e-5);
            EXPECT_LE(p.y, 12 + 1e-5);
            const bool onWall = std::abs(p.x - 8) < 1e-5 || std::abs(p.x - 12) < 1e-5 ||
                                std::abs(p.y - 8) < 1e-5 || std::abs(p.y - 12) < 1e-5;
            EXPECT_TRUE(onWall) << p.x << " " << p.y;
            // The slice height 5 is not carried into these points.
            EXPECT_EQ(p.z, 0);
        }
    }
}

TEST(CWeave, ResolveCellTestsThreePiecesAgainstTheSurfaces)
{
    // Three covered pieces poke into one cell from its west, north and east
    // sides; walls of the surfaces along the test segments decide which of
    // them meet inside it.
    const SThreePieceCell cell;
    const std::int32_t i = cell.i, j = cell.j;
    const Cxy<float> west = cell.west, north = cell.north, east = cell.east;
    // loops is the number of pieces left after joining, and links counts the joins made in the
    // shared cell. One wall joins two of the three pieces. Two walls keep the three apart and
    // leave no link, so connections are not simply chained; three walls make a single loop.
    const struct
    {
        const char* name;
        std::vector<std::pair<Cxy<float>, Cxy<float>>> walls;
        std::int32_t loops;
        std::size_t links;
    } cases[] = {
        {"no wall", {}, 3, 0},
        {"west to north", {{west, north}}, 2, 1},
        {"two connections keep three pieces", {{west, north}, {north, east}}, 3, 0},
        {"all three", {{west, north}, {north, east}, {west, east}}, 1, 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CEntityDatabase database;
        SMeshBuilder mesh;
        cell.AddPieceBlocks(mesh);
        for (const auto& [from, to] : k.walls)
            Wall(mesh, from, to, 0.1f, 0.2f);
        EvaBoxSet set(database, MakeSurfaceCollection(database, {mesh.Commit(database)}),
                      IdentityOrientation(), 0);
        CWeave weave = cell.Weave();
        std::vector<SWeaveCrossing> crossings;
        std::vector<std::int32_t> ambiguous;
        weave.LinkCrossings(crossings, ambiguous, false);
        // The cell and the three cells each piece crosses as a strip (its two
        // sides two pieces there, joined through the piece's own block).
        ASSERT_EQ(ambiguous.size(), 4u);
        // The shared cell has to be listed exactly once, because the loop below resolves each
        // listed entry.
        EXPECT_EQ(std::count_if(ambiguous.begin(), ambiguous.end(),
                                [&](std::int32_t q) {
                                    return CrossingKey(crossings[static_cast<std::size_t>(q)]) ==
                                           std::pair(i, j);
                                }),
                  1);
        std::vector<SWeaveLinkSegment> links;
        // With a surface set passed, the walls decide: separate is false here, and still the
        // pieces stay apart when there is no wall.
        for (std::int32_t q : ambiguous)
            weave.ResolveCell(crossings, q, &links, &set, nullptr, false);
        // The 3 added links come from the strip cells, one each and the same in each case, so the
        // west to north case has 1 + 3 = 4.
        EXPECT_EQ(links.size(), k.links + 3);
        WeaveLoopGroups groups;
        EXPECT_EQ(weave.CollectLoops(groups, crossings), k.loops);
    }
}

TEST(CWeave, AWeaveThatNeverSettlesFails)
{
    // A corrupt fibre position makes every pass add a point that the next
    // one cannot place: the eleventh pass raises instead of looping.
    CWeave weave(XYBox(0, 10, 0, 10), 0, 1);
    FillFromRects(weave, {{2, 6, 2, 6}});
    // NaN compares false with any position, so no interval end can be found to reach this fibre.
    weave.yFibres.Fibre(5).position = std::nanf("");
    // The interval spans the fibre's full length, the box 0..10 plus the margin 1 on both sides,
    // so it claims a node on each X fibre.
    weave.yFibres.Fibre(5).assign(1, {-1, 11, {}, {}, 0, 0, kNoLoop, kNoLoop});
    // The whole text is compared, including the place it names, so this string must change
    // together with the place reported.
    EXPECT_EQ(FailureText([&] { weave.Weave(true); }),
              "Generic algorithm failure. [exception thrown from Machining\\Weave, line 41.]");
}

TEST(CFibreSet, MeasuredSpansBecomeIntervals)
{
    CFibreSet set;
    set.Layout({0, 4}, 1, {0, 10}, false);
    // Hits are given as fractions of the fibre's length, here 10, so 0.5 to 0.6 becomes 5..6. They
    // are cut to {2, 9} grown by 1, that is 1..10, which turns 0..2 into 1..2.
    const struct
    {
        const char* name;
        std::vector<SInterval> pairs;
        // With complement the gaps are kept and not cut to that range, so the first one may start
        // at 0. Hits touching at 0.4 still leave a gap of no length at 4, but a hit that starts at
        // 0 or ends at 1 leaves nothing at that end.
        bool complement;
        std::vector<std::pair<float, float>> expected;
    } cases[] = {
        {"hits cut to the set's range grown by c",
         {{0, 0.2}, {0.5, 0.6}, {0.95, 1}},
         false,
         {{1, 2}, {5, 6}, {9.5f, 10}}},
        {"a zero-length hit is dropped", {{0.3, 0.3}}, false, {}},
        {"gaps between hits", {{0.2, 0.4}, {0.4, 0.6}}, true, {{0, 2}, {4, 4}, {6, 10}}},
        {"a hit from 0 and one to 1 leave no end gaps", {{0, 0.2}, {0.7, 1}}, true, {{2, 7}}},
        {"no hits: the whole fibre", {}, true, {{0, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set.Fibre(0).clear();
        set.AppendMeasuredSpans(0, c.pairs, {2, 9}, 1, c.complement);
        std::vector<std::pair<float, float>> got;
        for (const SFibreInterval& iv : set.Fibre(0))
            got.emplace_back(iv.low, iv.high);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].first, c.expected[k].first, 1e-5);
            EXPECT_NEAR(got[k].second, c.expected[k].second, 1e-5);
        }
    }
}

TEST(CWeave, PassEdgesAddOnlyTheFlaggedMoves)
{
    // A flat cutter of radius 1 along the flagged move y = 5 from x 2 to 8
    // covers the band 4..6 there; the unflagged move along x = 5 adds nothing.
    CWeave weave(XYBox(0, 10, 0, 10), 0, 0.5f);
    weave.cutter = FlatCutter(1);
    weave.sliceHeight = 9.5;
    // The first four entries are the x and y limits, set wide enough to take in both moves. The
    // braced list lives until the end of the statement, long enough for the copy.
    std::copy_n(std::begin({-100.0f, 100.0f, -100.0f, 100.0f}), 4, weave.box);
    CPipeThinToolpath toolpath;
    toolpath.horizontal = true;
    toolpath.height = 10;
    toolpath.BeginPass({2, 5}, true, 13);
    toolpath.AddPoint({8, 5, 10}, true);
    toolpath.BeginPass({5, 0.5}, false, 13);
    toolpath.AddPoint({5, 3, 10}, false);
    weave.AddPassEdges(toolpath);
    // The layout -0.5..10.5 holds 22 spacings and so 25 fibres, which puts fibre 12 at exactly 5.
    const std::int32_t atFive = weave.xFibres.NearestFibre(5);
    ASSERT_EQ(weave.xFibres.Position(atFive), 5);
    // A single interval of 4..6 also shows that the unflagged move, which runs along this very
    // fibre, left nothing below 4.
    ASSERT_EQ(weave.xFibres.Fibre(atFive).size(), 1u);
    EXPECT_NEAR(weave.xFibres.Fibre(atFive)[0].low, 4, 1e-3);
    EXPECT_NEAR(weave.xFibres.Fibre(atFive)[0].high, 6, 1e-3);
    // This fibre lies at about 1.79, where the unflagged move crosses it and the flagged band does
    // not reach.
    const std::int32_t atY = weave.yFibres.NearestFibre(2);
    ASSERT_NEAR(weave.yFibres.Position(atY), 2, 0.5);
    EXPECT_TRUE(weave.yFibres.Fibre(atY).empty());
    // The flagged sweep ends at x = 8 + 1 = 9, and this fibre lies beyond it at about 9.58.
    const std::int32_t atTen = weave.xFibres.NearestFibre(9.5f);
    EXPECT_TRUE(weave.xFibres.Fibre(atTen).empty());
}
