/*
 * Tests which stretches of a segment lie within a given reach of another segment or of an arc, and
 * where a segment crosses a boundary segment or arc. Positions are parameters t from 0 at the
 * segment's start to 1 at its end. Hand-worked cases pin exact values, while seeded random cases
 * compare the computed intervals with a point-by-point check of NearSegment or NearArc through
 * PointAt. The random tests also count partly covered segments, since comparing nothing but empty
 * or full results would prove little.
 */
#include "Geometry/Segment2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Core/MathConstants.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/SpanRegion.h"
#include "Support/SpanSampling.h"

namespace {
// Turns the single optional interval into a list, empty for no interval, so the sampling check
// written for the arc case's lists serves the segment case too.
IntervalList AsList(const std::optional<SInterval>& interval)
{
    IntervalList list;
    if (interval)
        list.push_back(*interval);
    return list;
}
}  // namespace

TEST(Segment2D, IntervalNearSegmentClosedForm)
{
    const Segment2D q{0, 0, 10, 0};
    struct Case
    {
        const char* name;
        Segment2D measured;
        double x;
        bool flat;
        std::optional<SInterval> interval;
    };
    // The expected bounds are lengths over the measured segment's length. Square across the
    // middle: y runs from -4 to 4, so |y| <= 1 is reached after 3 of 8 units and left after 5,
    // giving 0.375 and 0.625. Into the far cap: at x = 10.5 the cap of radius 1 around (10, 0) has
    // a half chord of sqrt(1 - 0.25), divided by the length 6. In the last case the segment only
    // touches the cap at (-1, 0), and a single point counts as no interval.
    const Case cases[] = {
        {"parallel within reach", {1, 0.5, 9, 0.5}, 1, false, SInterval{0, 1}},
        {"square across the middle", {5, -4, 5, 4}, 1, false, SInterval{0.375, 0.625}},
        {"before the start, round", {-3, 0, -0.5, 0}, 1, false, SInterval{0.8, 1}},
        {"before the start, flat", {-3, 0, -0.5, 0}, 1, true, std::nullopt},
        {"through the start, flat", {-3, 0, 1, 0}, 1, true, SInterval{0.75, 1}},
        {"beyond the far cap", {11.5, -3, 11.5, 3}, 1, false, std::nullopt},
        {"into the far cap",
         {10.5, -3, 10.5, 3},
         1,
         false,
         SInterval{0.5 - std::sqrt(0.75) / 6, 0.5 + std::sqrt(0.75) / 6}},
        {"parallel out of reach", {0, 2, 10, 2}, 1, false, std::nullopt},
        {"ends at the region", {-5, 0, -1, 0}, 1, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SInterval> r = c.measured.IntervalNearSegment(q, c.x, c.flat);
        // Stops the test on a mismatch, so that inside the branch below both optionals are known
        // to hold a value.
        ASSERT_EQ(r.has_value(), c.interval.has_value());
        if (r) {
            EXPECT_NEAR(r->low, c.interval->low, 1e-12);
            EXPECT_NEAR(r->high, c.interval->high, 1e-12);
        }
    }
}

TEST(Segment2D, IntervalNearSegmentAgreesWithSampling)
{
    std::mt19937 random(606);
    std::uniform_real_distribution<double> coordinate(-3, 3);
    std::uniform_real_distribution<double> reach(0.2, 2);
    int partial = 0;
    for (int i = 0; i < 400; ++i) {
        const Segment2D measured{coordinate(random), coordinate(random), coordinate(random),
                                 coordinate(random)};
        Segment2D q{coordinate(random), coordinate(random), coordinate(random), coordinate(random)};
        // Keeps q's start but gives it the measured segment's direction and length, a case random
        // coordinates would practically never produce.
        if (i % 25 == 0)  // parallel
            q = {q.x0, q.y0, q.x0 + measured.x1 - measured.x0, q.y0 + measured.y1 - measured.y0};
        if (i % 25 == 1)  // a point
            q = {q.x0, q.y0, q.x0, q.y0};
        const double x = reach(random);
        // Odd cases use flat ends, except where q was made a point above: a point has no direction
        // to cut its ends square to.
        const bool flat = i % 2 == 1 && i % 25 != 1;
        SCOPED_TRACE(testing::Message() << "case " << i << (flat ? " flat" : " round"));
        const IntervalList out = AsList(measured.IntervalNearSegment(q, x, flat));
        // Counts a lone interval that leaves out some of the segment at either end.
        partial += out.size() == 1 && (out[0].low > 0 || out[0].high < 1);
        ExpectIntervalsMatchSamples(
            out, [&](double t) { return NearSegment(q, x, flat, measured.PointAt(t)); });
    }
    EXPECT_GT(partial, 80) << partial;
}

TEST(Segment2D, IntervalsNearArcThroughTheHole)
{
    // A quarter arc of radius 4 and reach 1: a segment across the inner hole
    // is covered twice.
    const ArcSpan2D arc = ArcAt({0, 0}, 4, 0, HalfPi, false);
    // Both ends lie about 3.5 from the centre, inside the band from 3 to 5, while the middle (1.8,
    // 1.8) is only about 2.55 away and so in the hole.
    const Segment2D measured{3.5, 0.1, 0.1, 3.5};  // band, hole, band
    IntervalList out;
    measured.IntervalsNearArc(out, arc, 1, false);
    ASSERT_EQ(out.size(), 2u);
    // The intervals come in ascending order and must stay apart; touching ones would mean the hole
    // was missed.
    EXPECT_LT(out[0].high, out[1].low);
    ExpectIntervalsMatchSamples(
        out, [&](double t) { return NearArc(arc, 1, false, measured.PointAt(t)); });
}

TEST(Segment2D, IntervalsNearArcWhollyInsideOrOutside)
{
    const ArcSpan2D arc = ArcAt({0, 0}, 4, 0, HalfPi, false);
    // Along the band: the line leaves the region beyond the segment's ends.
    const double c = std::cos(Pi / 4) * 4;
    // This runs along the tangent at the arc's middle. Its ends are sqrt(16.02), about 4.002, from
    // the centre, so all of it is in the band and the result must be cut to exactly 0 and 1.
    const Segment2D inside{c - 0.1, c + 0.1, c + 0.1, c - 0.1};
    IntervalList out;
    inside.IntervalsNearArc(out, arc, 1, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].low, 0);
    EXPECT_EQ(out[0].high, 1);

    IntervalList none;
    Segment2D{10, 10, 11, 12}.IntervalsNearArc(none, arc, 1, false);
    EXPECT_TRUE(none.empty());
    // A point within reach has no line to cross anything: it is covered.
    IntervalList point;
    Segment2D{c, c, c, c}.IntervalsNearArc(point, arc, 1, false);
    ASSERT_EQ(point.size(), 1u);
}

