/*
 * Checks two helpers for curves made of pieces. The first puts the segments of a composite curve
 * in order, gives each a direction flag, 1 for forward and 2 for reversed, and reports gaps; its
 * flags must be initialised for the right number of segments before DetermineOrientation runs. The
 * second lets a curve be addressed by length, using a tessellation to turn a length into the base
 * curve's parameter. SSegments supplies the lines for the first, MakeTessellation the points for
 * the second.
 */
#include "Evaluator/CompositeCurveOrientation.h"

#include <gtest/gtest.h>

#include "Tessellation/EvaLengthCurve.h"
#include "EvaluatorTestSupport.h"
#include "Support/FailureText.h"
#include "Tessellation/TessSimpleCurve.h"

namespace {

struct SSegments : SEvaluatorDatabase
{
    TArray<EvaluatorHolder<EvaCurve>> segments;
    // Compared by address with what each slot of segments holds after a call, which shows where a
    // curve was moved. The pointers own nothing; the holders do.
    std::vector<const EvaCurve*> stored;  // in the order they were added

    void Add(Cxyz<double> a, Cxyz<double> b)
    {
        segments.push_back(GeometryHolder<EvaCurve>(database, MakeLine(database, a, b)));
        stored.push_back(segments.back().Get());
    }
};

std::vector<std::int32_t> FlagsOf(const CCompositeCurveOrientation& orientation)
{
    return {orientation.Flags().begin(), orientation.Flags().end()};
}

TEST(CCompositeCurveOrientation, OneSegmentChangesNothing)
{
    SSegments s;
    s.Add({0, 0, 0}, {1, 0, 0});
    CCompositeCurveOrientation orientation;
    TArray<double> signs{-1.0};
    EXPECT_EQ(orientation.InitFromSigns(signs), 1u);
    // The sign -1 became flag 2. With a single segment there is no neighbour to compare with, so
    // the flag stays although both options are on.
    orientation.DetermineOrientation(true, true, s.segments);
    EXPECT_EQ(FlagsOf(orientation), std::vector<std::int32_t>{2});
    EXPECT_FALSE(orientation.HasGap());
}

TEST(CCompositeCurveOrientation, ReversedMiddleSegmentIsFound)
{
    SSegments s;
    s.Add({0, 0, 0}, {1, 0, 0});
    s.Add({2, 0, 0}, {1, 0, 0});
    s.Add({2, 0, 0}, {3, 1, 0});
    CCompositeCurveOrientation orientation;
    orientation.InitForward(3);
    // Segment 0 ends at x = 1, where the second line also ends, so that one has to run backwards.
    // It then leaves at x = 2, where the third starts, which stays forward.
    orientation.DetermineOrientation(false, true, s.segments);
    EXPECT_EQ(FlagsOf(orientation), (std::vector<std::int32_t>{1, 2, 1}));
    EXPECT_FALSE(orientation.HasGap());
}

TEST(CCompositeCurveOrientation, SegmentsStoredOutOfOrderAreReordered)
{
    for (const bool redetermine : {false, true}) {
        SCOPED_TRACE(redetermine);
        SSegments s;
        s.Add({0, 0, 0}, {1, 0, 0});  // A
        s.Add({2, 0, 0}, {3, 0, 0});  // C
        s.Add({1, 0, 0}, {2, 0, 0});  // B
        CCompositeCurveOrientation orientation;
        orientation.InitForward(3);
        // The arguments are reorder, redetermine and the segments, which are rearranged in place.
        // Reordering has to give the same result with redetermine on or off.
        orientation.DetermineOrientation(true, redetermine, s.segments);
        ASSERT_EQ(s.segments.size(), 3u);
        // A ends at 1, where B starts, so B moves from slot 2 to slot 1 and C goes behind it.
        EXPECT_EQ(s.segments[0].Get(), s.stored[0]);
        EXPECT_EQ(s.segments[1].Get(), s.stored[2]);
        EXPECT_EQ(s.segments[2].Get(), s.stored[1]);
        EXPECT_EQ(FlagsOf(orientation), (std::vector<std::int32_t>{1, 1, 1}));
        EXPECT_FALSE(orientation.HasGap());
    }
}

TEST(CCompositeCurveOrientation, ReorderTurnsAChainStoredBackwards)
{
    SSegments s;
    s.Add({0, 0, 0}, {1, 0, 0});  // A
    s.Add({3, 0, 0}, {2, 0, 0});  // C, reversed
    s.Add({2, 0, 0}, {1, 0, 0});  // B, reversed
    s.Add({4, 0, 0}, {3, 0, 0});  // D, reversed
    CCompositeCurveOrientation orientation;
    orientation.InitForward(4);
    // Starting from A's end at 1, B is met at its end and leaves at 2, C is met at its end and
    // leaves at 3, and D likewise. Order and direction have to be found together, since none of
    // the three starts where the one before it ends.
    orientation.DetermineOrientation(true, true, s.segments);
    EXPECT_EQ(s.segments[1].Get(), s.stored[2]);
    EXPECT_EQ(s.segments[2].Get(), s.stored[1]);
    EXPECT_EQ(s.segments[3].Get(), s.stored[3]);
    EXPECT_EQ(FlagsOf(orientation), (std::vector<std::int32_t>{1, 2, 2, 2}));
    EXPECT_FALSE(orientation.HasGap());
}

TEST(CCompositeCurveOrientation, GapBetweenSegmentsIsFlagged)
{
    SSegments s;
    s.Add({0, 0, 0}, {1, 0, 0});
    s.Add({1.01, 0, 0}, {2, 0, 0});
    s.Add({2, 0, 0}, {3, 0, 0});
    CCompositeCurveOrientation orientation;
    orientation.InitForward(3);
    orientation.DetermineOrientation(false, true, s.segments);
    // A distance of 0.01 is reported as a gap but does not disturb the directions, which are still
    // all forward.
    EXPECT_EQ(FlagsOf(orientation), (std::vector<std::int32_t>{1, 1, 1}));
    EXPECT_TRUE(orientation.HasGap());
}

TEST(CCompositeCurveOrientation, ClosedLoopStaysForward)
{
    SSegments s;
    const Cxyz<double> corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i)
        s.Add(corners[i], corners[(i + 1) % 4]);
    CCompositeCurveOrientation orientation;
    orientation.InitForward(4);
    // In a loop each corner joins two segments, so the first has a neighbour at both its ends. The
    // stored order already fits and has to be kept.
    orientation.DetermineOrientation(true, true, s.segments);
    EXPECT_EQ(FlagsOf(orientation), (std::vector<std::int32_t>{1, 1, 1, 1}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.segments[i].Get(), s.stored[i]);
    EXPECT_FALSE(orientation.HasGap());
}

TEST(CCompositeCurveOrientation, TwoSegmentsAndAPointSegment)
{
    SSegments two;
    two.Add({1, 0, 0}, {0, 0, 0});
    two.Add({1, 0, 0}, {2, 0, 0});
    CCompositeCurveOrientation orientation;
    orientation.InitForward(2);
    orientation.DetermineOrientation(false, true, two.segments);
    // The shared point (1, 0, 0) is where the first segment starts, so the first is the one turned
    // round: it is not taken as forward just because it leads.
    EXPECT_EQ(FlagsOf(orientation), (std::vector<std::int32_t>{2, 1}));

    SSegments withPoint;
    // Both ends of this segment are the same point, so its direction cannot be told and it keeps
    // flag 1. The other segment ends at that point and is reversed.
    withPoint.Add({5, 0, 0}, {5, 0, 0});
    withPoint.Add({6, 0, 0}, {5, 0, 0});
    CCompositeCurveOrientation pointFirst;
    pointFirst.InitForward(2);
    pointFirst.DetermineOrientation(false, true, withPoint.segments);
    EXPECT_EQ(FlagsOf(pointFirst), (std::vector<std::int32_t>{1, 2}));
    EXPECT_FALSE(pointFirst.HasGap());
}

TEST(CCompositeCurveOrientation, NeitherReorderNorRedetermineLeavesAll)
{
    SSegments s;
    s.Add({0, 0, 0}, {1, 0, 0});
    s.Add({5, 0, 0}, {6, 0, 0});
    CCompositeCurveOrientation orientation;
    orientation.InitForward(2);
    // The segments are 4 apart, but with both options off the gap flag is not raised either.
    orientation.DetermineOrientation(false, false, s.segments);
    EXPECT_FALSE(orientation.HasGap()) << "not even tested";
}

// Makes a tessellation with a single pass over all the points. The parameters go with the points
// by index, so both lists should have the same length.
CEntityKey MakeTessellation(CEntityDatabase& database, const std::vector<Cxyz<float>>& points,
                            const std::vector<double>& parameters)
{
    return MakeEntity<CTessSimpleCurve>(database, kTypeTessSimpleCurve,
                                        [&](CTessSimpleCurve& curve) {
                                            for (const Cxyz<float>& p : points)
                                                curve.points.AppendPoint(p);
                                            curve.curveParameters = parameters;
                                            curve.passes.emplace_back().count = points.size();
                                        });
}

TEST(EvaLengthCurve, ParameterisesByLength)
{
    SEvaluatorDatabase db;
    const CEntityKey line = MakeLine(db.database, {0, 0, 0}, {10, 0, 0});
    const CEvaluatorHolder base = GeometryHolder<EvaCurve>(db.database, line);
    const CEntityKey tessellation = MakeTessellation(db.database, {{0, 0, 0}, {10, 0, 0}}, {0, 1});
    const std::unique_ptr<EvaBase> created =
        CreateLengthCurveEvaluator(db.database, line, base, tessellation);
    // The factory returns the base type; the cast checks that a length curve was really made and
    // gives access to it.
    auto* length = dynamic_cast<EvaLengthCurve*>(created.get());
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->GetStart(), 0);
    EXPECT_EQ(length->GetEnd(), 10);
    ExpectPointNear(length->Position(5), {5, 0, 0}, 1e-12);
    ExpectPointNear(length->Position(12), {12, 0, 0}, 1e-12);      // extrapolated
    // The derivative is the base curve's own, 10 long for each unit of its parameter, and is not
    // rescaled to the length.
    ExpectPointNear(length->Derivative(5, 0), {10, 0, 0}, 1e-12);  // not unit speed
    TArray<double> list;
    EXPECT_EQ(length->GetBreakpoints(list), 2);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 10);
}

