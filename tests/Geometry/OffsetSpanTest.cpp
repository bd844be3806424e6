/*
 * Checks single arcs and lines, and the point records they own, without a surrounding span list.
 * Parameters are the common thread: on an arc they are angles swept from its start, on a line they
 * are distances from its origin, and splitting, sorting and merging all rely on them. Points
 * belong to one span at a time through unique pointers, so the tests keep raw pointers to follow a
 * record as it changes owner.
 */
#include "Geometry/OffsetSpan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/MathConstants.h"
#include "Support/OffsetSpans.h"

namespace {
constexpr double kTol = 1e-9;
}

TEST(COffsetArc, ContainsParameterAcrossAFullTurn)
{
    const auto arc = MakeArc(0, 0, 1, 0, 1, true);
    EXPECT_NEAR(arc->end->parameter, 1, kTol);
    EXPECT_TRUE(arc->ContainsParameter(0.5, 0, 0));
    // Whole turns are taken off before the comparison, so 0.5 plus or minus a full turn still
    // falls within 0 to 1.
    EXPECT_TRUE(arc->ContainsParameter(TwoPi + 0.5, 0, 0));
    EXPECT_TRUE(arc->ContainsParameter(-TwoPi + 0.5, 0, 0));
    EXPECT_FALSE(arc->ContainsParameter(2, 0, 0));
}

TEST(COffsetArc, PrepareOfCoincidentEndsIsAFullTurn)
{
    // Equal angles could mean no sweep or a whole one; the whole turn is chosen, giving a length
    // of 2 pi times 3. The parameter grows from 0 even though this arc runs clockwise.
    const auto arc = MakeArc(1, 2, 3, 0.7, 0.7, false);
    EXPECT_NEAR(arc->start->parameter, 0, kTol);
    EXPECT_NEAR(arc->end->parameter, TwoPi, kTol);
    EXPECT_NEAR(arc->GetLength(), TwoPi * 3, 1e-9);
}

TEST(COffsetArc, OffsetThroughTheCentreTurnsItInsideOut)
{
    const auto arc = MakeArc(0, 0, 2, 0, HalfPi, true);
    arc->Offset(3, false);  // left of a counterclockwise arc: towards the centre
    // The signed radius is 2 - 3 = -1. Each end passes through the centre to the opposite side:
    // (2, 0) goes to (-1, 0) and (0, 2) to (0, -1).
    EXPECT_NEAR(arc->radius, -1, kTol);
    EXPECT_NEAR(arc->start->x, -1, kTol);
    EXPECT_NEAR(arc->start->y, 0, kTol);
    EXPECT_NEAR(arc->end->x, 0, kTol);
    EXPECT_NEAR(arc->end->y, -1, kTol);
    // Length is radius times sweep, so a negative radius makes it negative, here -pi / 2.
    EXPECT_LT(arc->GetLength(), 0);
    EXPECT_FALSE(arc->IsEndUsable(true));
    EXPECT_FALSE(arc->IsEndUsable(false));
    // Its points still come from its parameters.
    EXPECT_NEAR(arc->XAt(0), -1, kTol);
    EXPECT_NEAR(arc->ParameterAt(0, -1), HalfPi, 1e-9);
}

TEST(COffsetArc, ParameterToleranceFollowsTheRadius)
{
    const auto big = MakeArc(0, 0, 10, 0, 1, true);
    // A distance along the arc becomes an angle when divided by the radius: 1e-6 / 10 = 1e-7.
    EXPECT_NEAR(big->ParameterTolerance(1e-6), 1e-7, 1e-20);
    auto tiny = MakeArc(0, 0, 1, 0, 1, true);
    tiny->radius = 1e-7;
    // Dividing here would give 10 radians, more than a full turn and useless as a tolerance, so
    // the distance tolerance is returned unchanged.
    EXPECT_DOUBLE_EQ(tiny->ParameterTolerance(1e-6), 1e-6);
}

