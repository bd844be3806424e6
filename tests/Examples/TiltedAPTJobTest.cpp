#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Support/CanonMoves.h"
#include "Support/ExampleJobRun.h"
#include "Support/JobMacroText.h"
#include "Support/PartGougeCheck.h"

// A finishing of the example insert with its tool turned 20 degrees about
// X and 30 about Y, linked and posted as G-code, and its passes written as
// an APT program. Both give the tip in the part's frame, where the shop
// sets the tool along its turn of +Z.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

constexpr double kA = 20, kB = 30;        // degrees, the tool's turn
constexpr double kBallRadius = 3;         // mm, the example ball nose D6
constexpr double kTolerance = 0.01;       // mm, the plan's
constexpr double kWordRounding = 0.0001;  // mm, half the G-code's last decimal, and more

const std::string kJob = R"(include "examples/machine-job.mco"
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory"], [s: Quoted(".")], false);
)" + MacroTessellatedModel("examples/parts/insert.stl") +
                         R"(
    entity ekRegion = BoundaryPlan(Create2DBoundary([r: -20, -15, 20, -15, 20, 15, -20, 15],
                                                    [i: 0, 1, 2, 3, 0], true), "Region");
    stringList slNames = ToolParameters();
    slNames += [s: "MachStepover", "Tolerance", "ToolARotation", "ToolBRotation"];
    stringList slValues = BallNoseD6();
    slValues += [s: "3", ")" +
                         MacroNumber(kTolerance) + "\", \"" + MacroNumber(kA) + "\", \"" +
                         MacroNumber(kB) + R"("];
    entity ekPasses = Plan(5124, [s: "Surfaces", "ConstraintBoundaries"],
                           [e: ekSurfaces, ekRegion], slNames, slValues);
    entity ekFinishing = Plan(5163, [s: "MachiningPasses"], [e: ekPasses],
                              [s: "DefaultEntityLabel"], [s: Quoted("Turned finishing")]);
    CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekFinishing])],
               [s: "PostProcessorName", "FileName"], [s: Quoted("G-code"), Quoted("./turned.ngc")],
               false);
    Plan(5238, [s: "Entities"], [e: Folder([e: ekPasses])], [s: "FileName"],
         [s: Quoted("./turned.apt")]);
    return [e: ];
}
)";

// The points of the program's "FROM" and "GOTO" statements, in order.
std::vector<SCheckPoint> APTPoints(const std::string& text)
{
    std::vector<SCheckPoint> points;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("FROM/", 0) != 0 && line.rfind("GOTO/", 0) != 0)
            continue;
        SCheckPoint p;
        char comma = 0;
        std::istringstream numbers(line.substr(5));
        if (numbers >> p.x >> comma >> p.y >> comma >> p.z)
            points.push_back(p);
    }
    return points;
}

double SegmentDistance(const SCheckPoint& p, const SCheckPoint& a, const SCheckPoint& b)
{
    const SCheckPoint ab = b - a;
    const double length = Dot(ab, ab);
    const double t = length == 0 ? 0 : std::clamp(Dot(p - a, ab) / length, 0.0, 1.0);
    return Length(p - (a + ab * t));
}

// How far the point lies from the nearest feed of the program.
double FeedPathDistance(const SCheckPoint& p, const std::vector<SCanonMove>& moves)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (const SCanonMove& move : moves) {
        if (move.kind == ECanonMoveKind::kTraverse)
            continue;
        const std::vector<SCheckPoint> samples =
            move.kind == ECanonMoveKind::kArc ? SampleMove(move, 0.01)
                                              : std::vector<SCheckPoint>{move.start, move.end};
        for (std::size_t i = 0; i + 1 < samples.size(); ++i)
            nearest = std::min(nearest, SegmentDistance(p, samples[i], samples[i + 1]));
    }
    return nearest;
}

TEST(TiltedAPTJob, TheAPTProgramGivesTheTipInThePartsFrameAsTheGCodeDoes)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const SExampleJobRun run(kSource, kJob, "--progress=none");
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const fs::path root = run.folder.Path();
    const std::vector<SCheckPoint> apt = APTPoints(SExampleJobRun::ReadWhole(root / "turned.apt"));
    ASSERT_GT(apt.size(), 100u) << SExampleJobRun::ReadWhole(root / "turned.apt");

    WriteRS274ToolTable(root / "tools.tbl", {{2, 2 * kBallRadius}});
    const SInterpretedProgram played = InterpretProgram(root / "turned.ngc", root / "tools.tbl");
    ASSERT_EQ(played.errors, "");

    // The tool stands along its turn of +Z in the part's frame.
    const double radians = std::numbers::pi / 180;
    const SCheckPoint axis =
        QuaternionRotate(QuaternionFromEulerAngles({kA * radians, kB * radians, 0}), {0, 0, 1});
    const std::vector<SPartTriangle> part =
        ReadPartTriangles(kSource / "examples/parts/insert.stl");
    const CheckToolTable tools = {
        {2, {ECheckCutterShape::kBallNose, kBallRadius, -kTolerance - kWordRounding}}};
    // What the G-code cuts is sound: the APT is measured against it.
    const SGougeReport gouges = CheckGouges(TurnedIntoToolFrame(played.moves, axis),
                                            TurnedIntoToolFrame(part, axis), tools);
    ASSERT_TRUE(gouges.Passed()) << gouges.Describe();

    const std::vector<SPartTriangle> turnedPart = TurnedIntoToolFrame(part, axis);
    const SCheckCutter ball{ECheckCutterShape::kBallNose, kBallRadius};
    double farthestOffPath = 0, deepest = 0, highest = -std::numeric_limits<double>::infinity();
    std::size_t worst = 0;
    for (std::size_t i = 0; i < apt.size(); ++i) {
        const double off = FeedPathDistance(apt[i], played.moves);
        if (off > farthestOffPath)
            farthestOffPath = off, worst = i;
        // Along the turned axis the ball at the point rests on the part.
        double gap = std::numeric_limits<double>::infinity();
        const SCheckPoint tip = TurnedIntoToolFrame(apt[i], axis);
        for (const SPartTriangle& triangle : turnedPart)
            gap = std::min(gap, CutterTriangleDistance(ball, tip, triangle));
        deepest = std::max(deepest, -gap);
        highest = std::max(highest, gap);
    }
    const SCheckPoint& at = apt[worst];
    EXPECT_LT(farthestOffPath, 2 * kWordRounding)
        << "APT point " << worst << " (" << at.x << ", " << at.y << ", " << at.z
        << ") lies off every feed of the G-code";
    EXPECT_LE(deepest, kTolerance) << "the ball along the tool axis cuts into the part";
    EXPECT_LE(highest, kTolerance) << "the ball along the tool axis stands off the part";
}
}  // namespace
