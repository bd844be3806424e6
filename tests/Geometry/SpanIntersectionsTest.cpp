/*
 * Exercises the crossing search between lines, arcs and circles, and the tests for a point or a
 * span coming within a distance of a span. IntersectSpans returns the number of crossings and
 * fills one result structure with points and with parameters on both spans; each test reuses that
 * structure, so its entries matter only up to the latest count. The flag after the two spans lets
 * them be extended beyond their ends.
 */
#include "Geometry/SpanIntersections.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Core/MathConstants.h"
#include "Support/OffsetSpans.h"

namespace {
constexpr double kTol = 1e-9;
}

TEST(IntersectSpans, LineCases)
{
    SSpanCrossings out;
    auto a = MakeLine(0, 0, 10, 0);
    auto parallel = MakeLine(0, 1, 10, 1);
    // Parallel lines get a code of their own, distinct from 0 for spans that could cross but do
    // not.
    EXPECT_EQ(IntersectSpans(*a, parallel.get(), false, nullptr, nullptr, out), -2);

    auto across = MakeLine(5, -5, 5, 5);
    ASSERT_EQ(IntersectSpans(*a, across.get(), false, nullptr, nullptr, out), 1);
    EXPECT_NEAR(out.x[0], 5, kTol);
    // Parameters on a line are distances from its start, not fractions: the middle of a line of
    // length 10 is 5.
    EXPECT_NEAR(out.tThis[0], 5, kTol);
    EXPECT_NEAR(out.tOther[0], 5, kTol);

    auto beyond = MakeLine(12, -5, 12, 5);
    EXPECT_EQ(IntersectSpans(*a, beyond.get(), false, nullptr, nullptr, out), 0);
    EXPECT_EQ(IntersectSpans(*a, beyond.get(), true, nullptr, nullptr, out), 1);
    EXPECT_NEAR(out.x[0], 12, kTol);
}

TEST(IntersectSpans, NeighboursMeetOnlyUnbounded)
{
    SSpanCrossings out;
    auto a = MakeLine(0, 0, 10, 0);
    auto b = MakeLine(10, 0, 10, 10);
    // With their shared corner linked, the two lines do not count as crossing there unless they
    // are treated as unbounded.
    LinkPoints(a->end.get(), b->start.get());
    EXPECT_EQ(IntersectSpans(*a, b.get(), false, nullptr, nullptr, out), 0);
    EXPECT_EQ(IntersectSpans(*a, b.get(), true, nullptr, nullptr, out), 1);
    EXPECT_NEAR(out.x[0], 10, kTol);
    EXPECT_NEAR(out.y[0], 0, kTol);
}

TEST(IntersectSpans, CirclesTouchAtTheMidpoint)
{
    SSpanCrossings out;
    auto a = MakeCircle(0, 0, 1);
    auto b = MakeCircle(2, 0, 1);
    // The centres are 2 apart, exactly the sum of the radii, so the two solutions fall together
    // and must be reported once.
    ASSERT_EQ(IntersectSpans(*a, b.get(), false, nullptr, nullptr, out), 1);
    EXPECT_NEAR(out.x[0], 1, kTol);
    EXPECT_NEAR(out.y[0], 0, kTol);
}

TEST(IntersectSpans, TwoCirclesCrossAtBothPoints)
{
    SSpanCrossings out;
    auto a = MakeCircle(0, 0, 2);
    auto b = MakeCircle(2, 1, 2);
    ASSERT_EQ(IntersectSpans(*a, b.get(), false, nullptr, nullptr, out), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(std::hypot(out.x[i], out.y[i]), 2, kTol);
        EXPECT_NEAR(std::hypot(out.x[i] - 2, out.y[i] - 1), 2, kTol);
        // Index i must mean the same point on both sides: x is recomputed from the first circle's
        // parameter and y from the second's.
        EXPECT_NEAR(a->XAt(out.tThis[i]), out.x[i], kTol);
        EXPECT_NEAR(b->YAt(out.tOther[i]), out.y[i], kTol);
    }
    // Guards against one crossing being returned twice; the true points differ by about 1.48 in x.
    EXPECT_GT(std::abs(out.x[0] - out.x[1]), 0.1);
}

