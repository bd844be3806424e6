/*
 * Runs the engine that drives a tool along given curves and compares its passes with plain
 * geometry: lengths, distances to the curve, heights and the direction of travel. Most tests share
 * one setting, a flat end mill of diameter 10 with smoothing and trimming off, far above the floor
 * and well inside the boundary, so that only the curve and its offset shape the result. The side
 * is relative to the direction of the curve, 1 for its left and 2 for its right, so reversing a
 * curve swaps inside and outside. The later tests cover curves that are skipped or refused,
 * offsets that cross themselves, and trimming.
 */
#include "plans/Utility/EvaMachineAlongCurvePlan.h"
#include "plans/Utility/MachiningUtilityPlans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/MathConstants.h"
#include "Support/FailureText.h"
#include "plans/Utility/MachiningUtilityFixture.h"

using namespace MachParam;

namespace {
// The square 0..100 run clockwise seen from above.
const std::vector<Cxyz<float>> kClockwiseSquare = {
    {0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}, {0, 0, 0}};

struct SAlongCurveFixture : SMachiningUtilityDatabase
{
    // A flat end mill D10 over a floor far below, boundaries round
    // everything, the curves given and the texts on top.
    CEntityKey MakePlan(const std::vector<CEntityKey>& curves,
                        std::vector<std::pair<std::int32_t, CString>> texts = {})
    {
        // With diameter 10 and corner radius 0 the offset is exactly 5 when no thickness is set,
        // which is where the 5 in the tests below comes from.
        texts.insert(texts.begin(), {{kParamToolCutterDiameter, "10"},
                                     {ToolShaftRadius, "5"},
                                     {kParamToolCornerRadius, "0"},
                                     {PosSmoothEnabled, "false"},
                                     {EnableTrimToBoundaries, "false"}});
        const CEntityKey plan =
            MakeKindPlan(kTypeMachineAlongCurvePlan, texts,
                         MakeBoundaries({Box(-200, 300, -200, 300)}), MakeFlatSurfaces(-50));
        // The curves come from a source plan of their own, so they are bound after the plan has
        // been made.
        BindInput(plan, kParamCurves, MakeCurvesPlan(curves));
        return plan;
    }

    bool Run(CEntityKey plan)
    {
        EvaMachineAlongCurvePlan engine(database, plan);
        return engine.Evaluate(nullptr);
    }
};

TEST(CMachineAlongCurvePlan, FullOffsetAndDepthFollowTheSideAndThicknesses)
{
    struct SCase
    {
        const char* side;
        const char* thickness;
        const char* thicknessXY;
        double offset;
    };
    // The offset is the tool radius plus both thicknesses: 5 + 1 + 0.5 = 6.5, negative on side 2.
    // On side 0 it stays 0 even though thicknesses are set.
    const SCase cases[] = {
        {"0", "1", "0.5", 0},   {"1", "0", "0", 5},      {"2", "0", "0", -5},
        {"1", "1", "0.5", 6.5}, {"2", "1", "0.5", -6.5},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.side);
        SAlongCurveFixture f;
        const CEntityKey plan = f.MakePlan({}, {{kParamAlongCurveSide, c.side},
                                                {7751, c.thickness},
                                                {ToolThicknessXY, c.thicknessXY},
                                                {ToolThicknessZ, "0.25"},
                                                {kParamAlongCurveDepth, "3"}});
        EXPECT_DOUBLE_EQ(f.Real(plan, kParamAlongCurveFullOffset), c.offset);
        // This value follows the size of the offset, not its sign: 6.5 and -6.5 both give 6.565,
        // and side 0 gives 0.
        EXPECT_DOUBLE_EQ(f.Real(plan, 7803), std::max(0.0, std::fabs(c.offset) * 1.01));
        // The thickness in Z is taken off the depth: 3 - 0.25 = 2.75, on every side.
        EXPECT_DOUBLE_EQ(f.Real(plan, kParamAlongCurveFullDepth), 2.75);
    }
}

TEST(CMachineAlongCurvePlan, TheTrimWeaveRefusesAResolutionOfZero)
{
    SAlongCurveFixture f;
    const CEntityKey plan = f.MakePlan({});
    // The default has to be valid first, so that the refusal below is due to the zero.
    EXPECT_TRUE(f.Valid(plan, MachWeaveResolution));
    f.SetText(plan, MachWeaveResolution, "0");
    EXPECT_FALSE(f.Valid(plan, MachWeaveResolution));
}

