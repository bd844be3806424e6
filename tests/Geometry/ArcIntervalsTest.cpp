/*
 * Checks which stretches of an arc lie within a given reach of a segment or of another arc,
 * reported as intervals of a parameter that runs from 0 to 1 along the arc. Hand-placed arcs pin
 * the edge cases first: wholly covered, untouched, covered only in the middle, cut by a flat
 * start, and touched at a single position. Seeded random arcs then go through the same calls, and
 * their intervals are compared with a point-by-point distance test at sampled parameters.
 */
#include "Geometry/ArcSpan2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Core/MathConstants.h"
#include "Geometry/Segment2D.h"
#include "Geometry/SpanRegion.h"
#include "Support/SpanSampling.h"

TEST(ArcSpan2D, ArcWithinReachOfSegmentIsWhollyCovered)
{
    // The arc runs from 45 to 135 degrees, so its y stays between 0.707 and 1: at most 0.5 from
    // the line y = 0.5, and at least 9 from y = 10.
    const ArcSpan2D arc = ArcAt({0, 0}, 1, Pi / 4, HalfPi, false);
    IntervalList out;
    arc.IntervalsNearSegment(out, {-5, 0.5, 5, 0.5}, 2, false);
    ASSERT_EQ(out.size(), 1u);
    // Exact equality is meant: an end of the arc that is covered gives 0 or 1 itself, with no
    // rounding.
    EXPECT_EQ(out[0].low, 0);
    EXPECT_EQ(out[0].high, 1);

    IntervalList none;
    arc.IntervalsNearSegment(none, {-5, 10, 5, 10}, 2, false);
    EXPECT_TRUE(none.empty());
    arc.IntervalsNearSegment(none, {1, 1, 1, 1}, 2, false);  // zero length
    EXPECT_TRUE(none.empty());
}

TEST(ArcSpan2D, MiddleNearShortSegmentGivesInnerInterval)
{
    // A quarter arc whose middle (0, 1) passes near a short segment above it.
    const ArcSpan2D arc = ArcAt({0, 0}, 1, Pi / 4, HalfPi, false);
    IntervalList out;
    // The middle is 0.3 from the segment, inside the reach of 0.4, while the ends at (+-0.707,
    // 0.707) are about 0.85 away, so both bounds must fall inside the arc.
    arc.IntervalsNearSegment(out, {-0.1, 1.3, 0.1, 1.3}, 0.4, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_GT(out[0].low, 0);
    EXPECT_LT(out[0].high, 1);
    EXPECT_LT(out[0].low, 0.5);
    EXPECT_GT(out[0].high, 0.5);
    ExpectIntervalsMatchSamples(out, [&](double u) {
        return NearSegment({-0.1, 1.3, 0.1, 1.3}, 0.4, false, arc.PointAtPositionParameter(u));
    });
}

TEST(ArcSpan2D, FlatStartExcludesArcBehindSegmentStart)
{
    // Both ends within reach of the start point, the arc wholly behind it.
    const Segment2D segment{0, 0, 5, 0};
    // This half circle bulges to the left, from x = -0.5 to -0.8, so no point is farther than 0.8
    // from the segment's start: the round cap of reach 1 holds it all and the flat one none of it.
    const ArcSpan2D arc = ArcAt({-0.5, 0}, 0.3, HalfPi, Pi, false);
    IntervalList round;
    arc.IntervalsNearSegment(round, segment, 1, false);
    ASSERT_EQ(round.size(), 1u);
    EXPECT_EQ(round[0].low, 0);
    EXPECT_EQ(round[0].high, 1);
    IntervalList flat;
    arc.IntervalsNearSegment(flat, segment, 1, true);
    EXPECT_TRUE(flat.empty());
}

TEST(ArcSpan2D, EnteringBeforeLeavingAtOnePosition)
{
    // The boundary touches the arc: it enters and leaves at one position.
    // Sorted entering first this is an empty interval; the other order would
    // cover the whole arc.
    const ArcSpan2D arc = ArcAt({0, 0}, 1, Pi / 4, HalfPi, false);
    ArcCrossingList crossings{{0.2, true}, {0.2, false}};
    IntervalList out;
    arc.IntervalsFromCrossings(out, crossings);
    ASSERT_EQ(out.size(), 1u);
    // A crossing's position is measured along the chord from its middle. Half the chord is
    // sqrt(0.5), so 0.2 becomes (0.2 + 0.7071) / 1.4142 = 0.6414.
    const double u = (0.2 + std::sqrt(0.5)) / (2 * std::sqrt(0.5));
    EXPECT_NEAR(out[0].low, u, 1e-12);
    EXPECT_EQ(out[0].high, out[0].low);

    // With no crossings nothing is added, and the interval already in the list stays.
    ArcCrossingList none;
    arc.IntervalsFromCrossings(out, none);
    EXPECT_EQ(out.size(), 1u);
}

TEST(ArcSpan2D, TargetArcSmallerThanReachHasNoInnerHole)
{
    const ArcSpan2D target = ArcAt({0, 0}, 0.5, 0, HalfPi, false);
    // The arc's middle is at (0.2, 0), where an inner boundary would leave a hole if the reach of
    // 1.0 less the radius of 0.5 were taken as a radius.
    const ArcSpan2D arc =
        ArcAt({0.2, -1.5}, 1.5, HalfPi - 0.6, 1.2, false);  // passes by the centre
    IntervalList out;
    arc.IntervalsNearArc(out, target, 1.0, true);  // the flag is ignored from this reach on
    ASSERT_FALSE(out.empty());
    ExpectIntervalsMatchSamples(out, [&](double u) {
        return NearArc(target, 1.0, false, arc.PointAtPositionParameter(u));
    });
}

TEST(ArcSpan2D, IntervalsNearSegmentAgreeWithSampling)
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> coordinate(-2.5, 2.5);
    std::uniform_real_distribution<double> angle(-Pi, Pi);
    std::uniform_real_distribution<double> sweep(0.1, Pi - 0.05);
    std::uniform_real_distribution<double> size(0.3, 3);
    int partial = 0;
    for (int i = 0; i < 300; ++i) {
        const bool flat = i % 2 == 1;
        const ArcSpan2D arc = ArcAt({coordinate(random), coordinate(random)}, size(random),
                                    angle(random), sweep(random), i % 3 == 0);
        const Segment2D segment{coordinate(random), coordinate(random), coordinate(random),
                                coordinate(random)};
        const double x = size(random);
        SCOPED_TRACE(testing::Message() << "case " << i << (flat ? " flat" : " round"));
        IntervalList out;
        arc.IntervalsNearSegment(out, segment, x, flat);
        // Counts results that are neither empty nor the whole arc; this relies on full cover
        // giving exactly 0 and 1.
        partial += !out.empty() && !(out.size() == 1 && out[0].low == 0 && out[0].high == 1);
        ExpectIntervalsMatchSamples(out, [&](double u) {
            return NearSegment(segment, x, flat, arc.PointAtPositionParameter(u));
        });
    }
    EXPECT_GT(partial, 60) << partial;
}

