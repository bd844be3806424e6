#include "Machining/Linker/LinkerLeadArcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Machining/Toolpath/PipeThinToolpath.h"

namespace {
constexpr double kPi = std::numbers::pi;

void ExpectNear(const Cxy<double>& actual, const Cxy<double>& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}
}  // namespace

// The degenerate inputs each routine must answer without dividing by a
// zero radius or distance.
TEST(LeadArcGeometry, DegenerateCirclesAnswerTheFragPoint)
{
    Cxy<double> a;
    Cxy<double> b;
    EXPECT_FALSE(CommonTangentWithFallback(a, b, {{3, 4}, 2}, true, {{3, 4}, 1}, false, true));
    ExpectNear(a, {3, 6});
    ExpectNear(b, {3, 5});

    EXPECT_EQ(RampedArcRise(0.5, {1, 0}, {0, 0}, {1, 0}, true), 0);

    const SHelicalLeadStart flat = HelicalLeadInStart(0, 10, {0, 0}, {2, 0}, 5, 2, true);
    EXPECT_EQ(flat.turns, 0);
    ExpectNear(flat.start, {2, 0});

    struct SCase
    {
        const char* name;
        Cxy<double> outside;
        double radius;
    };
    for (const SCase& c : {SCase{"point circle", {10, 0}, 0}, SCase{"inside", {0.5, 0}, 2},
                           SCase{"on the circle", {2, 0}, 2}}) {
        SCOPED_TRACE(c.name);
        ExpectNear(TangentPointFromPoint(c.outside, {0, -2}, {0, 0}, c.radius, true), {0, -2});
    }
}

