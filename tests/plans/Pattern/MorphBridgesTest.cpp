/*
 * Checks how a bridge, a line joining two boundaries, is found, rated, chosen and added, using
 * shapes simple enough to work out by hand. Candidates are pairs of positions, one on each
 * boundary, listed best first. MorphBridgeWorstSample rates a pair from the parameterisations of
 * both boundaries, and ChooseMorphBridge answers the index of the pair to use. AddMorphBridges
 * takes a whole list and appends its bridges behind the boundaries, so the tests look for them
 * from index 2 on.
 */
#include "plans/Pattern/MorphBridges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "plans/Pattern/MorphFixture.h"

namespace {
constexpr double kPi = 3.141592653589793;

TEST(FindMorphBridgeCandidates, ConcentricCirclesBestFirstLowestPositionsOnTies)
{
    const MorphBoundary inner = MorphCircle(0, 0, 10);
    const MorphBoundary outer = MorphCircle(0, 0, 30);
    // This joins (10, 0) to (30, 0) along the x axis, square to both circles, hence the
    // quarter-turn angle.
    const MorphBridgeCandidate radial = ScoreMorphBridge(inner, 0, outer, 0);
    EXPECT_TRUE(radial.Valid);
    EXPECT_EQ(radial.Score, 2);
    EXPECT_EQ(radial.AngleBack0, kPi / 2);
    TArray<MorphPositionPair> pairs;
    FindMorphBridgeCandidates(inner, outer, pairs);
    ASSERT_GE(pairs.size(), 2u);
    // Position 8 of the outer circle repeats position 0: same score, later.
    EXPECT_EQ(pairs[0], (MorphPositionPair{0, 0}));
    EXPECT_EQ(pairs[1], (MorphPositionPair{0, 8}));
    for (const MorphPositionPair& p : pairs)
        EXPECT_FALSE(MorphBridgeCrosses(inner, outer, inner.Point(p.first), outer.Point(p.second)));
    EXPECT_TRUE(MorphBridgeCrosses(inner, outer, inner.Point(0), outer.Point(4)))
        << "east of the inner circle to west of the outer crosses the inner one";
}

TEST(AddMorphBridges, ConcentricCirclesGetOneBridgeCrossingNeither)
{
    SMorphRun run;
    run.boundaries.push_back(MorphCircle(0, 0, 10));
    run.boundaries.push_back(MorphCircle(0, 0, 30));
    AddMorphBridges(run.boundaries, &run.log.database);
    ASSERT_EQ(run.boundaries.size(), 3u);
    const MorphBoundary& bridge = run.boundaries[2];
    EXPECT_TRUE(bridge.perpendicular);
    ASSERT_EQ(bridge.Count(), 2u);
    // Point 0 lies on the first boundary and point 1 on the second; checking radii leaves open
    // where round the circles the bridge sits.
    EXPECT_NEAR(std::hypot(bridge.Point(0).x, bridge.Point(0).y), 10, 1e-5);
    EXPECT_NEAR(std::hypot(bridge.Point(1).x, bridge.Point(1).y), 30, 1e-5);
    EXPECT_FALSE(
        MorphBridgeCrosses(run.boundaries[0], run.boundaries[1], bridge.Point(0), bridge.Point(1)));
    EXPECT_TRUE(run.Warnings().empty());
}

TEST(AddMorphBridges, OnlyTwoBoundariesOfOneTypeAndClosednessGetBridges)
{
    struct SCase
    {
        const char* name;
        std::vector<MorphBoundary> boundaries;
        std::size_t after;
    };
    // An unchanged size means that no bridge was added. The two open lines grow from 2 to 4, one
    // bridge more than the two closed circles above get.
    const std::vector<SCase> cases = {
        {"a circle and an open line",
         {MorphCircle(0, 0, 10), MorphPolyline({{20, 0}, {30, 0}}, false)},
         2},
        {"two types", {MorphCircle(0, 0, 10), MorphCircle(0, 0, 30, true)}, 2},
        {"three boundaries",
         {MorphPolyline({{0, 0}, {1, 0}}, false), MorphPolyline({{0, 1}, {1, 1}}, false),
          MorphPolyline({{0, 2}, {1, 2}}, false)},
         3},
        {"two perpendicular lines",
         {MorphPolyline({{0, 0}, {1, 0}}, true), MorphPolyline({{0, 1}, {1, 1}}, true)},
         4},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        MorphBoundaryList list(c.boundaries.begin(), c.boundaries.end());
        AddMorphBridges(list, nullptr);
        ASSERT_EQ(list.size(), c.after);
        if (c.after == 4) {
            EXPECT_FALSE(list[2].perpendicular) << "perpendicular boundaries get parallel bridges";
        }
    }
}

TEST(AddMorphBridges, AFallbackThatCrossesIsLogged)
{
    // The inner circle starts west and the outer east: the first positions'
    // bridge runs through the inner circle.
    SMorphRun run;
    MorphBoundary inner = MorphCircle(0, 0, 10);
    // The last position repeats the first, so it is left out of the turn and then rewritten from
    // the new front; otherwise the repeat would land inside the loop and the circle would not
    // close. Four positions are half a turn, from (10, 0) to (-10, 0).
    std::rotate(inner.positions.begin(), inner.positions.begin() + 4, inner.positions.end() - 1);
    inner.positions.back() = inner.positions.front();
    run.boundaries.push_back(inner);
    run.boundaries.push_back(MorphCircle(0, 0, 30));
    AddMorphBridges(run.boundaries, &run.log.database);
    ASSERT_EQ(run.boundaries.size(), 3u);
    const std::vector<std::string> lines = run.Warnings();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "warning: Morphing Boundaries: the bridge between (-10.000000, 0.000000) "
                        "and (30.000000, 0.000000) crosses a boundary\n");
    // The warning tells of the bridge between the first positions; the one that ends up in the
    // list is different and crosses neither circle.
    const MorphBoundary& bridge = run.boundaries[2];
    EXPECT_FALSE(
        MorphBridgeCrosses(run.boundaries[0], run.boundaries[1], bridge.Point(0), bridge.Point(1)));
}