TEST(Segment2D, CrossingsWithSegmentTagsDirection)
{
    // The crossings are appended to one list, each with its position and the tag passed in. The
    // tag's lowest bit is set when the boundary runs from the measured segment's left to its
    // right, so 0x500 becomes 0x501; in the other direction 0x2800 comes back unchanged. A
    // boundary that misses returns false and adds nothing.
    const Segment2D measured{0, 0, 10, 0};
    SegmentCrossingList crossings;
    EXPECT_TRUE(measured.CrossingsWithSegment(crossings, {3, 1, 3, -1}, 0x500));
    EXPECT_TRUE(measured.CrossingsWithSegment(crossings, {7, -1, 7, 1}, 0x2800));
    EXPECT_FALSE(measured.CrossingsWithSegment(crossings, {1, 1, 2, 2}, 0x500));
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_NEAR(crossings[0].first, 0.3, 1e-12);
    EXPECT_EQ(crossings[0].second, 0x501);  // from left to right: leaves
    EXPECT_NEAR(crossings[1].first, 0.7, 1e-12);
    EXPECT_EQ(crossings[1].second, 0x2800);
}

TEST(Segment2D, CrossingsWithArcThroughSharedEnd)
{
    // The measured segment starts on the boundary arc's end: that crossing is
    // put exactly at 0.
    const ArcSpan2D b = ArcAt({0, 0}, 1, 0, HalfPi, true);  // clockwise from (1, 0)
    // The start is copied from the arc's own fields, so both ends hold identical coordinates and
    // the position can be compared with 0 without a tolerance.
    const Segment2D measured{b.startX, b.startY, 3, 0.5};
    SegmentCrossingList crossings;
    EXPECT_TRUE(measured.CrossingsWithArc(crossings, b, 0x300));
    ASSERT_FALSE(crossings.empty());
    EXPECT_EQ(crossings[0].first, 0);
}

