#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/HostProgram.h"
#include "Support/JobMacroText.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"

// Pencil passes as a user runs them on a part: kavrel loads a mesh of a boss
// standing on a floor, runs the pencil plan with the example ball nose inside
// a rectangle round the part, links and posts the passes, and rs274 plays the
// program back. The ball must follow the concave corner at the foot of the
// boss, all the way round, and no point of the part may come deeper into it
// than the tolerance.

namespace {
namespace fs = std::filesystem;
using V = SCheckPoint;

const fs::path kSource = KAVREL_SOURCE_DIR;
constexpr int kTool = 2;             // the example ball nose D6
constexpr double kRadius = 3;        // mm
constexpr double kBoss = 10;         // mm, the boss's radius
constexpr double kHeight = 8;        // mm, the boss's height
constexpr double kTolerance = 0.01;  // mm, the plan's
// What the program adds: rs274 reads coordinates to 0.1 um, the posted
// chords are floats.
constexpr double kProgramRounding = 0.001;

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A boss of radius 10 and height 8 with sharp edges, on a floor out to
// radius 30, in so many pieces round.
std::vector<SPartTriangle> BossOnFloor(int pieces)
{
    // The rings of the profile, from the top's centre outwards.
    const double radii[] = {0, kBoss, kBoss, 20, 30};
    const double heights[] = {kHeight, kHeight, 0, 0, 0};
    std::vector<std::vector<V>> rings;
    for (std::size_t i = 0; i < std::size(radii); ++i) {
        std::vector<V>& ring = rings.emplace_back();
        for (int k = 0; k <= pieces; ++k) {
            const double angle = 2 * std::numbers::pi * k / pieces;
            ring.push_back({radii[i] * std::cos(angle), radii[i] * std::sin(angle), heights[i]});
        }
    }
    std::vector<SPartTriangle> out;
    for (std::size_t i = 1; i < rings.size(); ++i)
        for (int k = 0; k < pieces; ++k) {
            const std::vector<V>&inner = rings[i - 1], &outer = rings[i];
            out.push_back({inner[k], outer[k], outer[k + 1]});
            if (i > 1)  // the top's centre ring is one point
                out.push_back({inner[k], outer[k + 1], inner[k + 1]});
        }
    return out;
}

std::string JobMacro(const fs::path& model)
{
    std::ostringstream m;
    m << "include \"examples/machine-job.mco\"\n"
      << "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
      << "    CreatePlan(5201, [s: ], [e: ], [s: \"ProjectTapeDirectory\", "
         "\"ProjectToolDatabase\"], [s: Quoted(\".\"), Quoted(\"examples/tools.tdb\")], "
         "false);\n"
      << MacroTessellatedModel(model.string())
      << "    entityList elOutline = Create2DBoundary([r: -35, -35, 35, -35, 35, 35, -35, 35], "
         "[i: 0, 1, 2, 3, 0], true);\n"
      << "    entity ekOutline = CreatePlan(5159, [s: \"BoundariesIn\"], "
         "[e: Create2DBoundaryCollectionEx(0, 0, 0, elOutline)], [s: ], [s: ], false);\n"
      << "    stringList slNames = ToolParameters();\n"
      << "    slNames += [s: \"Tolerance\", \"ToolThickness\"];\n"
      << "    stringList slValues = BallNoseD6();\n"
      << "    slValues += [s: \"" << kTolerance << "\", \"0\"];\n"
      << "    entity ekPencil = Plan(5135, [s: \"Surfaces\", \"ConstraintBoundaries\"], "
         "[e: ekSurfaces, ekOutline], slNames, slValues);\n"
      << "    entity ekLinked = Plan(5186, [s: \"MachiningPasses\"], [e: ekPencil], "
         "[s: \"LinkRetractStyle\"], [s: \"2\"]);\n"
      << "    entity ekPost = CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], "
         "[e: Folder([e: ekLinked])], [s: \"PostProcessorName\", \"FileName\"], "
         "[s: Quoted(\"G-code\"), Quoted(\"./pencil.ngc\")], false);\n"
      << "    return [e: ekLinked, ekPost];\n}\n";
    return m.str();
}

class PencilPassesJob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    }
};
}  // namespace

TEST_F(PencilPassesJob, FollowsTheFootOfABossAllRoundWithoutGouging)
{
    const CScratchFolder folder;
    const fs::path root = folder.Path();
    PrepareExampleJobFolder(root, kSource);
    const fs::path model = root / "boss.stl";
    WritePartTriangles(model, BossOnFloor(180));
    std::ofstream(root / "job.mco") << JobMacro(model);
    const std::string command = "cd '" + root.string() +
                                "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp "
                                "XDG_STATE_HOME=\"$PWD/state\" KAVREL_LOG_STDERR=1 '" +
                                HostProgram() + "' job.mco > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    const std::string log = ReadWhole(root / "out.txt") + ReadWhole(root / "err.txt");
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << log;
    EXPECT_EQ(log.find("Failed to"), std::string::npos) << log;
    const fs::path program = root / "pencil.ngc";
    ASSERT_TRUE(fs::exists(program)) << log;

    const SPartCheckReport report = CheckPartProgram(
        program, model,
        {{kTool, {ECheckCutterShape::kBallNose, kRadius, -(kTolerance + kProgramRounding)}}});
    EXPECT_TRUE(report.Passed()) << report.Describe();
    EXPECT_GT(report.gouges.samples, 1000u);

    // The ball in the corner touches the wall and the floor: its tip on the
    // floor, kRadius out from the wall. The feeds there, by ten degrees round.
    WriteRS274ToolTable(root / "tools.tbl", {{kTool, 2 * kRadius}});
    const SInterpretedProgram played = InterpretProgram(program, root / "tools.tbl");
    std::vector<bool> covered(36, false);  // by ten degrees
    const auto inCorner = [](const Cxyz<double>& p) {
        return std::abs(p.z) < 2 * kTolerance &&
               std::abs(std::hypot(p.x, p.y) - (kBoss + kRadius)) < 2 * kTolerance;
    };
    std::size_t feeds = 0;
    for (const SCanonMove& move : played.moves) {
        if (move.kind == ECanonMoveKind::kTraverse)
            continue;
        ++feeds;
        for (const Cxyz<double>& p : {move.start, move.end})
            if (inCorner(p)) {
                const double degrees = std::atan2(p.y, p.x) * 180 / std::numbers::pi + 180;
                covered[static_cast<std::size_t>(degrees / 10) % 36] = true;
            }
    }
    EXPECT_GT(feeds, 0u) << log;
    std::size_t missing = 0;
    for (const bool c : covered)
        missing += !c;
    EXPECT_EQ(missing, 0u) << "tens of degrees round the boss with no feed in the corner";
}