// A line from (0, 0) to (10, 0), a quarter turn counter-clockwise about
// (10, 10) to (20, 10), and a line up to (20, 20).
MorphBoundary LineArcLine()
{
    MorphBoundary b = MorphPolyline({{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}}, false);
    // Index 2 is the arc's centre, not a point on the path; the kind set on it makes the stretch
    // from (10, 0) to (20, 10) an arc.
    b.positions[2].bits = CGridVal::kKindCounterclockwiseArc;
    return b;
}

TEST(MorphBoundaryParameterisation, LineArcLine)
{
    const MorphBoundary b = LineArcLine();
    const MorphBoundaryParameterisation m(b);
    // Two lines of 10 and a quarter of a circle of radius 10, which is 5 pi, make about 35.71. The
    // parameters are shares of it: 0, 0.28, 0.72 and 1, with -1 at the centre, which has no place
    // along the path.
    const double total = 20 + 5 * kPi;
    ASSERT_EQ(m.Parameters.size(), 5u);
    EXPECT_EQ(m.Parameters[0], 0);
    EXPECT_NEAR(m.Parameters[1], 10 / total, 1e-12);
    EXPECT_EQ(m.Parameters[2], -1);
    EXPECT_NEAR(m.Parameters[3], (10 + 5 * kPi) / total, 1e-12);
    EXPECT_EQ(m.Parameters[4], 1);

    const Cxy<double> last = m.PointAtParameter(1);
    EXPECT_EQ(last.x, 20);
    EXPECT_EQ(last.y, 20);
    // This is half the total length, so t is 0.5 and the point is the middle of the arc, near
    // (17.07, 2.93).
    const Cxy<double> onArc = m.PointAtParameter((10 + 2.5 * kPi) / total);
    EXPECT_NEAR(std::hypot(onArc.x - 10, onArc.y - 10), 10, 1e-9);
    EXPECT_NEAR(onArc.x, 10 + 10 * std::sin(kPi / 4), 1e-9);

    const double s = std::sqrt(0.5);
    struct SCase
    {
        double t;
        Cxy<double> d;
        double ratio;
    };
    // At t 0.1 the place is 3.57 along, on the horizontal first line. A vertical direction makes
    // two angles of 90 degrees, ratio 1; a diagonal one makes 135 and 45, ratio 3; one along the
    // line gives -1. At t 0.4 the place is 14.28 along, within the arc.
    const SCase cases[] = {
        {0.1, {0, 1}, 1},
        {0.1, {0, -1}, 1},
        {0.1, {s, s}, 3},
        // Within the arc the direction at its end counts: vertical.
        {0.4, {1, 0}, 1},
        {0.4, {-1, 0}, 1},
        {0.1, {1, 0}, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(m.MeetingRatio(c.t, c.d), c.ratio, 1e-12);
    }
}

// With no length there is nothing to divide by, yet the last parameter is still 1 and those before
// it are 0; a single position counts as the last.
TEST(MorphBoundaryParameterisation, OnePositionAndNoLength)
{
    const MorphBoundary one = MorphPolyline({{4, 4}}, false);
    const MorphBoundaryParameterisation m1(one);
    EXPECT_EQ(std::vector<double>(m1.Parameters.begin(), m1.Parameters.end()),
              std::vector<double>{1});
    const MorphBoundary still = MorphPolyline({{4, 4}, {4, 4}, {4, 4}}, false);
    const MorphBoundaryParameterisation m3(still);
    EXPECT_EQ(std::vector<double>(m3.Parameters.begin(), m3.Parameters.end()),
              (std::vector<double>{0, 0, 1}));
}

TEST(ChooseMorphBridge, ADegeneratePairNeverWins)
{
    // Every sample line between two boundaries on one straight line lies
    // along them.
    const MorphBoundary a = MorphPolyline({{0, 0}, {10, 0}}, false);
    const MorphBoundary b = MorphPolyline({{20, 0}, {30, 0}}, false);
    const MorphBoundaryParameterisation ma(a);
    const MorphBoundaryParameterisation mb(b);
    // A sample line along a boundary makes the whole pair infinite, so a pair with a finite worst
    // sample beats it.
    EXPECT_EQ(MorphBridgeWorstSample(ma, mb, {0, 0}), std::numeric_limits<double>::infinity());

    // Within a quarter arc the direction at its end counts, so samples just
    // past an arc's start lie along it: every pair of two circles of arcs is
    // degenerate somewhere, and the choice falls to the first pair.
    const MorphBoundary inner = MorphCircle(0, 0, 10);
    const MorphBoundary outer = MorphCircle(0, 0, 30);
    EXPECT_EQ(MorphBridgeWorstSample(MorphBoundaryParameterisation(inner),
                                     MorphBoundaryParameterisation(outer), {0, 0}),
              std::numeric_limits<double>::infinity());
    TArray<MorphPositionPair> pairs;
    pairs.push_back({0, 2});
    pairs.push_back({2, 2});
    EXPECT_EQ(ChooseMorphBridge(inner, outer, pairs), 0u);

    // Polygons: the matched pair meets both squarely all round, one a
    // quarter turn apart does not; the better wins though listed second.
    const MorphBoundary p10 = MorphPolygon(10, 40);
    const MorphBoundary p30 = MorphPolygon(30, 40);
    const MorphBoundaryParameterisation m10(p10);
    const MorphBoundaryParameterisation m30(p30);
    EXPECT_LT(MorphBridgeWorstSample(m10, m30, {0, 0}), 1.2);
    EXPECT_GT(MorphBridgeWorstSample(m10, m30, {0, 10}), 1.5);
    TArray<MorphPositionPair> polygonPairs;
    polygonPairs.push_back({0, 10});
    polygonPairs.push_back({0, 0});
    // The answer is an index into the list: pair {0, 0}, worst below 1.2, beats {0, 10}, worst
    // above 1.5.
    EXPECT_EQ(ChooseMorphBridge(p10, p30, polygonPairs), 1u);
    TArray<MorphPositionPair> one;
    one.push_back({0, 4});
    EXPECT_EQ(ChooseMorphBridge(p10, p30, one), 0u);
}
}  // namespace