TEST(EvaLengthCurve, UnevenTessellation)
{
    SEvaluatorDatabase db;
    // Half the parameter covers a quarter of the length.
    const CEntityKey arcKey = MakeArc(db.database, {0, 0, 0}, 1, 0, 90);
    const CEvaluatorHolder base = GeometryHolder<EvaCurve>(db.database, arcKey);
    const CEntityKey tessellation =
        MakeTessellation(db.database, {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}, {0, 45, 90});
    // The lengths come from the tessellation alone: its points are 1 and 3 apart, so the end is 4,
    // although the arc of radius 1 is only about 1.57 long.
    EvaLengthCurve length(db.database, arcKey, base, tessellation);
    EXPECT_EQ(length.GetEnd(), 4);
    EXPECT_DOUBLE_EQ(length.ParameterOfLength(0.5), 22.5);
    // Length 2.5 lies 1.5 into the second piece, which is 3 long and covers 45 to 90: 45 + 45 *
    // 1.5 / 3 = 67.5. The next query goes back to the first piece, so the search may not rely on
    // lengths that only grow.
    EXPECT_DOUBLE_EQ(length.ParameterOfLength(2.5), 67.5);
    EXPECT_DOUBLE_EQ(length.ParameterOfLength(0.25), 11.25) << "searched again";
    TArray<double> list;
    length.GetBreakpoints(list);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 4);
    // A tessellation without points is refused with an exception. The line number in its text is
    // masked as N, so the expected string holds when the source moves.
    EXPECT_EQ(MaskedLine(FailureText([&] {
                             EvaLengthCurve(db.database, arcKey, base,
                                            MakeTessellation(db.database, {}, {}));
                         }),
                         "Tessellation\\EvaLengthCurve"),
              "Bad input data. [exception thrown from Tessellation\\EvaLengthCurve, line N.]");
}

}  // namespace
