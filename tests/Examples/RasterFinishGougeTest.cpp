#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/FoldBackCheck.h"
#include "Support/GeneratedParts.h"
#include "Support/HostProgram.h"
#include "Support/JobMacroText.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"
#include "Support/TestMeshes.h"

// Raster finishing as a new user runs it on a model: kavrel loads the mesh,
// rasters it with a ball or a bull nose of a fortieth of its diagonal inside
// its outline grown by that diameter, links and posts the passes, and rs274
// plays the program back. No model point may come deeper into the cutter
// than the tolerance, along the passes or the links that feed, and no raster
// line may go back along itself by more than the tolerance.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
constexpr int kTool = 1;
// What the program may add to the tolerance: rs274 reads coordinates to
// 0.1 um and the posted chords are floats.
constexpr double kProgramRounding = 0.001;  // mm
// The job leaves the raster at its default angle: lines along X.
constexpr double kRasterAngle = 0;  // degrees

enum class ECutter
{
    kBall,
    kBull,
};

// The tolerance as a fraction of the model's diagonal, or an absolute one.
struct STolerance
{
    double absolute = 0;  // mm; 0: diagonal / 20,000
    double Of(double diagonal) const { return absolute > 0 ? absolute : diagonal / 20000; }
};

constexpr auto Number = &MacroNumber;
constexpr auto Quoted = &MacroQuoted;

// The job's macro: load, raster inside the rectangle, link with full
// retracts, post with the example post.
std::string JobMacro(const fs::path& model, const SPartBox& box, double diameter, double corner,
                     double tolerance)
{
    const double grow = diameter;
    const double x0 = box.low.x - grow, x1 = box.high.x + grow;
    const double y0 = box.low.y - grow, y1 = box.high.y + grow;
    // Longer flutes than the model is high: the flutes bound no cut here.
    const double flutes = box.high.z - box.low.z + 4 * diameter;
    std::ostringstream m;
    m << "include \"examples/machine-job.mco\"\n"
      << "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
      << "    CreatePlan(5201, [s: ], [e: ], [s: \"ProjectTapeDirectory\"], [s: Quoted(\".\")], "
         "false);\n"
      << "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\", \"SuppressDialogs\"], "
         "[s: "
      << Quoted(model.string()) << ", \"true\"]);\n"
      << "    entity ekTop = Plan(5155, [s: \"Entities\"], [e: ekLoader], [s: ], [s: ]);\n"
      << "    entity ekSurfaces = Plan(5156, [s: \"Geometry\"], [e: ekTop], [s: \"Tolerance\"], "
         "[s: \"0.002\"]);\n"
      << "    entityList elOutline = Create2DBoundary([r: " << Number(x0) << ", " << Number(y0)
      << ", " << Number(x1) << ", " << Number(y0) << ", " << Number(x1) << ", " << Number(y1)
      << ", " << Number(x0) << ", " << Number(y1) << "], [i: 0, 1, 2, 3, 0], true);\n"
      << "    entity ekOutline = CreatePlan(5159, [s: \"BoundariesIn\"], "
         "[e: Create2DBoundaryCollectionEx(0, 0, 0, elOutline)], [s: ], [s: ], false);\n"
      << "    entity ekRaster = Plan(5124, [s: \"Surfaces\", \"ConstraintBoundaries\"], "
         "[e: ekSurfaces, ekOutline], "
      << "[s: \"ToolToolNumber\", \"ToolName\", \"ToolCutterDiameter\", \"ToolCornerRadius\", "
         "\"ToolFluteLength\", \"ToolNumberOfTeeth\", \"ToolSpindleSpeed\", "
         "\"ToolCuttingFeedrate\", \"ToolRampDown\", \"MachStepover\", \"Tolerance\", "
         "\"ToolThickness\"], "
      << "[s: \"" << kTool << "\", " << Quoted("Finishing cutter") << ", \"" << Number(diameter)
      << "\", \"" << Number(corner) << "\", \"" << Number(flutes) << "\", \"2\", \"12000\", "
      << "\"0.05\", \"400\", \"" << Number(diameter / 2) << "\", \"" << Number(tolerance)
      << "\", \"0\"]);\n"
      << "    entity ekLinked = Plan(5163, [s: \"MachiningPasses\"], [e: ekRaster], "
         "[s: \"LinkRetractStyle\"], [s: \"2\"]);\n"
      << "    entity ekPost = CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], "
         "[e: Folder([e: ekLinked])], [s: \"PostProcessorName\", \"FileName\"], "
         "[s: Quoted(\"G-code\"), Quoted(\"./finish.ngc\")], false);\n"
      << "    return [e: ekLinked, ekPost];\n}\n";
    return m.str();
}

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One raster job over a model and the check of its program.
struct SRasterRun
{
    int exitStatus = -1;
    std::string log;
    std::string interpreterErrors;
    std::size_t feeds = 0;
    SGougeReport gouges;
    SFoldBackReport foldBack;
    SGougeReport rapids;         // the traverses, each as if it cut
    double deepestFeedRate = 0;  // mm/min of the move that came nearest
    double tolerance = 0;
    double diameter = 0;
};

