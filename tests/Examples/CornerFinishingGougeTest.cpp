#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/ExampleJobRun.h"
#include "Support/HostProgram.h"
#include "Support/JobMacroText.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"
#include "Support/StockCheck.h"
#include "Support/TestMeshes.h"

// Pencil passes and rest finishing on the real meshes kept beside the
// project, as a user runs them through kavrel: the mesh loaded, a rectangle
// over a quarter of the model grown by the cutter, the plan with a ball or a bull nose
// (rest finishing after the default ball reference D10), its linking plan
// and the example G-code post. rs274 plays the program back and every move
// of it is checked against the mesh's triangles: no feed comes deeper into
// the part than the tolerance and the program's digits, no rapid comes into it,
// and no part of the model stands above the flutes over the cutter.

namespace {
namespace fs = std::filesystem;
using V = SCheckPoint;

const fs::path kSource = KAVREL_SOURCE_DIR;
constexpr int kTool = 1;
// What the program may add to the tolerance: rs274 reads coordinates to
// 0.1 um and the posted chords are floats.
constexpr double kProgramRounding = 0.001;  // mm

enum class EFinishing
{
    kPencil,
    kRest,
};

// One run: the mesh, the plan, the cutter and the tolerance.
struct SCornerJob
{
    const char* mesh;
    EFinishing plan;
    double diameter;  // mm
    double corner;    // mm; the diameter's half makes a ball
    double tolerance;
    double flutes;  // mm
};

std::string Number(double v)
{
    std::ostringstream text;
    text << std::setprecision(10) << v;
    return text.str();
}

bool IsBall(const SCornerJob& job)
{
    return job.corner * 2 == job.diameter;
}

std::string JobMacro(const SCornerJob& job, const fs::path& model, const SPartBox& box)
{
    // A quarter of the model, its outline grown by the diameter: the
    // passes along its rim and over its middle, in a quarter of the time.
    const double x1 = box.high.x + job.diameter, y1 = box.high.y + job.diameter;
    const double x0 = (box.low.x + box.high.x) / 2 - job.diameter;
    const double y0 = (box.low.y + box.high.y) / 2 - job.diameter;
    const bool pencil = job.plan == EFinishing::kPencil;
    std::ostringstream m;
    m << "include \"examples/machine-job.mco\"\n"
      << "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
      << "    CreatePlan(5201, [s: ], [e: ], [s: \"ProjectTapeDirectory\"], [s: Quoted(\".\")], "
         "false);\n"
      << MacroTessellatedModel(model.string())
      << "    entityList elOutline = Create2DBoundary([r: " << Number(x0) << ", " << Number(y0)
      << ", " << Number(x1) << ", " << Number(y0) << ", " << Number(x1) << ", " << Number(y1)
      << ", " << Number(x0) << ", " << Number(y1) << "], [i: 0, 1, 2, 3, 0], true);\n"
      << "    entity ekOutline = CreatePlan(5159, [s: \"BoundariesIn\"], "
         "[e: Create2DBoundaryCollectionEx(0, 0, 0, elOutline)], [s: ], [s: ], false);\n"
      << "    entity ekPasses = Plan(" << (pencil ? 5135 : 5248)
      << ", [s: \"Surfaces\", \"ConstraintBoundaries\"], [e: ekSurfaces, ekOutline], "
      << "[s: \"ToolToolNumber\", \"ToolName\", \"ToolCutterDiameter\", \"ToolCornerRadius\", "
         "\"ToolFluteLength\", \"ToolNumberOfTeeth\", \"ToolSpindleSpeed\", "
         "\"ToolCuttingFeedrate\", \"ToolRampDown\", \"Tolerance\", \"ToolThickness\"], "
      << "[s: \"" << kTool << "\", Quoted(\"Corner cutter\"), \"" << Number(job.diameter)
      << "\", \"" << Number(job.corner) << "\", \"" << Number(job.flutes)
      << "\", \"2\", \"12000\", \"0.05\", \"400\", \"" << Number(job.tolerance) << "\", \"0\"]);\n"
      << "    entity ekLinked = Plan(" << (pencil ? 5186 : 5252)
      << ", [s: \"MachiningPasses\"], [e: ekPasses], [s: \"LinkRetractStyle\"], [s: \"2\"]);\n"
      << "    entity ekPost = CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], "
         "[e: Folder([e: ekLinked])], [s: \"PostProcessorName\", \"FileName\"], "
         "[s: Quoted(\"G-code\"), Quoted(\"./corner.ngc\")], false);\n"
      << "    return [e: ekLinked, ekPost];\n}\n";
    return m.str();
}

class CornerFinishingGouge : public ::testing::TestWithParam<SCornerJob>
{
protected:
    void SetUp() override
    {
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    }
};

TEST_P(CornerFinishingGouge, IsCutWithinTheToleranceAndTheFlutes)
{
    const SCornerJob& job = GetParam();
    fs::path model;
    ASSERT_TEST_MESH(model, "models/" + std::string(job.mesh) + ".stl");
    const std::vector<SPartTriangle> triangles = ReadPartTriangles(model);
    const SPartBox box = PartBoxOf(triangles);

    const CScratchFolder folder;
    const fs::path root = folder.Path();
    PrepareExampleJobFolder(root, kSource);
    std::ofstream(root / "job.mco") << JobMacro(job, model, box);
    const std::string command = "cd '" + root.string() +
                                "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp "
                                "XDG_STATE_HOME=\"$PWD/state\" KAVREL_LOG_STDERR=1 '" +
                                HostProgram() + "' job.mco > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    const std::string log =
        SExampleJobRun::ReadWhole(root / "out.txt") + SExampleJobRun::ReadWhole(root / "err.txt");
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << log;
    EXPECT_EQ(log.find("Failed to"), std::string::npos) << log;
    const fs::path program = root / "corner.ngc";
    ASSERT_TRUE(fs::exists(program)) << log;

    WriteRS274ToolTable(root / "tools.tbl", {{kTool, job.diameter}});
    const SInterpretedProgram played = InterpretProgram(program, root / "tools.tbl");
    EXPECT_EQ(played.errors, "");
    std::size_t feeds = 0;
    for (const SCanonMove& move : played.moves)
        feeds += move.kind != ECanonMoveKind::kTraverse;
    EXPECT_GT(feeds, 0u) << log;

    const double radius = job.diameter / 2;
    const ECheckCutterShape shape =
        IsBall(job) ? ECheckCutterShape::kBallNose : ECheckCutterShape::kBullNose;
    const SCheckCutter cutter{shape, radius, -(job.tolerance + kProgramRounding),
                              IsBall(job) ? 0 : job.corner};
    const SGougeReport gouges = CheckGouges(played.moves, triangles, {{kTool, cutter}});
    EXPECT_TRUE(gouges.Passed()) << "deepest intrusion " << gouges.DeepestIntrusion() << "\n"
                                 << gouges.Describe();
    EXPECT_GT(gouges.samples, 100u);

    // A rapid may leave the surface a cut ended on, within the same
    // allowance, but never come into the part.
    const SGougeReport rapids = CheckRapids(played.moves, triangles, {{kTool, cutter}});
    EXPECT_TRUE(rapids.Passed()) << "a rapid comes into the part\n" << rapids.Describe();
    ::testing::Test::RecordProperty("deepest_feed_intrusion", Number(gouges.DeepestIntrusion()));
    ::testing::Test::RecordProperty("deepest_rapid_intrusion", Number(rapids.DeepestIntrusion()));

    // The flutes' top as a shank of the cutter's own diameter, over a block
    // with no stock: the part alone stands in its way.
    SStockTool flutes;
    flutes.shape = shape == ECheckCutterShape::kBallNose ? ECheckCutterShape::kBallNose
                                                         : ECheckCutterShape::kFlatEnd;
    flutes.radius = radius;
    flutes.fluteLength = job.flutes;
    flutes.holderRadius = radius;
    flutes.holderHeight = job.flutes;
    const SStockBlock empty{box.low.x - 2 * job.diameter,
                            box.low.y - 2 * job.diameter,
                            box.high.x + 2 * job.diameter,
                            box.high.y + 2 * job.diameter,
                            box.low.z - 1,
                            box.low.z - 1,
                            0.25};
    const SStockReport reach = CheckStock(played.moves, empty, {{kTool, flutes}}, triangles, 1);
    EXPECT_EQ(reach.holders.count, 0u) << "the part stands above the flutes\n" << reach.Describe();
    EXPECT_TRUE(reach.errors.empty()) << reach.Describe();
}

// Pencil passes find corners on the sphere only: the other meshes hold none
// that a ball of 2 to 10 or a bull nose meets on two sides. Rest finishing
// only takes a ball. The flutes are shorter than the model is high where the
// passes reach under its overhangs.
const SCornerJob kJobs[] = {
    {"sphere", EFinishing::kPencil, 4, 2, 0.01, 30},
    {"sphere", EFinishing::kPencil, 6, 1, 0.01, 30},
    {"sphere", EFinishing::kRest, 4, 2, 0.01, 30},
    {"30sphere", EFinishing::kRest, 4, 2, 0.01, 20},
    {"carpet2", EFinishing::kRest, 4, 2, 0.01, 12},
    {"sphere2", EFinishing::kRest, 4, 2, 0.01, 10},
};

void PrintTo(const SCornerJob& job, std::ostream* out)
{
    *out << job.mesh << (job.plan == EFinishing::kPencil ? " pencil" : " rest") << " D"
         << job.diameter << " r" << job.corner;
}

INSTANTIATE_TEST_SUITE_P(SharedMeshes, CornerFinishingGouge, ::testing::ValuesIn(kJobs),
                         [](const auto& info) {
                             const SCornerJob& job = info.param;
                             std::string name = job.mesh;
                             name += job.plan == EFinishing::kPencil ? "Pencil" : "Rest";
                             name += (IsBall(job) ? "Ball" : "BullNose") + Number(job.diameter) +
                                     "Tol" + std::to_string(static_cast<int>(job.tolerance * 1000));
                             return name;
                         });
}  // namespace
