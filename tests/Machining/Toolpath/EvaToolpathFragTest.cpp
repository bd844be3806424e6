/*
 * Builds small toolpaths in a test database, lays frags on them and asks an EvaToolpathFrag for
 * lengths, positions, directions, nearest places and geometry. A frag refers to a toolpath and may
 * run along it backwards, so many tests ask the same question in both directions. Positions pair a
 * grid index with a point, and the index is that of the entry ending the segment, counted along
 * the stored toolpath. Entities are committed before an evaluator is made for them. Some answers
 * reuse what an evaluator measured earlier, and there the tests vary the order of the questions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Core/MathConstants.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Display/EvaToolpathFrag.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragMeasures.h"
#include "Machining/Toolpath/ToolpathFixture.h"
#include "Support/TestToolpaths.h"
#include "Support/TestWorkPlanes.h"
#include "Tessellation/GeometrySink.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
// Compared in full, including the place named at its end, so a failure raised elsewhere does not
// pass for this one.
constexpr const char* kWrongType =
    "Entity wrong type in evaluator. [exception thrown from evaluator\\EvaluatorHolder, line 267.]";

// Anticlockwise with side 2, so its perimeter is 8. Tests close it by repeating code 0 at the end
// of the grid.
const std::vector<Cxyz<float>> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

EvaluatorHolder<EvaToolpathFrag> FragEvaluator(CEntityDatabase& database, CEntityKey key)
{
    return EvaluatorHolder<EvaToolpathFrag>(database, key, IdentityOrientation(), 0);
}

// An evaluator that is not an EvaToolpathFrag, for the holder to refuse.
class EvaOther : public EvaBase
{
public:
    using EvaBase::EvaBase;
};
}  // namespace

TEST(EvaToolpathFrag, FactoryMakesItForFragKeysThroughBothCreators)
{
    SToolpathFixture f;
    const CEntityKey frag = f.AddWholePassFrag(f.AddToolpath(kSquare, {{0, 1, 2, 3, 0}}));
    CEntityKey key = frag;
    Quaternion orientation = IdentityOrientation();
    // The returned owner is gone at the end of the statement, so the cast pointer is only compared
    // with null and never kept.
    EXPECT_NE(
        dynamic_cast<EvaToolpathFrag*>(CreateEvaluator(f.Database(), key, orientation, 0).get()),
        nullptr);
    EXPECT_NE(
        dynamic_cast<EvaToolpathFrag*>(CreateEvaluatorWithOptions(f.Database(), key, 0, 0).get()),
        nullptr);
    EXPECT_EQ(FragEvaluator(f.Database(), frag)->GetFrag().toolpathKey,
              CEntityHolderR<CToolpathFrag>(&f.Database(), frag)->toolpathKey);
}

TEST(EvaToolpathFrag, HolderRefusesOtherEvaluatorsAndKeepsItsOwn)
{
    SToolpathFixture f;
    // Makes the test's own entity type known before an entity of that type is created below.
    RegisterTestEntityTypes();
    const CEntityKey frag = f.AddWholePassFrag(f.AddToolpath(kSquare, {{0, 1, 2, 3, 0}}));
    EvaluatorHolder<EvaToolpathFrag> holder = FragEvaluator(f.Database(), frag);
    EvaToolpathFrag* held = holder.Get();
    CEntityKey other = kNoEntity;
    ASSERT_TRUE(f.Database().CreateEntity(kTypeTestEntity, other));
    f.Database().GetEntityStore().CommitEntity(other);
    EXPECT_EQ(FailureText([&] { holder.Assign(std::make_unique<EvaOther>(f.Database(), other)); }),
              kWrongType);
    // The type is checked before the old evaluator is let go, so a refused Assign leaves the same
    // object in place.
    EXPECT_EQ(holder.Get(), held);
    // Making a holder straight from the key applies the same check.
    EXPECT_EQ(FailureText([&] { FragEvaluator(f.Database(), other); }), kWrongType);
}

// A frag is planar when its points lie in a plane, and flat only when that plane is horizontal. In
// the table 0, 0 gives the horizontal plane and 1, 0 a vertical one.
TEST(EvaToolpathFrag, FrameOfTheToolpathPoints)
{
    struct Case
    {
        const char* name;
        MsArray points;
        bool planar, flat;
        double height;
    };
    // The offset is kept as a float, and 0.1f widened to double is not 0.1, so the expected height
    // has to take the same route.
    const Case cases[] = {
        {"horizontal plane, height rounded to float", MsArray(true, 0, 0, 0.1), true, true,
         static_cast<double>(0.1f)},
        {"vertical plane", MsArray(true, 1, 0, 0.1), true, false, 0},
        {"points in space", MsArray(), false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SToolpathFixture f;
        const CEntityKey frag =
            f.AddWholePassFrag(f.AddToolpath({{0, 0, 0.1f}, {2, 0, 0.1f}}, {{0, 1}}, c.points));
        const EvaluatorHolder<EvaToolpathFrag> eva = FragEvaluator(f.Database(), frag);
        EXPECT_EQ(eva->IsPlanar(), c.planar);
        EXPECT_EQ(eva->IsFlat(), c.flat);
        EXPECT_EQ(eva->GetPlanarHeight(), c.height);
        // Differs from GetPlanarHeight for the vertical plane: the height is 0 there, while the
        // plane's offset is still reported.
        EXPECT_EQ(GetFragPlanarOffset(f.Database(), eva->GetFrag()),
                  c.points.planar ? double(0.1f) : 0);
    }
}

// Points at x = 0, 1 and 3 make the two ends easy to tell apart. Reversing swaps the ends but
// leaves the length at 3.
TEST(EvaToolpathFrag, OwnEndsFollowTheReversedFlag)
{
    SToolpathFixture f;
    const CEntityKey path = f.AddToolpath({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, {{0, 1, 2}});
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const EvaluatorHolder<EvaToolpathFrag> eva =
            FragEvaluator(f.Database(), f.AddWholePassFrag(path, 0, reversed));
        EXPECT_EQ(eva->GetFragStartPoint(), (Cxyz<double>{reversed ? 3.0 : 0.0, 0, 0}));
        EXPECT_EQ(eva->GetFragEndPosition().point, (Cxyz<double>{reversed ? 0.0 : 3.0, 0, 0}));
        // The code follows the toolpath's direction, so the start of a reversed frag has the code
        // that the end of a forward one has.
        EXPECT_EQ(eva->GetFragStartPosition().code, reversed ? 2 : 0);
        EXPECT_DOUBLE_EQ(eva->GetFragLength(), 3);
    }
}

// Codes that carry an arc kind mark a centre, and the arc runs from the entry before to the entry
// after it.
TEST(EvaToolpathFrag, LengthsOfLinesArcsAndHelices)
{
    struct Case
    {
        const char* name;
        std::vector<Cxyz<float>> points;
        std::vector<std::uint64_t> codes;
        double length, planLength;
    };
    const double helixPlan = Pi * 2;  // half turn of radius 2
    // The rising line is a 3-4-5 triangle. The helix covers 6.283 in plan and rises 3, so its
    // length is the root of 39.478 + 9, about 6.963. A vertical arc gives its true length in plan
    // as well: a quarter of radius 2 is Pi, not the 2 of its shadow. An arc kind that is not known
    // counts as 0.
    const Case cases[] = {
        {"closed square", kSquare, {0, 1, 2, 3, 0}, 8, 8},
        {"rising line", {{0, 0, 0}, {3, 0, 4}}, {0, 1}, 5, 3},
        {"flat half turn",
         {{2, 0, 0}, {0, 0, 0}, {-2, 0, 0}},
         {0, kAnticlockwiseEntry | 1, 2},
         helixPlan,
         helixPlan},
        {"helix half turn rising 3",
         {{2, 0, 0}, {0, 0, 0}, {-2, 0, 3}},
         {0, kClockwiseEntry | 1, 2},
         std::sqrt(helixPlan * helixPlan + 9),
         helixPlan},
        {"quarter vertical arc of radius 2",
         {{2, 0, 0}, {0, 0, 0}, {0, 0, 2}},
         {0, kUpperVerticalEntry | 1, 2},
         Pi,
         Pi},
        {"arc of no known form", {{2, 0, 0}, {0, 0, 0}, {-2, 0, 0}}, {0, 0xC000000 | 1, 2}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SToolpathFixture f;
        EvaluatorHolder<EvaToolpathFrag> eva =
            FragEvaluator(f.Database(), f.AddWholePassFrag(f.AddToolpath(c.points, {c.codes})));
        EXPECT_NEAR(eva->GetFragLength(), c.length, 1e-9);
        EXPECT_NEAR(eva->GetFragPlanLength(), c.planLength, 1e-9);
        // The cached length has to agree with the one measured afresh.
        EXPECT_NEAR(eva->GetCachedFragLength(), c.length, 1e-9);
    }
}

TEST(EvaToolpathFrag, LengthBetweenTwoPositions)
{
    SToolpathFixture f;
    const CEntityKey path = f.AddToolpath({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {{0, 1, 2}});
    const EvaluatorHolder<EvaToolpathFrag> eva =
        FragEvaluator(f.Database(), f.AddWholePassFrag(path));
    // From (1, 0) to the corner is 3 and from the corner to (4, 3) is another 3. The indices 1 and
    // 2 name the segments that the two points lie on.
    EXPECT_DOUBLE_EQ(eva->GetFragLengthBetween({1, {1, 0, 0}, 0}, {2, {4, 3, 0}, 2}), 6);
    EXPECT_DOUBLE_EQ(eva->GetFragPlanLengthBetween({0, {0, 0, 0}, 0}, {1, {2, 0, 0}, 2}), 2);
}

// The entity is created and committed without a toolpath key. The failure comes while the
// evaluator is being made, so no evaluator of such a frag exists to be asked.
TEST(EvaToolpathFrag, FragWithoutToolpathRaises)
{
    SToolpathFixture f;
    CEntityKey frag = kNoEntity;
    ASSERT_TRUE(f.Database().CreateEntity(kTypeToolpathFrag, frag));
    f.Database().GetEntityStore().CommitEntity(frag);
    EXPECT_EQ(FailureText([&] { FragEvaluator(f.Database(), frag); }),
              "Record is not of expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrR, line 64.]");
}

// The path is an L of two sides of 4, so half of its length is the corner in either direction.
TEST(EvaToolpathFrag, PositionsAtFractionsAndOffsets)
{
    SToolpathFixture f;
    const CEntityKey path = f.AddToolpath({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {{0, 1, 2}});
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        EvaluatorHolder<EvaToolpathFrag> eva =
            FragEvaluator(f.Database(), f.AddWholePassFrag(path, 0, reversed));
        EXPECT_EQ(eva->GetFragPositionAtFraction(0), eva->GetFragStartPosition());
        EXPECT_EQ(eva->GetFragPositionAtFraction(1), eva->GetFragEndPosition());
        const FragPosition middle = eva->GetFragPositionAtFraction(0.5);
        EXPECT_EQ(middle.code, FragPosition::kInterior);
        EXPECT_EQ(middle.point, (Cxyz<double>{4, 0, 0}));
        // A quarter of 8 is 2 along the first side. Reversed, 0.75 walks 6 from (4, 4): 4 down to
        // the corner and 2 back along the first side, to the same point.
        const FragPosition quarter = eva->GetFragPositionAtFraction(reversed ? 0.75 : 0.25);
        EXPECT_EQ(quarter.index, 1u);
        EXPECT_EQ(quarter.point, (Cxyz<double>{2, 0, 0}));
        // Passed by reference: on return it holds the part of the distance that did not fit on the
        // frag. Of 10 asked on a length of 8, 2 are left.
        double distance = 10;
        Cxyz<double> axis{0, 0, 1};
        EXPECT_EQ(eva->OffsetFragPosition(eva->GetFragStartPosition(), distance, axis).point,
                  eva->GetFragEndPosition().point);
        EXPECT_DOUBLE_EQ(distance, 2);
        // A negative distance walks against the frag's direction. Three back from the end is (4,
        // 1) forwards and (3, 0) reversed, with nothing left over.
        distance = -3;
        const FragPosition back =
            eva->OffsetFragPosition(eva->GetFragEndPosition(), distance, axis);
        EXPECT_DOUBLE_EQ(distance, 0);
        EXPECT_EQ(back.point, (Cxyz<double>{reversed ? 3.0 : 4.0, reversed ? 0.0 : 1.0, 0}));
        distance = -20;
        eva->OffsetFragPosition(eva->GetFragEndPosition(), distance, axis);
        // The rest keeps its sign: 20 back on a length of 8 leaves -12.
        EXPECT_DOUBLE_EQ(distance, -12);
    }
}

// Positions at fractions reuse the lengths an earlier call measured: asked in
// any order, past either end and again, each is the walk from the start.
TEST(EvaToolpathFrag, FractionsInAnyOrderAreTheWalkFromTheStart)
{
    SToolpathFixture f;
    const std::vector<Cxyz<float>> points = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {4, 4, 1}, {0, 4, 1}};
    // A line, a helix about (4, 2), a line, a segment of no length, a line.
    const CEntityKey closed = f.AddToolpath(points, {{0, 1, kAnticlockwiseEntry | 2, 3, 4, 4, 0}});
    // Without the closing 0 the path ends on the segment of no length, so walks past the end have
    // to stop there.
    const CEntityKey open = f.AddToolpath(points, {{0, 1, kAnticlockwiseEntry | 2, 3, 4, 4}});
    // Falls, rises, leaves both ends and repeats 0.9, so a stored length is used from either side
    // of where it was measured.
    const double fractions[] = {0.9, 0.1, 0.5, 1.5, 0.3, 0.9, -0.2, 0.75, 1e-9, 0.999999};
    for (const CEntityKey path : {closed, open})
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << (path == closed ? "closed" : "open") << reversed);
            const CEntityKey frag = f.AddWholePassFrag(path, 0, reversed);
            EvaluatorHolder<EvaToolpathFrag> asked = FragEvaluator(f.Database(), frag);
            for (const double t : fractions) {
                SCOPED_TRACE(t);
                // A new evaluator for each fraction has nothing measured before, which makes it
                // the reference for the one that is asked repeatedly.
                const EvaluatorHolder<EvaToolpathFrag> fresh = FragEvaluator(f.Database(), frag);
                double distance = t * fresh->GetFragLength();
                Cxyz<double> axis{0, 0, 1};
                // The comparison is exact: reused lengths may not shift a position even in the
                // last digit.
                EXPECT_EQ(asked->GetFragPositionAtFraction(t),
                          fresh->OffsetFragPosition(fresh->GetFragStartPosition(), distance, axis));
            }
        }
}

// Directions are not brought to unit length. A line gives its whole segment vector and an arc of
// radius 2 a tangent of length 2.
TEST(EvaToolpathFrag, DirectionsAndAnglesAlongTheFrag)
{
    SToolpathFixture f;
    const EvaluatorHolder<EvaToolpathFrag> open = FragEvaluator(
        f.Database(), f.AddWholePassFrag(f.AddToolpath({{0, 0, 0}, {4, 0, 0}}, {{0, 1}})));
    // At the open end: the direction of the segment before it, not its reverse.
    EXPECT_EQ(open->EvaluateFragPosition(open->GetFragEndPosition(), true),
              (Cxyz<double>{4, 0, 0}));
    // The angle is in degrees between the frag's direction and the direction to the point:
    // straight ahead is 0, behind is 180.
    EXPECT_DOUBLE_EQ(open->AngleToPointFromFrag(open->GetFragStartPosition(), {9, 0, 0}), 0);
    EXPECT_NEAR(open->AngleToPointFromFrag(open->GetFragStartPosition(), {-9, 0, 0}), 180, 1e-9);
    const EvaluatorHolder<EvaToolpathFrag> closed =
        FragEvaluator(f.Database(), f.AddWholePassFrag(f.AddToolpath(kSquare, {{0, 1, 2, 3, 0}})));
    // The end of a closed frag is also its start, so the direction is that of the first segment,
    // (2, 0, 0), and not that of the last, which runs along -y.
    EXPECT_EQ(closed->EvaluateFragPosition(closed->GetFragEndPosition(), true),
              (Cxyz<double>{2, 0, 0}));
    const EvaluatorHolder<EvaToolpathFrag> arc = FragEvaluator(
        f.Database(), f.AddWholePassFrag(f.AddToolpath({{2, 0, 0}, {0, 0, 0}, {-2, 0, 0}},
                                                       {{0, kClockwiseEntry | 1, 2}})));
    // Clockwise from (2, 0): heading -y.
    EXPECT_EQ(arc->EvaluateFragPosition(arc->GetFragStartPosition(), true),
              (Cxyz<double>{0, -2, 0}));
}

// A closed frag can be entered anywhere, an open one only at its ends, and the entry distance
// reflects this.
TEST(EvaToolpathFrag, NearestPositionsAndEntry)
{
    SToolpathFixture f;
    const EvaluatorHolder<EvaToolpathFrag> square =
        FragEvaluator(f.Database(), f.AddWholePassFrag(f.AddToolpath(kSquare, {{0, 1, 2, 3, 0}})));
    // With true only the plan distance counts, so the height 5 does not matter. Index 2 ends the
    // right edge, from (2, 0) to (2, 2).
    const FragPosition near = square->FindNearestFragPosition({3, 1, 5}, true);
    EXPECT_EQ(near.point, (Cxyz<double>{2, 1, 0}));
    EXPECT_EQ(near.index, 2u);
    EXPECT_DOUBLE_EQ(square->SquaredDistanceToFragEntry({3, 1, 0}), 1);
    const EvaluatorHolder<EvaToolpathFrag> line = FragEvaluator(
        f.Database(), f.AddWholePassFrag(f.AddToolpath({{0, 0, 0}, {4, 0, 0}}, {{0, 1}})));
    // The line itself passes 1 below the point, but the nearer end is 2 along and 1 across, so the
    // square is 4 + 1.
    EXPECT_DOUBLE_EQ(line->SquaredDistanceToFragEntry({2, 1, 0}), 5);
    // The line covers the whole bottom edge of the square, so every point from (0, 0) to (2, 0) is
    // a pair at distance 0. Of these (2, 0) is the nearest to the given (3, 3).
    const auto pair =
        EvaToolpathFrag::ClosestPointPairOfFrags(*line.Get(), *square.Get(), {3, 3, 0}, true);
    EXPECT_EQ(pair.first, (Cxyz<double>{2, 0, 0}));
    EXPECT_EQ(pair.second, (Cxyz<double>{2, 0, 0}));
    EXPECT_EQ(line->GetDiameter(), -1);
}

// The nearest positions of a closed frag that starts and ends halfway up the
// square's right edge, and of a line whose first segment has no length: the
// edge is walked in two pieces of one grid index, told apart by the wrap, and
// the line's start is offered by its first usable segment. An evaluator reads
// the segments once, so every answer is asked twice, in both orders.
TEST(EvaToolpathFrag, NearestPositionsOfEveryPieceWhateverWasAskedBefore)
{
    SToolpathFixture f;
    const CEntityKey squarePath = f.AddToolpath(kSquare, {{0, 1, 2, 3, 0}});
    // Used as both start and end, so the frag runs once round the square from the middle of its
    // right edge.
    const FragPosition halfway{2, {2, 1, 0}, FragPosition::kInterior};
    CEntityKey loopKey = kNoEntity;
    CreateFragOfToolpath(loopKey, f.Database(), squarePath, 0, false, halfway, false, halfway, true,
                         false, true);
    const EvaluatorHolder<EvaToolpathFrag> loop = FragEvaluator(f.Database(), loopKey);
    const EvaluatorHolder<EvaToolpathFrag> line = FragEvaluator(
        f.Database(),
        f.AddWholePassFrag(f.AddToolpath({{0, 0, 0}, {0, 0, 0}, {4, 0, 0}}, {{0, 1, 2}})));
    struct Case
    {
        const char* name;
        // Points into the holders above, which must stay alive as long as the table does.
        const CFragQueries* frag;
        Cxyz<double> point;
        bool planOnly;
        FragPosition expected;
    };
    // The first three points lie beside the right edge, where both pieces have index 2, so only
    // the point and the code tell the answers apart. The height 7 in the third is ignored because
    // the search is in plan.
    const Case cases[] = {
        {"the frag's start wins the tie with its end",
         loop.Get(),
         {3, 1, 0},
         true,
         {2, {2, 1, 0}, FragPosition::kStart}},
        {"on the piece after the start",
         loop.Get(),
         {3, 1.5, 0},
         true,
         {2, {2, 1.5, 0}, FragPosition::kInterior}},
        {"on the piece before the end",
         loop.Get(),
         {3, 0.5, 7},
         true,
         {2, {2, 0.5, 0}, FragPosition::kInterior}},
        {"a corner between", loop.Get(), {-1, 3, 0}, true, {3, {0, 2, 0}, FragPosition::kInterior}},
        {"in space, the top edge",
         loop.Get(),
         {1, 2.5, 0},
         false,
         {3, {1, 2, 0}, FragPosition::kInterior}},
        {"a line's start after a segment of no length",
         line.Get(),
         {-1, 1, 0},
         true,
         {2, {0, 0, 0}, FragPosition::kStart}},
        {"and along it", line.Get(), {3, -1, 0}, true, {2, {3, 0, 0}, FragPosition::kInterior}},
    };
    // The second round runs through the table backwards, so most questions then follow a different
    // one.
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[round == 0 ? k : std::size(cases) - 1 - k];
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.frag->FindNearestFragPosition(c.point, c.planOnly), c.expected);
        }
}

// The frag is reversed, so the copy begins at (-2, 0). Reversal also moves the arc's centre entry
// from grid place 2 to place 1, because the centre must still stand between the arc's two ends.
TEST(EvaToolpathFrag, AppendToGridCopiesTheFragInItsOwnDirection)
{
    SToolpathFixture f;
    const CEntityKey path = f.AddToolpath({{3, 0, 0}, {2, 0, 0}, {0, 0, 0}, {-2, 0, 0}},
                                          {{0, 1, kClockwiseEntry | 2, 3}});
    const EvaluatorHolder<EvaToolpathFrag> eva =
        FragEvaluator(f.Database(), f.AddWholePassFrag(path, 0, true));
    TMsArray points;
    TGridC grid;
    eva->AppendToGrid(points, grid);
    ASSERT_EQ(points.PointCount(), 4u);
    EXPECT_EQ(points.Point(0), (Cxyz<float>{-2, 0, 0}));
    EXPECT_EQ(points.Point(1), (Cxyz<float>{0, 0, 0}));
    EXPECT_EQ(points.Point(3), (Cxyz<float>{3, 0, 0}));
    // Walked the other way the arc turns anticlockwise.
    EXPECT_EQ(grid.GetGridVal(1).Kind(), 5);
    // Place 2 is now the arc's other end, a plain entry.
    EXPECT_FALSE(grid.GetGridVal(2).IsArcCentre());
    const EvaluatorHolder<EvaToolpathFrag> square =
        FragEvaluator(f.Database(), f.AddWholePassFrag(f.AddToolpath(kSquare, {{0, 1, 2, 3, 0}})));
    TMsArray loopPoints;
    TGridC loop;
    square->AppendToGrid(loopPoints, loop);
    // A closed frag repeats its first point in the grid only: five entries refer to four points.
    EXPECT_EQ(loopPoints.PointCount(), 4u);
    EXPECT_EQ(loop.count, 5u);
    EXPECT_TRUE(loop.closed);
}

// The half turn runs over the top of a circle of radius 2. From (0, -1) its top is 3 away and its
// ends only 2.236, so the answer lies inside the arc and cannot be found from the ends alone.
TEST(EvaToolpathFrag, FarthestPlaceAndPlaceAtARadius)
{
    SToolpathFixture f;
    const EvaluatorHolder<EvaToolpathFrag> arc = FragEvaluator(
        f.Database(), f.AddWholePassFrag(f.AddToolpath({{2, 0, 0}, {0, 0, 0}, {-2, 0, 0}},
                                                       {{0, kAnticlockwiseEntry | 1, 2}})));
    // The far side of the half turn from a point below its centre.
    const FragPosition far = arc->FindFarthestFragPosition2D({0, -1, 0});
    EXPECT_NEAR(far.point.x, 0, 1e-12);
    EXPECT_NEAR(far.point.y, 2, 1e-12);
    // Seen from the centre all places are equally far, and the arc's end is the answer.
    EXPECT_EQ(arc->FindFarthestFragPosition2D({0, 0, 0}).point, (Cxyz<double>{-2, 0, 0}));

    const EvaluatorHolder<EvaToolpathFrag> line = FragEvaluator(
        f.Database(), f.AddWholePassFrag(f.AddToolpath({{0, 0, 0}, {10, 0, 0}}, {{0, 1}})));
    // Starts true, so that the false below shows the call has written it.
    bool reachedEnd = true;
    // The places 3 away from (5, 0) are x = 2 and x = 8. A positive radius searches forwards from
    // the start and finds 2; a negative one searches backwards from the end and finds 8.
    const FragPosition at =
        line->OffsetFragPositionToRadius(line->GetFragStartPosition(), {5, 0, 0}, 3, reachedEnd);
    EXPECT_FALSE(reachedEnd);
    EXPECT_DOUBLE_EQ(at.point.x, 2);
    const FragPosition back =
        line->OffsetFragPositionToRadius(line->GetFragEndPosition(), {5, 0, 0}, -3, reachedEnd);
    EXPECT_DOUBLE_EQ(back.point.x, 8);
    // No place on the line is more than 5 from the centre, so radius 20 is never met and the walk
    // runs out.
    line->OffsetFragPositionToRadius(line->GetFragStartPosition(), {5, 0, 0}, 20, reachedEnd);
    EXPECT_TRUE(reachedEnd);
    // Radius 0 asks for no walk: the position comes back unchanged and the end does not count as
    // reached.
    EXPECT_EQ(
        line->OffsetFragPositionToRadius(line->GetFragStartPosition(), {5, 0, 0}, 0, reachedEnd),
        line->GetFragStartPosition());
    EXPECT_FALSE(reachedEnd);
    // An arc that leaves and re-enters the circle answers the re-entry.
    const FragPosition onArc =
        arc->OffsetFragPositionToRadius(arc->GetFragStartPosition(), {0, 2, 0}, 2, reachedEnd);
    EXPECT_FALSE(reachedEnd);
    // The two circles cross at x = 1.732 and x = -1.732, both at y = 1, so the sign of x tells
    // which crossing was answered.
    EXPECT_LT(onArc.point.x, 0);
}

namespace {
// A whole-pass frag of a toolpath of the arrays held here, standing for the
// given toolpath kind.
CEntityKey TestFrag(CEntityDatabase& database, std::vector<Cxyz<float>> points,
                    std::vector<std::uint64_t> codes, std::int32_t type = kTypeTessToolpathMill)
{
    // The two empty lists leave the optional arrays of the test toolpath out.
    return CreateTestFrag(database, {std::move(points), std::move(codes), {}, {}}, type);
}

EvaluatorHolder<EvaToolpathFrag> Evaluate(CEntityDatabase& database, CEntityKey frag)
{
    return EvaluatorHolder<EvaToolpathFrag>(database, frag, IdentityOrientation(), 0);
}

// A committed horizontal-area kind of one straight pass, with its diameter
// and companion.
template <class T>
CEntityKey AreaToolpath(CEntityDatabase& database, std::int32_t type, double diameter,
                        CEntityKey companion = kNoEntity)
{
    // The type number has to suit the class T, because the holder creates the entity by number and
    // then treats it as a T.
    CEntityKey key = kNoEntity;
    {
        // Diameter and companion are set while the holder is open; the commit follows only after
        // its scope has ended.
        CEntityHolderW<T> toolpath(&database, static_cast<std::uint32_t>(type), key);
        MsArray points;
        points.AppendPoint({0, 0, 0});
        points.AppendPoint({4, 0, 0});
        std::vector<CGridVal> values{CGridVal::FromCode(0), CGridVal::FromCode(1)};
        toolpath->AppendPasses(points, ToStoredGrid(TGridC(values.data(), values.size())));
        toolpath->diameter = diameter;
        toolpath->companionKey = companion;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Keeps the points with their tags in order of arrival, so a test can compare the whole sequence
// at once.
struct SRecordingSink : CGeometrySink
{
    void AddPoint(const Cxyz<double>& point, std::uint64_t tag) override
    {
        points.emplace_back(point, tag);
    }
    std::vector<std::pair<Cxyz<double>, std::uint64_t>> points;
};
}  // namespace

TEST(EvaToolpathFrag, ClosestPairOfTwoFrags)
{
    CEntityDatabase database;
    // The iterators walk the evaluators, so both holders are kept in named variables until the
    // search is over. The positions are returned by value and outlive them.
    const auto pair = [&](CEntityKey a, CEntityKey b) {
        const EvaluatorHolder<EvaToolpathFrag> ea = Evaluate(database, a);
        const EvaluatorHolder<EvaToolpathFrag> eb = Evaluate(database, b);
        CFragIterator wa(*ea.Get(), false), wb(*eb.Get(), false);
        return FindClosestPositionPair2D(wa, wb);
    };
    // Crossing at (5, 0) away from every end: the nearest approach of an
    // end, B's start 3 from A, is what counts.
    const CEntityKey along = TestFrag(database, {{0, 0, 0}, {10, 0, 0}}, {0, 1});
    const CEntityKey across = TestFrag(database, {{5, -3, 0}, {5, 4, 0}}, {0, 1});
    // The ends of the first frag are 5 from the second, and the ends of the second are 3 and 4
    // from the first, so 3 wins.
    auto found = pair(along, across);
    EXPECT_EQ(found.first.point, (Cxyz<double>{5, 0, 0}));
    EXPECT_EQ(found.second.point, (Cxyz<double>{5, -3, 0}));
    EXPECT_EQ(found.second.code, FragPosition::kStart);

    // A line passing a half circle of radius 2 about (0, 0, 2): the line's
    // point beside the centre, the arc's at the centre's height; on a rising
    // line its point keeps the line's height there.
    const CEntityKey arc =
        TestFrag(database, {{2, 0, 2}, {0, 0, 2}, {-2, 0, 2}}, {0, kAnticlockwiseArc | 1, 2});
    // The line passes the centre at its middle, x = 0. Rising from 1 to 3 it has height 2 there,
    // and the level one stays at 1.
    const struct
    {
        float startHeight, endHeight;
        double height;
    } lines[] = {{1, 1, 1}, {1, 3, 2}};
    for (const auto& c : lines) {
        SCOPED_TRACE(c.endHeight);
        const CEntityKey line =
            TestFrag(database, {{-5, 3, c.startHeight}, {5, 3, c.endHeight}}, {0, 1});
        // Swapping the arguments swaps the two answers but must not change the places found.
        for (const bool lineFirst : {true, false}) {
            found = lineFirst ? pair(line, arc) : pair(arc, line);
            const FragPosition& onLine = lineFirst ? found.first : found.second;
            const FragPosition& onArc = lineFirst ? found.second : found.first;
            EXPECT_NEAR(onLine.point.x, 0, 1e-12);
            EXPECT_EQ(onLine.point.y, 3);
            EXPECT_NEAR(onLine.point.z, c.height, 1e-12);
            EXPECT_EQ(onLine.code, FragPosition::kInterior);
            EXPECT_NEAR(onArc.point.x, 0, 1e-12);
            EXPECT_NEAR(onArc.point.y, 2, 1e-12);
            EXPECT_EQ(onArc.point.z, 2);
        }
    }

    // Arcs of no known form offer nothing: both positions stay unset.
    const CEntityKey plain =
        TestFrag(database, {{2, 0, 0}, {0, 0, 0}, {-2, 0, 0}}, {0, 0xC000000 | 1, 2});
    // Tried in both places, since an arc without a form has to be passed over as the first frag
    // and as the second.
    for (const auto& [a, b] : {std::pair{plain, along}, std::pair{along, plain}}) {
        found = pair(a, b);
        EXPECT_EQ(found.first.code, FragPosition::kUnset);
        EXPECT_EQ(found.second.code, FragPosition::kUnset);
        EXPECT_EQ(found.first.index, FragPosition::kUnsetIndex);
    }
}

// An area clear toolpath takes the diameter of its companion when it has one, here 3 instead of
// its own 5. A horizontal area keeps its own 7.5 either way, and a mill toolpath has none and
// gives -1.
TEST(EvaToolpathFrag, AreaDiameterOfTheLinkedToolpath)
{
    CEntityDatabase database;
    const CEntityKey other = AreaToolpath<CTessToolpathHorizontalArea>(database, 5114, 3);
    const struct
    {
        const char* name;
        CEntityKey toolpath;
        std::int32_t type;
        double diameter;
    } cases[] = {
        {"horizontal area", AreaToolpath<CTessToolpathHorizontalArea>(database, 5114, 7.5), 5114,
         7.5},
        {"horizontal area, linked, keeps its own",
         AreaToolpath<CTessToolpathHorizontalArea>(database, 5114, 7.5, other), 5114, 7.5},
        {"area clear", AreaToolpath<CTessToolpathAreaClear>(database, 5113, 5), 5113, 5},
        {"area clear, linked", AreaToolpath<CTessToolpathAreaClear>(database, 5113, 5, other), 5113,
         3},
        {"mill", CreateTestToolpath(database, {{{0, 0, 0}, {1, 0, 0}}, {0, 1}, {}, {}}), 5076, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey frag = CreateWholePassFrag(database, c.toolpath, c.type);
        EXPECT_EQ(Evaluate(database, frag)->GetFragAreaDiameter(), c.diameter);
    }
}

// The plane shifts x by 10 and both orientations are the identity, so the shift is the only
// change. The copy does not keep the source's area clear kind: the new frag and its toolpath are
// both of the mill kind.
TEST(EvaToolpathFrag, TransformedFragLiesOnANewMillToolpath)
{
    CEntityDatabase database;
    const CEntityKey plane = AddTestWorkPlane(database, {1, 10, 0, 0, 0});
    const CEntityKey source = TestFrag(database, {{0, 0, 0}, {4, 0, 0}, {4, 4, 1}}, {0, 1, 2},
                                       kTypeTessToolpathAreaClear);
    const Quaternion identity = IdentityOrientation();
    CEntityKey out = kNoEntity;
    // The check binds out by reference and compares after the call, so it sees the key that the
    // call has written.
    EXPECT_EQ(Evaluate(database, source)
                  ->CreateTransformedFrag(out, plane, kNoEntity, identity, identity),
              out);
    CEntityStore& store = database.GetEntityStore();
    ASSERT_NE(out, kNoEntity);
    EXPECT_TRUE(store.IsCommitted(out));
    const EvaluatorHolder<EvaToolpathFrag> image = Evaluate(database, out);
    EXPECT_EQ(image->GetFrag().toolpathType, kTypeTessToolpathMill);
    EXPECT_EQ(store.GetEntityType(image->GetFrag().toolpathKey), kTypeTessToolpathMill);
    EXPECT_TRUE(store.IsCommitted(image->GetFrag().toolpathKey));
    // The image is read back as geometry, which checks the stored points and the grid that links
    // them together.
    SRecordingSink sink;
    image->WriteGeometry(sink);
    std::vector<Cxyz<double>> points;
    for (const auto& [p, tag] : sink.points)
        points.push_back(p);
    EXPECT_EQ(points, (std::vector<Cxyz<double>>{{10, 0, 0}, {14, 0, 0}, {14, 4, 1}}));

    // A toolpath kind the database cannot make refuses the copy.
    const CEntityKey unknown = TestFrag(database, {{0, 0, 0}, {1, 0, 0}}, {0, 1}, 31337);
    EXPECT_EQ(FailureText([&] {
                  Evaluate(database, unknown)
                      ->CreateTransformedFrag(out, plane, kNoEntity, identity, identity);
              }).rfind("Failed to create new entity.", 0),
              0u);
}

// A segment's points are tagged with the grid index that ends it: 1 for the line, and 3 for the
// helix, because its centre takes index 2.
TEST(EvaToolpathFrag, GeometryGoesToTheSinkTaggedByGridIndex)
{
    CEntityDatabase database;
    // A line, then a half-circle helix rising 1 about the origin.
    const CEntityKey frag = TestFrag(database, {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {-2, 0, 1}},
                                     {0, 1, kAnticlockwiseArc | 2, 3});
    SRecordingSink sink;
    Evaluate(database, frag)->WriteGeometry(sink);
    SRecordingSink helix;
    // The expected points come from the same routine given the same ends, so the test does not fix
    // how many chords a helix gets.
    PolylineSink::AddHelix(helix, false, {2, 0, 0}, {0, 0, 0}, {-2, 0, 1}, true, 3);
    std::vector<std::pair<Cxyz<double>, std::uint64_t>> expected{{{0, 0, 0}, 1}, {{2, 0, 0}, 1}};
    expected.insert(expected.end(), helix.points.begin(), helix.points.end());
    EXPECT_EQ(sink.points, expected);
    // Shows that the helix really was divided, since an empty or single-chord result would make
    // the comparison above say little.
    ASSERT_GT(helix.points.size(), 2u);
    // The last chord finishes exactly on the stored end, height included.
    EXPECT_EQ(helix.points.back().first, (Cxyz<double>{-2, 0, 1}));
}
