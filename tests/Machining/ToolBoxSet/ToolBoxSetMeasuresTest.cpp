/*
 * Feeds hand-made segments and arcs to measures through their Line and Helix calls, then checks
 * the public fields in which they gather distance, parity, nearest element, intervals or
 * crossings. The tag passed with each span carries an identifier, whose remainder by the number of
 * grids selects the grid, and whether the span continues the previous one. Results build up across
 * calls, so a test feeds all its loops to one measure before reading it, or checks in between how
 * a result grows. Expected values come from simple shapes or, for arc distances, from dense
 * sampling. Radial hits take a further path: measure, sort the crossings, then reduce them with
 * the intervals to spans.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"

namespace {
using P = Cxyz<double>;

// Feeds a closed polygon to a measure as a walk over element i of n would:
// the segment ending at vertex v has identifier i + n v.
template <class M>
void FeedLoop(M& measure, const std::vector<P>& loop, std::int64_t n = 1, std::int64_t i = 0)
{
    // Counting from 1 lets v name the vertex at which a segment ends. The last pass has v equal to
    // the loop size, and the modulus brings its end back to vertex 0, so callers must not repeat
    // the first point.
    for (std::size_t v = 1; v <= loop.size(); ++v) {
        SSegmentTag tag;
        // With n = 2 and i = 1, the segment for v = 4 gets 1 + 2 * 4 = 9, and 9 mod 2 gives the
        // element back. This needs 0 <= i < n.
        tag.id = i + n * static_cast<std::int64_t>(v);
        tag.joinsPrevious = v > 1;
        measure.Line(loop[v - 1], loop[v % loop.size()], tag);
    }
}

// With x0 < x1 and y0 < y1 the loop runs anticlockwise. FeedLoop then ends the bottom side at v =
// 1, the right at 2, the top at 3 and the left at 4; the expected colours below depend on this
// order.
std::vector<P> Square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

// An odd number of crossings above the point means inside and gives a positive distance; an even
// number gives a negative one.
template <class M> double Signed(const M& m)
{
    return m.crossingsAbove % 2 == 1 ? m.dist : -m.dist;
}

TEST(MeasureInterior2D, SignedDistanceToSquares)
{
    struct SCase
    {
        const char* name;
        double x, y;
        bool nested;
        double expected;
    };
    // Inside both nested squares, the point (5, 5) has the tops at 8 and 10 above it: two
    // crossings, so the sign is negative, and the nearest side is 3 away. On a side or vertex the
    // parity does not matter, since 0 and -0 compare equal. Below the vertex (10, 0) the ray runs
    // along the right side, and the count must still come out even.
    const SCase cases[] = {
        {"inside near the left side", 2, 5, false, 2},
        {"inside near the top", 5, 9, false, 1},
        {"outside", 13, 5, false, -3},
        {"outside below", 5, -2, false, -2},
        {"on a side", 10, 5, false, 0},
        {"on a vertex", 0, 0, false, 0},
        {"below a vertex, ray through it", 10, -1, false, -1},
        {"inside both of nested squares", 5, 5, true, -3},
        {"between nested squares", 1, 5, true, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeasureInterior2D m(c.x, c.y, 100, 1010);
        FeedLoop(m, Square(0, 0, 10, 10));
        if (c.nested)
            FeedLoop(m, Square(2, 2, 8, 8));
        EXPECT_DOUBLE_EQ(Signed(m), c.expected);
    }
}

TEST(MeasureInterior2D, CircleOfTwoArcsByEitherSense)
{
    // Two half circles of the same sense close the circle whichever sense is used; only which half
    // comes first changes. The parity must therefore not depend on the direction of travel.
    for (const bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise);
        for (const auto& [x, y, inside] : {std::tuple{0.0, 0.0, true},
                                           {4.0, 1.0, true},
                                           {0.5, -4.5, true},
                                           {6.0, 0.0, false},
                                           {0.0, 5.5, false},
                                           {-5.5, -0.5, false}}) {
            MeasureInterior2D m(x, y, 100, 1010);
            const P c{0, 0, 0}, a{-5, 0, 0}, b{5, 0, 0};
            m.Helix(clockwise, a, c, b, SSegmentTag{});
            m.Helix(clockwise, b, c, a, SSegmentTag{});
            EXPECT_EQ(m.crossingsAbove % 2 == 1, inside) << x << ", " << y;
            EXPECT_NEAR(m.dist, std::abs(std::hypot(x, y) - 5), 1e-6);
        }
    }
}

TEST(MeasureGridNInterior2D, OnlyTheSelectedGridCounts)
{
    // Three loops as elements 0, 1, 2 of 3: only the middle one is read.
    MeasureGridNInterior2D m(5, 5, 100, 1010, 3, 1);
    // Were all three loops read, the point (5, 5) would have 3 crossings above it and a distance
    // of 1, to the smallest square. The middle loop alone gives 1 and 5.
    FeedLoop(m, Square(-10, -10, 20, 20), 3, 0);
    FeedLoop(m, Square(0, 0, 10, 10), 3, 1);
    FeedLoop(m, Square(4, 4, 6, 6), 3, 2);
    EXPECT_EQ(m.crossingsAbove, 1);
    EXPECT_DOUBLE_EQ(m.dist, 5);
    // A selection of -1 matches no grid here, so the starting distance of 100 comes back
    // unchanged. In MeasurePointDistance2DColor the same value takes every grid.
    MeasureGridNInterior2D none(5, 5, 100, 1010, 3, -1);
    FeedLoop(none, Square(0, 0, 10, 10), 3, 1);
    EXPECT_EQ(none.crossingsAbove, 0);
    EXPECT_DOUBLE_EQ(none.dist, 100);
}

TEST(MeasureInterior2DColor, KeepsTheLowestCrossingAbove)
{
    MeasureInterior2DColor m(5, -5, 100, 1010);
    FeedLoop(m, Square(0, 0, 10, 10), 2, 0);
    FeedLoop(m, Square(2, 2, 8, 8), 2, 1);
    EXPECT_EQ(m.crossingsAbove, 4);
    // This is the y coordinate of the crossing, not its height above the point, which would be 5.
    // The other crossings, at 2, 8 and 10, must not replace it.
    EXPECT_DOUBLE_EQ(m.lowestAbove, 0);
    EXPECT_EQ(m.col, 0 + 2 * 1);  // the bottom side ends at vertex 1
}

TEST(MeasurePointDistance2DColor, NearestSegmentAndItsColour)
{
    MeasurePointDistance2DColor all(3, 4, 100, 2, -1);
    FeedLoop(all, Square(0, 0, 10, 10), 2, 0);
    FeedLoop(all, Square(2, 2, 8, 8), 2, 1);
    EXPECT_DOUBLE_EQ(all.dist, 1);  // the inner square's left side
    EXPECT_EQ(all.col, 1 + 2 * 4);

    MeasurePointDistance2DColor outer(3, 4, 100, 2, 0);
    FeedLoop(outer, Square(0, 0, 10, 10), 2, 0);
    FeedLoop(outer, Square(2, 2, 8, 8), 2, 1);
    EXPECT_DOUBLE_EQ(outer.dist, 3);
    EXPECT_EQ(outer.col, 0 + 2 * 4);

    // The nearest corner, (10, 10), is about 56.6 away, beyond the limit of 5. The distance then
    // stays at the limit and the colour at -1, which tells a caller that nothing was found.
    MeasurePointDistance2DColor far(50, 50, 5, 1, -1);
    FeedLoop(far, Square(0, 0, 10, 10));
    EXPECT_DOUBLE_EQ(far.dist, 5);
    EXPECT_EQ(far.col, -1);
}

TEST(MeasurePointDistance2DColor, PointsAreTakenInSinglePrecision)
{
    // 0.1 is not a float: the distance is that of the stored float.
    MeasurePointDistance2DColor m(0, 0, 100, 1, -1);
    m.Line({0.1, -1, 0}, {0.1, 1, 0}, SSegmentTag{});
    EXPECT_EQ(m.dist, static_cast<double>(0.1f));
}

TEST(MeasurePointDistance2DExGridN, SkipsOneGrid)
{
    // The last argument names the grid to leave out. The skipped inner square would have given 1;
    // the outer one gives 3.
    MeasurePointDistance2DExGridN m(3, 4, 10, 2, 1);
    FeedLoop(m, Square(0, 0, 10, 10), 2, 0);
    FeedLoop(m, Square(2, 2, 8, 8), 2, 1);
    EXPECT_DOUBLE_EQ(m.dist, 3);
}

TEST(MeasurePointDistance3D, ScalesZ)
{
    // The height difference of 2 is multiplied by 0.5 before it counts, giving 1. The second
    // measure is 7 away with a limit of 5, so it keeps the limit.
    MeasurePointDistance3D m({0, 0, 2}, 10, 0.5);
    m.Line({-1, 0, 0}, {1, 0, 0}, SSegmentTag{});
    EXPECT_DOUBLE_EQ(m.dist, 1);
    MeasurePointDistance3D near({0, 0, 7}, 5, 1);
    near.Line({-1, 0, 0}, {1, 0, 0}, SSegmentTag{});
    EXPECT_DOUBLE_EQ(near.dist, 5);
}

TEST(MeasureLineDistance, NearestApproachAndLam)
{
    // A negative starting distance sets no limit: the result is 2, not -1. The distance ignores z,
    // while the reported end point keeps its z of 2. The nearest point of the subject is x = 3 on
    // a length of 4, hence lam = 0.75. The output points are written through pointers, so they
    // must outlive the calls.
    MeasureLineDistance2D m({0, 1, 0}, {4, 1, 0}, -1);
    P s, e;
    m.outStart = &s;
    m.outEnd = &e;
    m.Line({3, 5, 0}, {3, 3, 2}, SSegmentTag{});
    EXPECT_DOUBLE_EQ(m.dist, 2);
    EXPECT_DOUBLE_EQ(m.lam, 0.75);
    EXPECT_EQ(e, (P{3, 3, 2}));

    MeasureLineDistance3DColor c({0, 0, 0}, {2, 0, 0}, 10, 3, 2);
    SSegmentTag tag;
    tag.id = 5;  // 5 mod 3 = 2
    c.Line({1, 0, 4}, {1, 1, 4}, tag);
    // 4 mod 3 = 1 is not the selected grid, so this segment is ignored although it is only 1 away.
    tag.id = 4;
    c.Line({1, 0, 1}, {1, 1, 1}, tag);
    EXPECT_DOUBLE_EQ(c.dist, 4);
    EXPECT_EQ(c.col, 5);
}

// The least distance between points sampled densely on two spans, given as
// their points at a parameter in [0, 1].
template <class A, class B> double SampledDistance(A&& first, B&& second)
{
    // Sampling can only overstate the least distance, by a fraction of the step. A segment of
    // length 14 is sampled about every 0.0094, so comparisons need a tolerance such as 5e-3. Each
    // call compares about 2.25 million pairs, so raising this count is costly.
    constexpr int kSamples = 1500;
    std::vector<Cxy<double>> points;
    for (int j = 0; j <= kSamples; ++j)
        points.push_back(second(j / double(kSamples)));
    double best = INFINITY;
    for (int i = 0; i <= kSamples; ++i) {
        const Cxy<double> p = first(i / double(kSamples));
        for (const Cxy<double>& q : points)
            best = std::min(best, Length(p - q));
    }
    return best;
}

TEST(MeasureArcDistance2DColor, MatchesDenseSamplingOnSegmentsAndArcs)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(-5, 5);
    for (int trial = 0; trial < 30; ++trial) {
        const float cx = static_cast<float>(u(random)), cy = static_cast<float>(u(random));
        // The sweep lies between 0.3 and about 1.97 radians, so the arc is never degenerate and
        // stays below a half turn. Its angle grows from start to end, which matches the
        // anticlockwise flag passed to Helix.
        const double a0 = u(random), a1 = a0 + 0.3 + std::abs(u(random)) / 3;
        const float radius = static_cast<float>(2 + std::abs(u(random)) / 2);
        // Rounding to float here means that storing these points in single precision changes
        // nothing, so the measured arc and the sampled one share the same points.
        auto at = [&](double a) {
            return P{static_cast<float>(cx + radius * std::cos(a)),
                     static_cast<float>(cy + radius * std::sin(a)), 0};
        };
        const P s = at(a0), e = at(a1), c{cx, cy, 0};
        const ArcSpan2D other = FlatArcOf(false, s, c, e);
        const ArcSpan2D subject{0, 0, 3, 3, 0, 0, 3, true};  // a clockwise quarter
        const P q0{u(random), u(random), 0}, q1{u(random), u(random), 0};
        const Segment2D line{static_cast<float>(q0.x), static_cast<float>(q0.y),
                             static_cast<float>(q1.x), static_cast<float>(q1.y)};

        auto onSubject = [&](double t) { return subject.PointAtParameter(t); };
        auto onOther = [&](double t) { return other.PointAtParameter(t); };
        auto onLine = [&](double t) { return line.PointAt(t); };
        MeasureArcDistance2DColor withLine(subject, -1, 1, -1);
        withLine.Line(q0, q1, SSegmentTag{});
        EXPECT_NEAR(withLine.dist, SampledDistance(onSubject, onLine), 5e-3) << trial;
        MeasureArcDistance2DColor withArc(subject, -1, 1, -1);
        withArc.Helix(false, s, c, e, SSegmentTag{});
        EXPECT_NEAR(withArc.dist, SampledDistance(onSubject, onOther), 5e-3) << trial;

        // The roles are swapped here: the segment is the subject and the arc is fed to it.
        MeasureLineDistance2DColor lineToArc(q0, q1, -1, 1, -1);
        lineToArc.Helix(false, s, c, e, SSegmentTag{});
        EXPECT_NEAR(lineToArc.dist, SampledDistance(onLine, onOther), 5e-3) << trial;
    }
}

TEST(CMaxDistanceVisitor, StartOnlyWhereTheSegmentDoesNotJoin)
{
    MeasureMaxDistance2D record;
    CMaxDistanceVisitor m{record};
    SSegmentTag joined;
    joined.joinsPrevious = true;
    // The joined call has to come first, because the record only grows. It takes the end at
    // distance 1 and leaves out the start at distance 9, which the next call, not joined, adds as
    // 81.
    m.Line({-9, 0, 0}, {1, 0, 0}, joined);
    EXPECT_DOUBLE_EQ(record.maxDistanceSquared, 1);
    m.Line({-9, 0, 0}, {1, 0, 0}, SSegmentTag{});
    EXPECT_DOUBLE_EQ(record.maxDistanceSquared, 81);
    // A half circle about (10, 0) of radius 2 reaches 12 at its far point.
    m.Helix(true, {10, 2, 0}, {10, 0, 0}, {10, -2, 0}, joined);
    EXPECT_DOUBLE_EQ(record.maxDistanceSquared, 144);
}

TEST(ReduceRadialHits, SquareFromItsMiddleInThreeModes)
{
    // The segment (5, 5)-(15, 5) over the square, extended as over a set
    // whose box is the square: k = 1 + 1.01f.
    const double k = 1 + static_cast<double>(1.01f);
    struct SCase
    {
        double x0, x1;
        int mode;
        std::vector<SInterval> expected;
    };
    // The side lies at (10 - 5) / 10 = 0.5 of the original segment. Mode 1 adds the width of 1,
    // giving 0.6, and mode 2 takes it off, giving 0.4. Segments starting at x = 20 lead away from
    // the square and yield no span.
    const SCase cases[] = {
        {5, 15, 0, {{0, 0.5}}}, {5, 15, 1, {{0, 0.6}}}, {5, 15, 2, {{0, 0.4}}},
        {20, 30, 0, {}},        {20, 30, 1, {}},        {20, 30, 2, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << " mode " << c.mode);
        IntervalList intervals;
        RadialCrossingList crossings;
        // Fractions are measured along the extended segment and scaled back by k in the reduction:
        // the side is at 5 / 20.1, about 0.249, and times 2.01 that is 0.5.
        const Cxy<double> start{c.x0, 5}, end{c.x0 + k * (c.x1 - c.x0), 5};
        MeasureRadSegs2D m(start, end, 1, nullptr, &intervals, &crossings);
        FeedLoop(m, Square(0, 0, 10, 10));
        SortRadialCrossings(crossings);
        IntervalList spans;
        ReduceRadialHits(spans, k, c.mode, intervals, crossings);
        // Must stop the test on a mismatch, since the loop below indexes the expected spans by the
        // size of the result.
        ASSERT_EQ(spans.size(), c.expected.size());
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_NEAR(spans[i].low, c.expected[i].low, 1e-6);
            EXPECT_NEAR(spans[i].high, c.expected[i].high, 1e-6);
        }
    }
}

TEST(MeasureRadSegs2D, ArcCrossingsKeepTheParity)
{
    // A circle of two half arcs about the origin, radius 5, crossed from
    // inside and from outside, one arc end lying on the radial line.
    for (const double y : {0.0, 1.0, 4.999}) {
        // At y = 0 the line passes through both joins of the arcs, and each join must count once,
        // not once per arc. At y = 4.999 it cuts the circle near its top, at about x = -0.1 and
        // 0.1.
        for (const double x0 : {0.0, -8.0}) {
            IntervalList intervals;
            RadialCrossingList crossings;
            MeasureRadSegs2D m({x0, y}, {20, y}, 0, nullptr, &intervals, &crossings);
            m.Helix(true, {-5, 0, 0}, {0, 0, 0}, {5, 0, 0}, SSegmentTag{});
            m.Helix(true, {5, 0, 0}, {0, 0, 0}, {-5, 0, 0}, SSegmentTag{});
            // Crossings behind the start have a negative fraction and are left out, so a start
            // inside the circle expects one crossing and a start outside expects two.
            std::size_t ahead = 0;
            for (const auto& c : crossings)
                ahead += c.first >= 0;
            EXPECT_EQ(ahead, x0 == 0 ? 1u : 2u) << x0 << ", " << y;
        }
    }
}

TEST(MeasureRadSegs2Darr, TakesSegmentsAtTheirLevelOnly)
{
    // Each level pairs a height with a width, and results go to the array slot of the same index.
    // The segment at z = 5 and x = 2 gives (2 - 1) / 10 to (2 + 1) / 10 in slot 0; the one at z =
    // 2 and x = 5 gives 0.45 as its low end in slot 1.
    const SRadialLevel levels[] = {{5, 1}, {2, 0.5}};
    IntervalList intervals[2];
    RadialCrossingList crossings[2];
    MeasureRadSegs2Darr m({0, 0}, {10, 0}, levels, 2, intervals, crossings);
    m.Line({5, -3, 2}, {5, 3, 2}, SSegmentTag{});
    m.Line({2, -3, 5}, {2, 3, 5}, SSegmentTag{});
    m.Line({8, -3, 3}, {8, 3, 3}, SSegmentTag{});  // no level at 3
    ASSERT_EQ(intervals[0].size(), 1u);
    EXPECT_NEAR(intervals[0][0].low, 0.1, 1e-9);
    EXPECT_NEAR(intervals[0][0].high, 0.3, 1e-9);
    ASSERT_EQ(intervals[1].size(), 1u);
    EXPECT_NEAR(intervals[1][0].low, 0.45, 1e-9);
    ASSERT_EQ(crossings[0].size(), 1u);
    ASSERT_EQ(crossings[1].size(), 1u);
}

TEST(MeasureRadSegsArc2D, IntervalsAndCrossingsInSweepFractions)
{
    // The upper half circle of radius 5, clockwise from (-5, 0) to (5, 0),
    // crossed at its top by a vertical segment and met by an arc there too.
    const ArcSpan2D subject{0, 0, 5, -5, 0, 5, 0, true};
    for (const bool byArc : {false, true}) {
        SCOPED_TRACE(byArc);
        IntervalList intervals;
        RadialCrossingList crossings;
        MeasureRadSegsArc2D m(subject, byArc ? 1.5 : 1, &intervals, &crossings);
        if (byArc)
            m.Helix(false, {-3, 9, 0}, {0, 9, 0}, {3, 9, 0}, SSegmentTag{});  // lowest at (0, 6)
        else
            m.Line({0, 4, 0}, {0, 10, 0}, SSegmentTag{});
        ASSERT_EQ(intervals.size(), 1u);
        // Both shapes are symmetric about x = 0, so the interval is centred on the top of the
        // subject, at half of its sweep.
        EXPECT_NEAR(intervals[0].low + intervals[0].high, 1, 1e-9);
        if (byArc) {
            // The fed arc stays 1 above the subject's top: within the width of 1.5, so there is an
            // interval, but without touching, so there is no crossing.
            EXPECT_LT(intervals[0].low, 0.45);
            EXPECT_TRUE(crossings.empty());
        } else {
            // Within 1 of x = 0: |5 cos a| <= 1 about the top.
            EXPECT_NEAR(intervals[0].low, 0.5 - std::asin(0.2) / 3.141592653589793, 1e-9);
            ASSERT_EQ(crossings.size(), 1u);
            EXPECT_NEAR(crossings[0].first, 0.5, 1e-12);
        }
    }
}
}  // namespace