SRasterRun RunRaster(const fs::path& model, ECutter cutter, const STolerance& tolerance)
{
    SRasterRun result;
    const std::vector<SPartTriangle> triangles = ReadPartTriangles(model);
    const SPartBox box = PartBoxOf(triangles);
    result.diameter = box.Diagonal() / 40;
    result.tolerance = tolerance.Of(box.Diagonal());
    const double radius = result.diameter / 2;
    const double corner = cutter == ECutter::kBall ? radius : radius / 2;

    const CScratchFolder folder;
    const fs::path root = folder.Path();
    PrepareExampleJobFolder(root, kSource);
    std::ofstream(root / "job.mco")
        << JobMacro(fs::absolute(model), box, result.diameter, corner, result.tolerance);
    const std::string command =
        "cd '" + root.string() +
        "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp XDG_STATE_HOME=\"$PWD/state\" '" +
        HostProgram() + "' job.mco > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.log = ReadWhole(root / "out.txt") + ReadWhole(root / "err.txt");
    if (!fs::exists(root / "finish.ngc"))
        return result;
    WriteRS274ToolTable(root / "tools.tbl", {{kTool, result.diameter}});
    const SInterpretedProgram program = InterpretProgram(root / "finish.ngc", root / "tools.tbl");
    result.interpreterErrors = program.errors;
    for (const SCanonMove& move : program.moves)
        result.feeds += move.kind != ECanonMoveKind::kTraverse;
    const SCheckCutter checked{cutter == ECutter::kBall ? ECheckCutterShape::kBallNose
                                                        : ECheckCutterShape::kBullNose,
                               radius, -(result.tolerance + kProgramRounding), corner};
    result.gouges = CheckGouges(program.moves, triangles, {{kTool, checked}});
    if (result.gouges.found)
        result.deepestFeedRate = program.moves[result.gouges.move].feed;
    result.foldBack = CheckFoldBack(program.moves, kRasterAngle, result.tolerance);
    // Rapids may not touch the part at all. The first move is rs274's from
    // its origin, where the machine does not stand.
    std::vector<SCanonMove> rapids;
    for (std::size_t k = 1; k < program.moves.size(); ++k)
        if (program.moves[k].kind == ECanonMoveKind::kTraverse) {
            rapids.push_back(program.moves[k]);
            rapids.back().kind = ECanonMoveKind::kFeed;
        }
    SCheckCutter untouched = checked;
    untouched.clearance = -kProgramRounding;
    result.rapids = CheckGouges(rapids, triangles, {{kTool, untouched}});
    return result;
}

const char* Name(ECutter cutter)
{
    return cutter == ECutter::kBall ? "ball" : "bull nose";
}