TEST(EvaMachineAlongCurvePlan, ClosedSquareLeftOfItsClockwiseRunIsOffsetOutwardsWithCornerArcs)
{
    // Reversed, the curve runs counter-clockwise before it is offset: the
    // outside is then on its right.
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        SAlongCurveFixture f;
        // Side and direction are changed together, so both rounds give the same outline outside
        // the square and differ only in the direction it is run.
        const CEntityKey plan = f.MakePlan({f.MakeCurve(kClockwiseSquare)},
                                           {{kParamAlongCurveSide, reverse ? "2" : "1"},
                                            {kParamAlongCurveReverse, reverse ? "true" : "false"}});
        ASSERT_TRUE(f.Run(plan));
        const SPatternOutput out = f.Read(plan);
        ASSERT_EQ(out.passes.size(), 1u);
        EXPECT_EQ(out.passes[0].toolpathType, 5099);
        EXPECT_EQ(out.passes[0].toolpathNumber, 0);
        const std::vector<CEntityKey> frags = f.OutputFrags(plan, MachiningPasses);
        const SWalkedFrag walked = f.Walk(frags.at(0));
        EXPECT_TRUE(walked.closed);
        // Four straight sides of 100 plus a quarter circle of radius 5 at each corner, together
        // one full circle: 400 + 31.42 = 431.42.
        EXPECT_NEAR(walked.length, 400 + 10 * Pi, 0.01);
        int arcs = 0;
        double turn = 0;  // the signed area, positive counter-clockwise
        for (const SWalkedSegment& s : walked.segments) {
            // Each segment adds its cross product, arcs by their chords. The sum is twice the
            // enclosed area, but only its sign is used, and the chords do not change that.
            turn += s.start.x * s.end.y - s.end.x * s.start.y;
            EXPECT_NEAR(DistanceToPolygon(kClockwiseSquare, s.end), 5, 1e-3);
            EXPECT_NEAR(s.end.z, 0, 1e-6);
            if (s.arc) {
                ++arcs;
                EXPECT_NEAR(s.radius, 5, 1e-3);
                // The centre of a corner arc is the corner itself, so its distance to the square
                // is 0.
                EXPECT_NEAR(DistanceToPolygon(kClockwiseSquare, s.centre), 0, 1e-3);
            }
        }
        EXPECT_EQ(arcs, 4);
        // The curve's own sense, clockwise, and the reverse of it.
        EXPECT_EQ(turn < 0, !reverse);
    }
}

TEST(EvaMachineAlongCurvePlan, ReversedWithoutChangingSidesTheOffsetGoesInside)
{
    SAlongCurveFixture f;
    const CEntityKey plan =
        f.MakePlan({f.MakeCurve(kClockwiseSquare)},
                   {{kParamAlongCurveSide, "1"}, {kParamAlongCurveReverse, "true"}});
    ASSERT_TRUE(f.Run(plan));
    const std::vector<CEntityKey> frags = f.OutputFrags(plan, MachiningPasses);
    ASSERT_EQ(frags.size(), 1u);
    const SWalkedFrag walked = f.Walk(frags[0]);
    // 5 inside on every side, the square runs from 5 to 95: 4 * 90 = 360. At inner corners the
    // straight offsets meet, so there are no arcs.
    EXPECT_NEAR(walked.length, 360, 1e-3);
    for (const SWalkedSegment& s : walked.segments) {
        EXPECT_FALSE(s.arc);
        EXPECT_GE(s.end.x, 5 - 1e-4);
        EXPECT_LE(s.end.x, 95 + 1e-4);
    }
}