TEST(LeadArcGeometry, RampedArcRiseFollowsTheSweepInTheSense)
{
    struct SCase
    {
        const char* name;
        Cxy<double> end;
        bool sense;
        double rise;
    };
    // Radius 2 about the origin from (2, 0), slope 0.5.
    const SCase cases[] = {
        {"quarter counter-clockwise", {0, 2}, false, 0.5 * kPi / 2 * 2},
        {"three quarters clockwise", {0, 2}, true, 0.5 * 3 * kPi / 2 * 2},
        {"half turn", {-2, 0}, false, 0.5 * kPi * 2},
        // Beyond the half turn the last half turn is at the end's radius.
        {"three quarters onto radius 4", {0, 4}, true, 0.5 * (kPi / 2 * 2 + kPi * 4)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(RampedArcRise(0.5, {2, 0}, {0, 0}, c.end, c.sense), c.rise, 1e-9);
    }
}

TEST(LeadArcGeometry, HelicalLeadInStartCountsWholeTurnsAndTheRest)
{
    // Radius 1, slope 1: a fall of 2 pi + pi / 2 is one whole turn and a
    // quarter turn before the frag point (1, 0).
    const double fall = 2 * kPi + kPi / 2;
    const SHelicalLeadStart clockwise = HelicalLeadInStart(1, fall, {0, 0}, {1, 0}, 0, 1, true);
    EXPECT_EQ(clockwise.turns, 1);
    ExpectNear(clockwise.start, {0, 1});
    const SHelicalLeadStart counter = HelicalLeadInStart(1, fall, {0, 0}, {1, 0}, 0, 1, false);
    EXPECT_EQ(counter.turns, 1);
    ExpectNear(counter.start, {0, -1});
}

TEST(LeadArcGeometry, TangentPointFromPointTakesTheOneReachedFirst)
{
    // From (0, 4) the circle of radius 2 about the origin is touched at
    // (+-sqrt 3, 1).
    const double r3 = std::sqrt(3.0);
    struct SCase
    {
        const char* name;
        Cxy<double> frag;
        bool sense;
        Cxy<double> expected;
    };
    const SCase cases[] = {
        {"clockwise from the bottom reaches the left one first", {0, -2}, true, {-r3, 1}},
        {"counter-clockwise from the bottom reaches the right one", {0, -2}, false, {r3, 1}},
        {"both ahead: the nearer in angle", {2, 0}, false, {r3, 1}},
        {"from a tangent point the other is ahead", {r3, 1}, false, {-r3, 1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(TangentPointFromPoint({0, 4}, c.frag, {0, 0}, 2, c.sense), c.expected);
    }
}

TEST(LeadArcGeometry, CommonTangentsByTheSensesOfTheCircles)
{
    Cxy<double> a;
    Cxy<double> b;
    struct SCase
    {
        const char* name;
        SCircle2D second;
        bool firstSense;
        bool secondSense;
        bool found;
        Cxy<double> onFirst;
        Cxy<double> onSecond;
    };
    const SCase cases[] = {
        // Counter-clockwise circles of radius 1 at (0,0) and (10,0) share
        // the outer tangent below them.
        {"outer, counter-clockwise", {{10, 0}, 1}, false, false, true, {0, -1}, {10, -1}},
        {"outer, clockwise", {{10, 0}, 1}, true, true, true, {0, 1}, {10, 1}},
        {"touching circles of different senses meet at the touch",
         {{2, 0}, 1},
         false,
         true,
         true,
         {1, 0},
         {1, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommonTangentWithFallback(a, b, {{0, 0}, 1}, c.firstSense, c.second,
                                            c.secondSense, true),
                  c.found);
        ExpectNear(a, c.onFirst);
        ExpectNear(b, c.onSecond);
    }
    // Overlapping circles of different senses have no inner tangent: with
    // touching allowed it settles on the first circle's point towards the
    // second, without it the line of centres gives the fallback points.
    EXPECT_TRUE(CommonTangentWithFallback(a, b, {{0, 0}, 1}, false, {{1, 0}, 1}, true, true));
    ExpectNear(a, {1, 0});
    ExpectNear(b, {1, 0});
    EXPECT_FALSE(CommonTangentWithFallback(a, b, {{0, 0}, 1}, false, {{1, 0}, 1}, true, false));
    ExpectNear(a, {1, 0});
    ExpectNear(b, {2, 0});
}

TEST(LeadArcGeometry, ARampedArcPastAHalfTurnGoesThroughThePointOppositeTheEnd)
{
    struct SCase
    {
        const char* name;
        Cxyz<double> end;
        std::size_t points;  // the start and the arc points, before splitting
    };
    const SCase cases[] = {
        {"quarter turn", {0, 2, 1}, 2},
        {"three quarters", {0, -2, 3}, 3},
        {"full turn", {2, 0, 4}, 3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPipeThinToolpath toolpath;
        AppendRampedArc(toolpath, {2, 0, 0}, c.end, {0, 0}, 2, false);
        ASSERT_EQ(toolpath.passes.size(), 1u);
        std::vector<PipePoint> ends;
        for (const CThinSeg& seg : toolpath.passes.front().segs)
            for (const CCurveSegBase& piece : seg.pieces)
                if (piece.kind == CCurveSegBase::kArc)
                    ends.push_back(piece.End());
        ASSERT_FALSE(ends.empty());
        EXPECT_NEAR(ends.back().x, c.end.x, 1e-9);
        EXPECT_NEAR(ends.back().y, c.end.y, 1e-9);
        EXPECT_DOUBLE_EQ(ends.back().z, c.end.z);
        if (c.points == 3) {
            // Three quarters pass (0, 2), opposite the end, a third of the
            // way down; a full turn passes (-2, 0) half way.
            const double expected = c.end.z * (c.end.x == 2 ? 0.5 : 1.0 / 3.0);
            bool passed = false;
            for (const PipePoint& end : ends)
                if (std::fabs(end.x + c.end.x) < 1e-9 && std::fabs(end.y + c.end.y) < 1e-9) {
                    EXPECT_NEAR(end.z, expected, 1e-9);
                    passed = true;
                }
            EXPECT_TRUE(passed);
        }
    }
}

// A helical lead falls as much as it advances along its circle: a rise
// below one turn's length is one arc of rise / r radians before the end,
// a larger one adds whole turns; it never climbs on the way down and ends
// on the end point.
TEST(LeadArcGeometry, AHelicalLeadInStartsTheRiseAlongTheCircleBeforeTheEnd)
{
    struct SCase
    {
        const char* name;
        double rise;
        bool sense;
        Cxy<double> start;  // for the end (2, 0) on the circle of radius 2 about the origin
    };
    const SCase cases[] = {
        {"a quarter turn, clockwise", kPi, true, {0, 2}},
        {"a quarter turn, anticlockwise", kPi, false, {0, -2}},
        {"a turn and a half", 6 * kPi, true, {-2, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPipeThinToolpath toolpath;
        const Cxyz<double> start =
            AppendHelicalLeadIn(toolpath, {2, 0, 1}, {0, 0}, 2, c.sense, c.rise);
        // A clockwise lead arrives from the anticlockwise side of the end.
        EXPECT_NEAR(start.x, c.start.x, 1e-9);
        EXPECT_NEAR(start.y, c.start.y, 1e-9);
        EXPECT_NEAR(start.z, 1 + c.rise, 1e-9);
        ASSERT_EQ(toolpath.passes.size(), 1u);
        double z = start.z;
        PipePoint last{};
        for (const CThinSeg& seg : toolpath.passes.front().segs)
            for (const CCurveSegBase& piece : seg.pieces) {
                last = piece.End();
                EXPECT_LE(last.z, z + 1e-9);
                EXPECT_NEAR(std::hypot(last.x, last.y), 2, 1e-9);
                z = last.z;
            }
        EXPECT_NEAR(last.x, 2, 1e-9);
        EXPECT_NEAR(last.y, 0, 1e-9);
        EXPECT_NEAR(last.z, 1, 1e-9);
    }
}