TEST(ArcSpan2D, IntervalsNearArcAgreeWithSampling)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<double> coordinate(-1.5, 1.5);
    std::uniform_real_distribution<double> angle(-Pi, Pi);
    std::uniform_real_distribution<double> sweep(0.1, Pi - 0.05);
    std::uniform_real_distribution<double> targetSweep(0.2, HalfPi);
    std::uniform_real_distribution<double> size(0.5, 3);
    std::uniform_real_distribution<double> reach(0.2, 2.5);
    int cases = 0;
    int partial = 0;
    // Counts accepted cases only: a rejected draw leaves the counter alone and is drawn again with
    // the same flags.
    while (cases < 300) {
        const bool flat = cases % 2 == 1;
        ArcSpan2D arc = ArcAt({coordinate(random), coordinate(random)}, size(random), angle(random),
                              sweep(random), cases % 3 == 0);
        // Testing the remainder by 4 against 2, not for odd or even, lets flat and round starts
        // each meet both values of the target's last flag.
        const double s = targetSweep(random);
        const ArcSpan2D target = ArcAt({coordinate(random), coordinate(random)}, size(random),
                                       angle(random), s, cases % 4 < 2);
        const double x = reach(random);
        // A flat cap is a clean cut only while the far cap stays clear of the
        // start's radius line.
        if (flat && x < target.radius && x >= target.radius * std::sin(s))
            continue;
        if (cases % 5 == 0 && x >= target.radius) {
            // Past the cusp where the caps meet, through the gap between them.
            const Cxy<double> cusp = ArcRegionBoundary(target, x, false).pieces[2].arc.End();
            // The centre is set r away from a point within 0.15 of the cusp in x and y, and the
            // sweep is centred on the direction back to it, so the arc's middle passes through
            // that point.
            const double r = size(random);
            const double a = angle(random);
            const double w = sweep(random);
            const Cxy<double> centre{cusp.x + 0.1 * coordinate(random) + r * std::cos(a),
                                     cusp.y + 0.1 * coordinate(random) + r * std::sin(a)};
            arc = ArcAt(centre, r, a + Pi - w / 2, w, false);
        }
        SCOPED_TRACE(testing::Message() << "case " << cases << (flat ? " flat" : " round"));
        IntervalList out;
        arc.IntervalsNearArc(out, target, x, flat);
        partial += !out.empty() && !(out.size() == 1 && out[0].low == 0 && out[0].high == 1);
        ExpectIntervalsMatchSamples(out, [&](double u) {
            return NearArc(target, x, flat, arc.PointAtPositionParameter(u));
        });
        ++cases;
    }
    // The sample must exercise arcs that are partly covered, not only the
    // all-or-nothing cases.
    EXPECT_GT(partial, 60) << partial;
}