TEST(IntersectSpans, LineThroughAnArc)
{
    SSpanCrossings out;
    auto line = MakeLine(-5, 0.5, 5, 0.5);
    // The upper half circle: the line at y = 0.5 meets it at x = ±0.866, while the one at y = -0.5
    // only passes through the missing lower half.
    auto arc = MakeArc(0, 0, 1, 0, Pi, true);
    ASSERT_EQ(IntersectSpans(*line, arc.get(), false, nullptr, nullptr, out), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(std::hypot(out.x[i], out.y[i]), 1, kTol);
        EXPECT_NEAR(line->XAt(out.tThis[i]), out.x[i], kTol);
        EXPECT_NEAR(arc->XAt(out.tOther[i]), out.x[i], kTol);
    }
    // The arc first: its out values swap sides.
    ASSERT_EQ(IntersectSpans(*arc, line.get(), false, nullptr, nullptr, out), 2);
    EXPECT_NEAR(arc->YAt(out.tThis[0]), 0.5, kTol);
    auto below = MakeLine(-5, -0.5, 5, -0.5);
    EXPECT_EQ(IntersectSpans(*below, arc.get(), false, nullptr, nullptr, out), 0);
}

TEST(IntersectSpans, InsideOutArcsNeverCross)
{
    SSpanCrossings out;
    auto arc = MakeArc(0, 0, 2, 0, HalfPi, true);
    auto other = MakeArc(1, 0, 2, 0, Pi, true);
    auto line = MakeLine(-5, 0.5, 5, 0.5);
    // Offsetting by more than the radius turns the radius negative. Such an arc gives no crossings
    // whether it comes first or second, even with the spans unbounded.
    arc->Offset(3, false);
    ASSERT_LT(arc->radius, 0);
    EXPECT_EQ(arc->IntersectWith(*other, true, nullptr, nullptr, out), 0);
    EXPECT_EQ(IntersectSpans(*arc, other.get(), true, nullptr, nullptr, out), 0);
    EXPECT_EQ(IntersectSpans(*line, arc.get(), true, nullptr, nullptr, out), 0);
}

TEST(COffsetLine, IsWithinNearTheSpanAndItsEnds)
{
    auto line = MakeLine(0, 0, 10, 0);
    EXPECT_TRUE(line->IsWithin(5, 0.99, 1, 0));
    // The point is exactly 1 from the line's end, so the limit itself does not count as within.
    EXPECT_FALSE(line->IsWithin(11, 0, 1, 0));
    EXPECT_TRUE(line->IsWithin(10.5, 0, 1, 0));
    EXPECT_FALSE(line->IsWithin(5, 1.5, 1, 0));
}

TEST(SpanComesWithin, ArcsAndLines)
{
    auto a = MakeArc(0, 0, 5, 0, 0.2, true);
    auto b = MakeArc(0, 0, 5.5, 3, 3.2, true);
    // The radii differ by 0.5, below the limit 1, and that alone decides, though the arcs lie on
    // nearly opposite sides of the centre. With radius 7 the difference is 2.
    EXPECT_TRUE(SpanComesWithin(a.get(), b.get(), 1, 0));  // concentric: ranges do not matter
    auto far = MakeArc(0, 0, 7, 3, 3.2, true);
    EXPECT_FALSE(SpanComesWithin(a.get(), far.get(), 1, 0));

    auto arc = MakeArc(0, 0, 1, 0, Pi, true);
    // Passes 0.5 above the arc's top; the line at 2.5 clears it by 1.5. Swapping the spans must
    // not change the answer.
    auto above = MakeLine(-3, 1.5, 3, 1.5);
    EXPECT_TRUE(SpanComesWithin(above.get(), arc.get(), 1, 0));
    EXPECT_TRUE(SpanComesWithin(arc.get(), above.get(), 1, 0));
    auto higher = MakeLine(-3, 2.5, 3, 2.5);
    EXPECT_FALSE(SpanComesWithin(higher.get(), arc.get(), 1, 0));
    EXPECT_FALSE(SpanComesWithin(nullptr, arc.get(), 1, 0));

    auto l1 = MakeLine(0, 0, 10, 0);
    auto l2 = MakeLine(10.5, 0, 20, 0);
    EXPECT_TRUE(SpanComesWithin(l1.get(), l2.get(), 1, 0));
    EXPECT_FALSE(SpanComesWithin(l1.get(), l2.get(), 0.4, 0));
}