TEST(COffsetArc, TangentFollowsSenseAndRadiusSign)
{
    const auto ccw = MakeArc(0, 0, 1, 0, HalfPi, true);
    const Cxyz<double> t = ccw->TangentAtPoint(ccw->start.get());
    EXPECT_NEAR(t.x, 0, kTol);
    EXPECT_NEAR(t.y, 1, kTol);
    const auto cw = MakeArc(0, 0, 1, HalfPi, 0, false);
    // The clockwise arc ends at (1, 0) heading down, the reverse of the direction the
    // counterclockwise arc has at that same point.
    const Cxyz<double> u = cw->TangentAtPoint(cw->end.get());
    EXPECT_NEAR(u.x, 0, kTol);
    EXPECT_NEAR(u.y, -1, kTol);
}

TEST(COffsetArc, BoundingBoxHoldsTheWholeArc)
{
    for (const bool ccw : {true, false}) {
        SCOPED_TRACE(ccw);
        // The first sweep, 0.3 up to 4.0, passes the top and left of the circle; the second, 0.3
        // down to -2.5, passes the right and bottom. Between them all four extremes lie inside an
        // arc, where a box made from the ends alone would fall short.
        const auto arc = MakeArc(1, -2, 3, 0.3, ccw ? 4.0 : -2.5, ccw);
        const SSpanBox box = arc->GetBoundingBox();
        const double sweep = arc->end->parameter;
        for (int i = 0; i <= 200; ++i) {
            const double t = sweep * i / 200;
            EXPECT_LE(box.minX, arc->XAt(t) + 1e-12);
            EXPECT_GE(box.maxX, arc->XAt(t) - 1e-12);
            EXPECT_LE(box.minY, arc->YAt(t) + 1e-12);
            EXPECT_GE(box.maxY, arc->YAt(t) - 1e-12);
        }
    }
}

TEST(COffsetArc, SplitOfAFullCircleOpensItAtTheCrossing)
{
    auto circle = MakeCircle(0, 0, 1);
    auto crossing = MakePoint(0, 1);
    OffsetPoint* cut = crossing.get();
    circle->InsertCrossing(std::move(crossing));
    COffsetArc piece;
    // One cut opens a full circle without dividing it, hence the false result. Start and end then
    // share a place but are separate records, which is why a second point at (0, 1) is passed in.
    EXPECT_FALSE(circle->SplitAt(piece, cut, MakePoint(0, 1)));
    ASSERT_TRUE(circle->start && circle->end);
    EXPECT_EQ(circle->start.get(), cut);
    EXPECT_TRUE(circle->crossings.empty());
    EXPECT_NEAR(circle->end->parameter, TwoPi, kTol);
    // Parameters now count from the cut at (0, 1), so the start angle moves to a quarter turn and
    // the sweep remains a full one.
    EXPECT_NEAR(circle->startAngle, HalfPi, kTol);
}

TEST(COffsetArc, FitCentreMovesTheCentreToTheMovedEnds)
{
    auto arc = MakeArc(0, 0, 5, 0, HalfPi, true);
    arc->end->x = 0.5;  // the end was trimmed off the circle
    // The radius stays 5. Two circles of that size pass through (5, 0) and (0.5, 5), with centres
    // near (0, 0.025) and (5.5, 4.975); the one closer to the old centre is taken.
    arc->FitCentre();
    const OffsetPoint& c = *arc->centre;
    EXPECT_NEAR(std::hypot(arc->start->x - c.x, arc->start->y - c.y), 5, 1e-9);
    EXPECT_NEAR(std::hypot(arc->end->x - c.x, arc->end->y - c.y), 5, 1e-9);
    EXPECT_LT(std::hypot(c.x, c.y), 1);  // the candidate near the old centre
}

TEST(COffsetLine, ReverseKeepsTheOrigin)
{
    auto line = MakeLine(0, 0, 3, 4);
    line->Reverse();
    // The direction flips but the origin stays at (0, 0), so the new start (3, 4) lies 5 units
    // behind it, at parameter -5.
    EXPECT_NEAR(line->start->parameter, -5, kTol);
    EXPECT_NEAR(line->end->parameter, 0, kTol);
    EXPECT_NEAR(line->start->x, 3, kTol);
    EXPECT_NEAR(line->dx, -0.6, kTol);
}

