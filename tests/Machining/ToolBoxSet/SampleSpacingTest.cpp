#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/Tools/Cutter.h"

namespace {
CCutter Ball5()
{
    CCutter cutter;
    cutter.InitFromRadii(5, 5);
    return cutter;
}

// A ball contact on the corner whose normal leans from upright (p 0) to
// horizontal (p 1), towards +x of the axis (the normal points at it: -x).
SCutterContact Corner(double p, float direction = 0)
{
    return {direction, MakeContactCode(0, true, p)};
}

TEST(SampleSpacingTest, LimitsOfMinusOneAreOff)
{
    const CCutter ball = Ball5();
    const SampleSpacingTest off(0.1, -1, -1, -1, ball, -1, -1);
    const SSpacingSample a{{0, 0, 0}, Corner(0)};
    const SSpacingSample b{{3, 0, 7}, Corner(1)};
    EXPECT_FALSE(off.NeedsSplit(a, b));
    // A Z step of -1 no longer splits every pair down to the minimum.
    const SSpacingSampleF fa{{0, 0, 0}, Corner(0)};
    const SSpacingSampleF fb{{3, 0, 7}, Corner(0)};
    EXPECT_FALSE(off.NeedsSplitContacts(fa, fb));
    EXPECT_FALSE(off.NeedsSplitOffset(ball, {0, 0, 0}, {3, 0, 7}, fa, fb));
    // Minimum 0 and maximum -1 leave no spacing: the rest of the segment.
    const SampleSpacingTest none(0, -1, -1, -1, ball, -1, -1);
    EXPECT_EQ(none.NextSampleFraction(0, 1, 0, 10, {0, 0, 1}), 1);
}

TEST(SampleSpacingTest, PairsSplitByEachLimit)
{
    const CCutter ball = Ball5();
    struct SCase
    {
        const char* name;
        SampleSpacingTest test;
        SSpacingSample a, b;
        bool split;
    };
    SampleSpacingTest cusp(0.1, -1, -1, -1, ball, -1, -1);
    cusp.cuspLimit = 0.01;
    const SCase cases[] = {
        {"closer than the minimum, whatever Z",
         SampleSpacingTest(1, 0.2, 0.1, 0.1, ball, -1, -1),
         {{0, 0, 0}, Corner(0)},
         {{0.5, 0, 9}, Corner(1)},
         false},
        {"beyond the maximum spacing",
         SampleSpacingTest(0.1, 1, -1, -1, ball, -1, -1),
         {{0, 0, 0}, Corner(0)},
         {{1.5, 0, 0}, Corner(0)},
         true},
        {"a Z step",
         SampleSpacingTest(0.1, -1, -1, 0.5, ball, -1, -1),
         {{0, 0, 0}, Corner(0)},
         {{0.5, 0, 0.6}, Corner(0)},
         true},
        {"normals apart",
         SampleSpacingTest(0.1, -1, 0.1, -1, ball, -1, -1),
         {{0, 0, 0}, Corner(0)},
         {{0.5, 0, 0}, Corner(0.5)},
         true},
        {"normals alike",
         SampleSpacingTest(0.1, -1, 0.1, -1, ball, -1, -1),
         {{0, 0, 0}, Corner(0.5)},
         {{0.5, 0, 0}, Corner(0.5)},
         false},
        {"a cusp over the limit", cusp, {{0, 0, 0}, Corner(0)}, {{2, 0, 1}, Corner(0)}, true},
        {"no cusp at one height", cusp, {{0, 0, 0}, Corner(0)}, {{2, 0, 0}, Corner(0)}, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.test.NeedsSplit(c.a, c.b), c.split);
    }
}

TEST(SampleSpacingTest, SteepContactsSweepingPastUprightSplit)
{
    const CCutter ball = Ball5();
    // 30 degrees: normals leaning more than that are steep.
    const SampleSpacingTest test(0.1, -1, -1, -1, ball, std::acos(-1.0) / 6, -1);
    // Steep on opposite sides (directions 0 and 2): their XY normals pass
    // the axis between the samples.
    const SSpacingSampleF a{{0, 0, 0}, Corner(0.9, 0)};
    const SSpacingSampleF b{{1, 0, 0}, Corner(0.9, 2)};
    EXPECT_TRUE(test.NeedsSplitContacts(a, b));
    const SSpacingSampleF c{{1, 0, 0}, Corner(0.9, 0)};
    EXPECT_FALSE(test.NeedsSplitContacts(a, c));
    // One steep and one not.
    const SSpacingSampleF d{{1, 0, 0}, Corner(0.05, 0)};
    EXPECT_TRUE(test.ContactsDiffer(a, d));
}

TEST(SampleSpacingTest, SharedContactsDifferOnlyByTheFlatsHeightStep)
{
    CCutter flat;
    flat.InitFromRadii(5, 0);
    ASSERT_EQ(flat.kind, kCutterFlat);
    const CCutter ball = Ball5();
    // The same upright contact at both: every test of the contacts runs on
    // it, down to their distance apart.
    const SCutterContact flatRim{1.5f, MakeContactCode(0, false, 1)};
    const SCutterContact ballCorner = Corner(0.05, 1.5f);
    struct SCase
    {
        const char* name;
        const CCutter& cutter;
        SCutterContact contact;
        float rise;
        bool differ;
    };
    const SCase cases[] = {
        {"a flat stepping up more than the Z step", flat, flatRim, 0.6f, true},
        {"a flat stepping less", flat, flatRim, 0.4f, false},
        {"a ball stepping more", ball, ballCorner, 0.6f, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SampleSpacingTest test(0.1, -1, 0.1, 0.5, c.cutter, std::acos(-1.0) / 6, 0.01);
        const SSpacingSampleF a{{0, 0, 0}, c.contact};
        const SSpacingSampleF b{{0.05f, 0, c.rise}, c.contact};
        EXPECT_EQ(test.ContactsDiffer(a, b), c.differ);
    }
}

TEST(SampleSpacingTest, CuspAndNextSample)
{
    const CCutter ball = Ball5();
    SampleSpacingTest test(0.1, 2, -1, -1, ball, -1, -1);
    EXPECT_EQ(test.CuspHeight(4, 0), 0);
    EXPECT_GT(test.CuspHeight(4, 1), 0);
    EXPECT_EQ(test.NextSampleFraction(0, 1, 0, 0, {0, 0, 1}), 1);
    // A step covering the rest of the segment.
    EXPECT_EQ(test.NextSampleFraction(0.9, 1, 0, 1, {0, 0, 1}), 1);
    // Upright contact, cusp off: the maximum spacing (with its margin).
    const double f = test.NextSampleFraction(0, 1, 0, 10, {0, 0, 1});
    EXPECT_GT(f, 0.1);
    EXPECT_LE(f, 0.2);
    EXPECT_EQ(test.NeedsSplitOffset(ball, {0, 0, 0}, {0.5, 0, 0}, {{0, 0, 0}, Corner(0)},
                                    {{0.5, 0, 0}, Corner(0)}),
              false);
    test.cuspLimit = 0;
    EXPECT_TRUE(test.NeedsSplitOffset(ball, {0, 0, 0}, {0.5, 0, 0}, {{0, 0, 0}, Corner(0)},
                                      {{0.5, 0, 0}, Corner(0)}));
}
}  // namespace

TEST(SampleSpacingTest, ProfileSplitRulesInOrder)
{
    const CCutter ball = Ball5();
    const auto at = [](double x, float nz) {
        SHzpos p;
        p.x = x;
        p.normal = {std::sqrt(1 - nz * nz), 0, nz};
        return p;
    };
    const auto limits = [&](double minimum, double cusp, double far, double normal) {
        SampleSpacingTest t(minimum, far, normal, -1, ball, -1, -1);
        t.cuspLimit = cusp;
        return t;
    };
    struct SCase
    {
        const char* name;
        SampleSpacingTest test;
        SHzpos q;
        bool range;
        bool split;
    };
    // P stands at the origin with an upright normal; the range is [0.9, 1].
    const SHzpos p = at(0, 1);
    const SCase cases[] = {
        {"at the minimum distance, even with the cusp limit 0", limits(2, 0, 0.1, 0.01), at(2, 0),
         true, false},
        {"one normal in the range and one out", limits(0.1, -1, -1, -1), at(1, 0.5f), true, true},
        {"both normals in the range", limits(0.1, -1, -1, -1), at(1, 0.95f), true, false},
        {"normals apart, the range not asked", limits(0.1, -1, -1, -1), at(1, 0.5f), false, false},
        {"normals apart by more than the 3D limit", limits(0.1, -1, -1, 0.2), at(1, 0.5f), false,
         true},
        {"normals within the 3D limit", limits(0.1, -1, -1, 1.1), at(1, 0.5f), false, false},
        {"a cusp limit of 0 splits whatever is apart", limits(0.1, 0, -1, -1), at(1, 1), false,
         true},
        {"farther than the far distance", limits(0.1, -1, 3, -1), at(4, 1), false, true},
        {"within the far distance", limits(0.1, -1, 5, -1), at(4, 1), false, false},
        // Both positions lie at the slice: no height between them, no cusp.
        {"a cusp limit above 0 at one height", limits(0.1, 0.1, -1, -1), at(4, 1), false, false},
        {"every limit off", limits(0.1, -1, -1, -1), at(40, 0), false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.test.NeedsProfileSplit(p, c.q, c.range, 0.9, 1), c.split);
        EXPECT_EQ(c.test.NeedsProfileSplit(c.q, p, c.range, 0.9, 1), c.split);
    }
}

// A ball rolling round a sharp level edge: its centre keeps the radius from
// the edge, the contact normal pointing from the edge to the centre. Any
// chord between two such positions that the check lets pass keeps the
// cutter within the tolerance of the edge; the long ones are caught, and
// the short ones are not split for nothing.
TEST(SampleSpacingTest, ChordsRoundAnEdgeKeepTheTolerance)
{
    const CCutter ball = Ball5();
    constexpr double kRadius = 5;
    constexpr double kTolerance = 0.01;
    SampleSpacingTest test(-1, -1, -1, -1, ball, -1, -1);
    test.chordTolerance = kTolerance;
    std::vector<SSpacingSample> around;
    for (int i = 0; i <= 40; ++i) {
        const SCutterContact contact = Corner(i / 40.0);
        const Cxyz<float> n = DecodeContactNormal(contact, ball);
        around.push_back({{kRadius * n.x, kRadius * n.y, kRadius * (n.z - 1.0)}, contact});
    }
    int caught = 0, passed = 0;
    for (std::size_t i = 0; i < around.size(); ++i)
        for (std::size_t j = 0; j < around.size(); ++j) {
            if (i == j)
                continue;
            const SSpacingSample& a = around[i];
            const SSpacingSample& b = around[j];
            double deepest = 0;
            for (int k = 0; k <= 200; ++k) {
                const Cxyz<double> tip = a.position + (b.position - a.position) * (k / 200.0);
                const double centre = std::hypot(tip.x, tip.y, tip.z + kRadius);
                deepest = std::max(deepest, kRadius - centre);
            }
            if (test.ChordMayGouge(a, b)) {
                ++caught;
                continue;
            }
            ++passed;
            EXPECT_LE(deepest, kTolerance) << "from " << i << " to " << j;
        }
    EXPECT_GT(caught, 0);
    EXPECT_GT(passed, static_cast<int>(2 * around.size()));
}

// The same ball over the top edge of a wall and down to the floor at its
// foot, 20 below: the path turns down where the ball falls clear of the
// edge, so a chord from a position on the edge to one on the floor, either
// way, cuts into the edge as far as it leaves the edge short of the wall's
// face. The tangents at its ends make the path look convex and under the
// chord; any chord the check lets pass keeps the tolerance all the same.
TEST(SampleSpacingTest, ChordsOffAWallTopKeepTheTolerance)
{
    const CCutter ball = Ball5();
    constexpr double kRadius = 5;
    constexpr double kTolerance = 0.01;
    constexpr double kFloor = -20;
    SampleSpacingTest test(-1, -1, -1, -1, ball, -1, -1);
    test.chordTolerance = kTolerance;
    // The part lies at x < 0 below z = 0; the contact direction points back
    // at the edge, so the normals point away from the part.
    std::vector<SSpacingSample> onEdge;
    for (int i = 0; i <= 40; ++i) {
        const SCutterContact contact = Corner(i / 40.0, 2);
        const Cxyz<float> n = DecodeContactNormal(contact, ball);
        onEdge.push_back({{kRadius * n.x, kRadius * n.y, kRadius * (n.z - 1.0)}, contact});
    }
    std::vector<SSpacingSample> onFloor;
    for (const double past : {0.0, 0.002, 0.005, 0.02, 0.1, 1.0})
        onFloor.push_back({{kRadius + past, 0, kFloor}, Corner(0)});
    const auto depth = [&](const Cxyz<double>& tip) {
        const Cxyz<double> centre = tip + Cxyz<double>{0, 0, kRadius};
        const double edge = kRadius - Length(centre);
        return centre.z < 0 ? std::max(edge, kRadius - centre.x) : edge;
    };
    int caught = 0, passed = 0;
    for (const SSpacingSample& top : onEdge)
        for (const SSpacingSample& floor : onFloor)
            for (const bool down : {true, false}) {
                const SSpacingSample& a = down ? top : floor;
                const SSpacingSample& b = down ? floor : top;
                double deepest = 0;
                for (int k = 0; k <= 20000; ++k)
                    deepest = std::max(
                        deepest, depth(a.position + (b.position - a.position) * (k / 20000.0)));
                if (test.ChordMayGouge(a, b, true)) {
                    ++caught;
                    continue;
                }
                ++passed;
                EXPECT_LE(deepest, kTolerance) << "from " << a.position.x << ", " << a.position.z
                                               << " to " << b.position.x << ", " << b.position.z;
            }
    EXPECT_GT(caught, 0);
    EXPECT_GT(passed, 0);
}

TEST(ChordSagitta, DepthOfAChordIntoABall)
{
    EXPECT_NEAR(ChordSagitta(6, 5), 1, 1e-12);
    EXPECT_NEAR(ChordSagitta(0, 5), 0, 1e-12);
    EXPECT_EQ(ChordSagitta(10, 5), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ChordSagitta(1, 0), std::numeric_limits<double>::infinity());
}