TEST(EvaMachineAlongCurvePlan, SideZeroLiesOnTheCurveAtTheFullDepth)
{
    SAlongCurveFixture f;
    const std::vector<Cxyz<float>> open = {{0, 0, 1}, {30, 0, 1}, {30, 20, 2}};
    // No side is given, so this also relies on the plan's default leaving the pass on the curve.
    const CEntityKey plan =
        f.MakePlan({f.MakeCurve(open)}, {{kParamAlongCurveDepth, "3"}, {ToolThicknessZ, "0.5"}});
    ASSERT_TRUE(f.Run(plan));
    const std::vector<CEntityKey> frags = f.OutputFrags(plan, MachiningPasses);
    ASSERT_EQ(frags.size(), 1u);
    const SWalkedFrag walked = f.Walk(frags[0]);
    EXPECT_FALSE(walked.closed);
    // The second leg goes 20 in y and 1 up: its length is 20.025, for a total of 50.025.
    EXPECT_NEAR(walked.length, 30 + std::hypot(20.0, 1.0), 1e-3);
    ASSERT_FALSE(walked.segments.empty());
    EXPECT_NEAR(walked.segments.front().start.x, 0, 1e-4);
    // The full depth is 3 - 0.5 = 2.5 and is added to the height of the curve, so the pass runs
    // from 3.5 to 4.5 and keeps the climb of the curve.
    EXPECT_NEAR(walked.segments.front().start.z, 1 + 2.5, 1e-4);
    EXPECT_NEAR(walked.segments.back().end.y, 20, 1e-4);
    EXPECT_NEAR(walked.segments.back().end.z, 2 + 2.5, 1e-4);
}

TEST(EvaMachineAlongCurvePlan, EveryChainIsAToolpathNumberedAfterThoseWritten)
{
    // Two 40 by 40 rooms joined by a corridor 4 wide: 5 inside, the
    // corridor closes and the offset falls into one loop per room.
    const std::vector<Cxyz<float>> rooms = {
        {0, 0, 0},   {40, 0, 0},  {40, 18, 0}, {60, 18, 0}, {60, 0, 0}, {100, 0, 0}, {100, 40, 0},
        {60, 40, 0}, {60, 22, 0}, {40, 22, 0}, {40, 40, 0}, {0, 40, 0}, {0, 0, 0}};
    SAlongCurveFixture f;
    // Side 1 is the left of both curves. The square runs clockwise, so its offset lies outside;
    // the rooms run counter-clockwise, so theirs lies inside.
    const CEntityKey plan = f.MakePlan({f.MakeCurve(kClockwiseSquare), f.MakeCurve(rooms)},
                                       {{kParamAlongCurveSide, "1"}});
    ASSERT_TRUE(f.Run(plan));
    const SPatternOutput out = f.Read(plan);
    // One pass comes from the square and two from the rooms, since a corridor 4 wide has no place
    // for a tool that needs 5 on each side.
    ASSERT_EQ(out.passes.size(), 3u);
    std::vector<std::int32_t> numbers;
    for (const SWrittenPass& pass : out.passes)
        numbers.push_back(pass.toolpathNumber);
    // The numbers run on across the curves and do not start again at 0 for the second one.
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{0, 1, 2}));
    // Pass 0 belongs to the square, so only passes 1 and 2 are measured against the rooms.
    for (std::size_t i = 1; i < 3; ++i)
        for (const Cxyz<double>& p : out.passes[i].points)
            EXPECT_NEAR(DistanceToPolygon(rooms, p), 5, 1e-3) << p.x << " " << p.y;
}

TEST(EvaMachineAlongCurvePlan, CurvesThatCannotBeFollowedAreSkipped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SAlongCurveFixture f;
    // A single point has no direction and a NaN has no place, so only the third curve can be
    // followed.
    const CEntityKey plan =
        f.MakePlan({f.MakeCurve({{5, 5, 0}}), f.MakeCurve({{0, 0, 0}, {nan, 3, 0}, {10, 0, 0}}),
                    f.MakeCurve({{0, 0, 0}, {10, 0, 0}})});
    ASSERT_TRUE(f.Run(plan));
    const SPatternOutput out = f.Read(plan);
    ASSERT_EQ(out.passes.size(), 1u);
    // The skipped curves use up no number: the one that is left gets 0.
    EXPECT_EQ(out.passes[0].toolpathNumber, 0);
    const std::vector<std::string> texts = f.log.window.Texts();
    EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                           [](const std::string& t) {
                               return t.find("point that is not a finite number") !=
                                      std::string::npos;
                           }),
              texts.end());

    SAlongCurveFixture empty;
    const CEntityKey none = empty.MakePlan({});
    // No curves at all is not an error: the run succeeds with no passes.
    EXPECT_TRUE(empty.Run(none));
    EXPECT_TRUE(empty.Read(none).passes.empty());
}

TEST(EvaMachineAlongCurvePlan, CurvesOfAnotherClassAreRefused)
{
    SAlongCurveFixture f;
    const CEntityKey plan =
        f.MakePlan({f.MakeBoundaries({SMachiningBaseDatabase::Box(0, 1, 0, 1)})});
    // A curve with bad points is skipped, but an entity of the wrong class ends the run with this
    // failure.
    EXPECT_NE(FailureText([&] { f.Run(plan); }).find("Record is not of the expected type."),
              std::string::npos);
}