TEST(COffsetLine, OffsetToTheLeftAndRight)
{
    auto line = MakeLine(0, 0, 10, 0);
    line->Offset(1, false);
    EXPECT_NEAR(line->start->y, 1, kTol);
    // Distances are signed: (5, 0) lies to the right of the line moved up to y = 1, so it counts
    // as negative.
    EXPECT_NEAR(line->DistanceTo(5, 0), -1, kTol);
    line->Offset(2, true);
    EXPECT_NEAR(line->end->y, -1, kTol);
    // Moves add up, 1 - 2 = -1, but this field holds the distance given to the last call.
    EXPECT_EQ(line->offsetDistance, 2);
}

TEST(COffsetSpan, SortCrossingsTurnsARotatedList)
{
    auto line = MakeLine(0, 0, 10, 0);
    // Pushed straight onto the list so that the rotated order stands until SortCrossings runs.
    for (const double t : {5.0, 6.0, 1.0, 2.0})
        line->crossings.push_back(MakePoint(t, 0));
    line->SortCrossings();
    std::vector<double> order;
    for (const OffsetPointPtr& p : line->crossings)
        order.push_back(p->parameter);
    EXPECT_EQ(order, (std::vector<double>{1, 2, 5, 6}));
}

TEST(COffsetSpan, SplitAtMovesEarlierCrossingsToThePieceBefore)
{
    auto line = MakeLine(0, 0, 10, 0);
    for (const double t : {2.0, 5.0, 7.0}) {
        auto p = MakePoint(t, 0);
        p->parameter = t;
        line->InsertCrossing(std::move(p));
    }
    // The crossing at 5, still owned by the list. SplitAt finds it there and turns this same
    // record into the start of the remaining line.
    OffsetPoint* cut = std::next(line->crossings.begin())->get();
    COffsetLine before;
    OffsetPoint* oldStart = line->start.get();
    ASSERT_TRUE(line->SplitAt(before, cut, MakePoint(5, 0)));
    EXPECT_EQ(before.start.get(), oldStart);
    EXPECT_EQ(oldStart->owner, &before);
    ASSERT_EQ(before.crossings.size(), 1u);
    EXPECT_EQ(before.crossings.front()->owner, &before);
    EXPECT_EQ(line->start.get(), cut);
    ASSERT_EQ(line->crossings.size(), 1u);
    // The cut does not move the line's origin, so the crossing beyond it keeps parameter 7 rather
    // than becoming 2.
    EXPECT_NEAR(line->crossings.front()->parameter, 7, kTol);

    COffsetLine other;
    auto stranger = MakePoint(1, 0);
    // The point is not among the line's crossings, so the split is refused and the line keeps its
    // start.
    EXPECT_FALSE(line->SplitAt(other, stranger.get(), MakePoint(1, 0)));
    EXPECT_EQ(line->start.get(), cut);
}

TEST(COffsetSpan, AbsorbOverlapOfOneCarrierKeepsTheUnion)
{
    auto a = MakeLine(0, 0, 6, 0);
    auto b = MakeLine(4, 0, 10, 0);
    ASSERT_TRUE(a->AbsorbOverlap(*b));
    // The first line grows from 0..6 to 0..10 and state 7 marks the second as absorbed.
    EXPECT_EQ(b->state, 7);
    EXPECT_NEAR(a->start->x, 0, kTol);
    EXPECT_NEAR(a->end->x, 10, kTol);
    EXPECT_NEAR(a->end->parameter, 10, kTol);

    // Parallel lines one unit apart cover the same range but do not share a carrier, so neither is
    // changed into the other.
    auto c = MakeLine(0, 0, 6, 0);
    auto d = MakeLine(0, 1, 6, 1);
    EXPECT_FALSE(c->AbsorbOverlap(*d));
    EXPECT_EQ(d->state, 0);
}

TEST(OffsetPoint, LinksStayMutualWhenARecordGoes)
{
    auto a = MakePoint(0, 0);
    auto b = MakePoint(1, 0);
    auto c = MakePoint(2, 0);
    LinkPoints(a.get(), b.get());
    LinkPoints(a.get(), c.get());  // b loses its partner
    EXPECT_EQ(b->link, nullptr);
    EXPECT_EQ(c->link, a.get());
    // Destroying a linked record clears its partner's pointer, so no link is left dangling.
    a.reset();
    EXPECT_EQ(c->link, nullptr);
}