TEST(Segment2D, IntervalsNearArcAgreeWithSampling)
{
    std::mt19937 random(8080);
    std::uniform_real_distribution<double> coordinate(-3, 3);
    std::uniform_real_distribution<double> centre(-1, 1);
    std::uniform_real_distribution<double> angle(-Pi, Pi);
    std::uniform_real_distribution<double> targetSweep(0.2, HalfPi);
    std::uniform_real_distribution<double> size(0.5, 3);
    std::uniform_real_distribution<double> reach(0.2, 2.5);
    int cases = 0;
    int partial = 0;
    // Counts accepted cases only: a skipped draw leaves the counter alone, so the same case is
    // tried again with new random numbers. Four cases in a row cover both end shapes with both arc
    // directions.
    while (cases < 400) {
        const bool flat = cases % 2 == 1;
        const double s = targetSweep(random);
        const ArcSpan2D target =
            ArcAt({centre(random), centre(random)}, size(random), angle(random), s, cases % 4 < 2);
        const double x = reach(random);
        // Leaves out flat regions with a reach below the radius but not below radius * sin(sweep).
        // For radius 2 and a sweep of Pi / 6 that skips reaches from 1 up to 2.
        if (flat && x < target.radius && x >= target.radius * std::sin(s))
            continue;
        Segment2D measured{coordinate(random), coordinate(random), coordinate(random),
                           coordinate(random)};
        if (cases % 5 == 0 && x >= target.radius) {
            // Through a point near the cusp where the caps meet, where a line
            // may pass through the gap between them.
            const SRegionBoundary boundary = ArcRegionBoundary(target, x, false);
            // Relies on the order of the boundary's pieces: the end of the third one is taken as
            // the cusp. The boundary is built with round ends even when the case itself is flat.
            const Cxy<double> cusp = boundary.pieces[2].arc.End();
            const Cxy<double> through{cusp.x + 0.1 * centre(random), cusp.y + 0.1 * centre(random)};
            const double a = angle(random);
            // Six units long with the chosen point at its middle, so the neighbourhood of the cusp
            // falls around t = 0.5.
            measured = {through.x - 3 * std::cos(a), through.y - 3 * std::sin(a),
                        through.x + 3 * std::cos(a), through.y + 3 * std::sin(a)};
        }
        SCOPED_TRACE(testing::Message() << "case " << cases << (flat ? " flat" : " round"));
        IntervalList out;
        measured.IntervalsNearArc(out, target, x, flat);
        // Two intervals count as partial here as well; only an empty result and one full interval
        // from 0 to 1 do not.
        partial += !out.empty() && !(out.size() == 1 && out[0].low == 0 && out[0].high == 1);
        ExpectIntervalsMatchSamples(
            out, [&](double t) { return NearArc(target, x, flat, measured.PointAt(t)); });
        ++cases;
    }
    EXPECT_GT(partial, 80) << partial;
}

TEST(Segment2D, IntervalsNearArcBesideTheCusp)
{
    // Reach above the radius: the caps meet in a cusp on the inner side. A
    // segment passing just beyond the cusp crosses both caps with a gap
    // between them.
    const ArcSpan2D arc = ArcAt({0, 0}, 1, HalfPi, HalfPi, true);  // (0, 1) to (1, 0)
    // The caps, of radius 1.5 around (0, 1) and (1, 0), meet at about (-0.435, -0.435), where x +
    // y is -0.871. The segment's middle (-0.45, -0.45) is about 1.518 from both cap centres, just
    // out of reach.
    const Segment2D measured{-2.5, 1.6, 1.6, -2.5};                // on x + y = -0.9
    IntervalList out;
    measured.IntervalsNearArc(out, arc, 1.5, false);
    ExpectIntervalsMatchSamples(
        out, [&](double t) { return NearArc(arc, 1.5, false, measured.PointAt(t)); });
    // The gap spans only about t = 0.493 to 0.507, which coarse sampling could step over, so the
    // number of intervals is checked as well.
    EXPECT_EQ(out.size(), 2u);
}