TEST(EvaMachineAlongCurvePlan, AnOffsetThatCrossesItselfIsLoggedAndToldWithoutWaiting)
{
    // A hairpin 2 wide offset by 5 into its inside; it climbs, so its
    // loops are left in and reported.
    const std::vector<Cxyz<float>> zigzag = {{0, 0, 0}, {20, 0, 0}, {20, 2, 0.5f}, {0, 2, 0.5f}};
    SAlongCurveFixture f;
    const CEntityKey plan = f.MakePlan({f.MakeCurve(zigzag)}, {{kParamAlongCurveSide, "1"}});
    ASSERT_TRUE(f.Run(plan));
    // The doubtful passes are kept in the output: the user is told about them, but the run does
    // not discard them.
    EXPECT_FALSE(f.Read(plan).passes.empty());
    const std::vector<CCollectingLogWindow::SLine> lines = f.log.window.Lines();
    // The two messages are looked for separately, so their order does not matter: one is a warning
    // that gives the position, the other a general notice.
    bool loop = false, told = false;
    for (const auto& line : lines) {
        loop = loop || (line.level == kLogWarning &&
                        line.text.find("The toolpath may contain a loop or gouge at (X=") !=
                            std::string::npos);
        told = told || line.text.find("The toolpath may contain loops. Please check the database "
                                      "window for details") != std::string::npos;
    }
    EXPECT_TRUE(loop);
    EXPECT_TRUE(told);
}

TEST(EvaMachineAlongCurvePlan, TrimmingGrowsTheConstraintBoundariesIntoTheTrimOutput)
{
    SAlongCurveFixture f;
    // MakePlan is not used because it switches trimming off and puts the boundary far outside.
    // This box cuts through the square at x = 50.
    const CEntityKey plan =
        f.MakeKindPlan(kTypeMachineAlongCurvePlan,
                       {{kParamToolCutterDiameter, "10"},
                        {ToolShaftRadius, "5"},
                        {kParamToolCornerRadius, "0"},
                        {PosSmoothEnabled, "false"},
                        {kParamAlongCurveSide, "1"}},
                       f.MakeBoundaries({SMachiningBaseDatabase::Box(-20, 50, -20, 120)}),
                       f.MakeFlatSurfaces(-50));
    f.BindInput(plan, kParamCurves, f.MakeCurvesPlan({f.MakeCurve(kClockwiseSquare)}));
    {
        CEntityHolderW<CPlanBase> p;
        p.Attach(&f.database, plan);
        // The trim output is added by hand, empty, before the run, so that the grown boundaries
        // have a place to be written to.
        p->Outputs().push_back(
            {static_cast<std::uint32_t>(kOutputTrimBoundaries), kOutputKind,
             f.MakeCollection<CTessBoundaryCollection>(kTypeTessBoundaryCollection), true});
    }
    EXPECT_EQ(f.String(plan, HaveBoundarySelected), "Unknown");
    ASSERT_TRUE(f.Run(plan));
    const std::vector<CEntityKey> trim = f.OutputFrags(plan, kOutputTrimBoundaries);
    ASSERT_EQ(trim.size(), 1u);
    // The box repeats its first corner at the end, so that the closing side counts in the
    // distance.
    const std::vector<Cxyz<float>> box = {
        {-20, -20, 0}, {50, -20, 0}, {50, 120, 0}, {-20, 120, 0}, {-20, -20, 0}};
    const SWalkedFrag grown = f.Walk(trim[0]);
    ASSERT_FALSE(grown.segments.empty());
    for (const SWalkedSegment& s : grown.segments)
        EXPECT_NEAR(DistanceToPolygon(box, s.end), 5.05, 0.2) << s.end.x << " " << s.end.y;
    // The passes keep to the grown box: nothing beyond x = 55.05.
    const SPatternOutput out = f.Read(plan);
    // Without trimming the offset would reach x = 105, 5 beyond the square. The limit is the side
    // of the box at 50 plus the growth of 5.05, so it only holds if the grown box did the
    // trimming.
    ASSERT_FALSE(out.passes.empty());
    for (const SWrittenPass& pass : out.passes)
        for (const Cxyz<double>& p : pass.points)
            EXPECT_LE(p.x, 55.05 + 0.2);
}
}  // namespace