void ExpectWithinTolerance(const fs::path& model, ECutter cutter, const STolerance& tolerance)
{
    SCOPED_TRACE(model.filename().string() + ", " + Name(cutter) + ", tolerance " +
                 (tolerance.absolute > 0 ? Number(tolerance.absolute) : "diagonal / 20,000"));
    const SRasterRun run = RunRaster(model, cutter, tolerance);
    ASSERT_EQ(run.exitStatus, 0) << run.log;
    EXPECT_EQ(run.interpreterErrors, "");
    EXPECT_GT(run.feeds, 0u) << run.log;
    EXPECT_TRUE(run.gouges.Passed())
        << "D " << run.diameter << ", tolerance " << run.tolerance << ", deepest intrusion "
        << run.gouges.DeepestIntrusion() << " on a move at F" << run.deepestFeedRate << "\n"
        << run.gouges.Describe();
    EXPECT_TRUE(run.foldBack.Passed()) << run.foldBack.Describe();
    EXPECT_TRUE(run.rapids.Passed()) << "a rapid meets the part\n" << run.rapids.Describe();
    // A line per run, for the record of how deep each model came.
    ::testing::Test::RecordProperty(model.stem().string() + "_" +
                                        (cutter == ECutter::kBall ? "ball" : "bull") + "_" +
                                        Number(run.tolerance),
                                    Number(run.gouges.DeepestIntrusion()));
}

class RasterFinishGouge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    }
};

// The tolerances every model is cut at: the one its size gives, a fine one
// and a loose one.
const STolerance kTolerances[] = {STolerance{}, STolerance{0.002}, STolerance{0.01}};
}  // namespace

// The real test meshes (Support/TestMeshes.h), one test each so that they
// run side by side.
class RasterFinishGougeOnMesh : public RasterFinishGouge,
                                public ::testing::WithParamInterface<const char*>
{
};

TEST_P(RasterFinishGougeOnMesh, IsCutWithinTheTolerance)
{
    fs::path model;
    ASSERT_TEST_MESH(model, GetParam());
    for (const ECutter cutter : {ECutter::kBall, ECutter::kBull})
        for (const STolerance& tolerance : kTolerances)
            ExpectWithinTolerance(model, cutter, tolerance);
}

INSTANTIATE_TEST_SUITE_P(RealMeshes, RasterFinishGougeOnMesh,
                         ::testing::Values("models/sphere.stl", "models/30sphere.stl",
                                           "models/sphere2.stl", "models/carpet2.stl",
                                           "bench/mount_rush.stl", "objects/gearwheel.bin.stl"),
                         [](const auto& info) {
                             std::string name = fs::path(info.param).filename().string();
                             name.erase(name.find('.'));
                             name.erase(std::remove_if(name.begin(), name.end(),
                                                       [](char c) { return !std::isalnum(c); }),
                                        name.end());
                             return name;
                         });

namespace {
struct SShapeCase
{
    const char* name;
    std::vector<SPartTriangle> (*make)();
};
}  // namespace

// The shapes that gouged: steep convex rims, a round, a knife edge, a slot
// the cutter cannot enter and the undercut of a sphere on a plate.
class RasterFinishGougeOnShape : public RasterFinishGouge,
                                 public ::testing::WithParamInterface<SShapeCase>
{
};

TEST_P(RasterFinishGougeOnShape, IsCutWithinTheTolerance)
{
    const SShapeCase& c = GetParam();
    const CScratchFolder folder;
    const fs::path model = folder / (std::string(c.name) + ".stl");
    WritePartTriangles(model, c.make());
    for (const ECutter cutter : {ECutter::kBall, ECutter::kBull})
        for (const STolerance& tolerance : kTolerances)
            ExpectWithinTolerance(model, cutter, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Generated, RasterFinishGougeOnShape,
                         ::testing::Values(SShapeCase{"RoundedBoss", RoundedBoss},
                                           SShapeCase{"WheelRim", WheelRim},
                                           SShapeCase{"KnifeEdge", KnifeEdge},
                                           SShapeCase{"NarrowSlot", NarrowSlot},
                                           SShapeCase{"SphereOnPlate", SphereOnPlate}),
                         [](const auto& info) { return std::string(info.param.name); });
