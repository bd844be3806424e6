#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Examples/ZLevelJobRun.h"
#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/HeightfieldWindow.h"
#include "Support/PartGougeCheck.h"
#include "Support/ReachedCells.h"
#include "Support/ScratchFolder.h"
#include "Support/TestMeshes.h"

// Z-level plans on the shared terrain scan as a user runs them through
// kavrel: the mesh loaded and tessellated, a boundary about 20 mm outside the
// model, the plan, its linking plan and the example G-code post; the posted
// program is played back by rs274 and every feed move of it, links, leads
// and ramps between levels included, is checked against the mesh.

namespace {
namespace fs = std::filesystem;

class ZLevelRealModelJob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
        if (MachinesTheTerrainScan()) {
            std::filesystem::path terrain;
            ASSERT_TEST_MESH(terrain, kZLevelTerrainScan);
        }
    }
    // The jobs of this fixture take the model of SZLevelJob.
    virtual bool MachinesTheTerrainScan() const { return true; }

    // Runs the job and checks its posted program with its ball nose (tool 2)
    // of the radius at the clearance given, and that it cuts a level pass at
    // each of the heights.
    static void ExpectCutsWithin(const SZLevelJob& job, double clearance, double radius = 3,
                                 const std::vector<double>& levels = {})
    {
        const SZLevelJobRun run(job);
        ASSERT_EQ(run.exitStatus, 0) << run.Context();
        EXPECT_EQ(run.err.find("error"), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find("Failed to"), std::string::npos) << run.Context();
        ASSERT_TRUE(fs::exists(run.program)) << run.Context();
        const SPartCheckReport report = CheckPartProgram(
            run.program, job.model, {{2, {ECheckCutterShape::kBallNose, radius, clearance}}});
        EXPECT_TRUE(report.Passed()) << report.Describe();
        EXPECT_GT(report.gouges.samples, 1000u);
        if (levels.empty())
            return;
        const fs::path table = fs::path(run.folder.Path()) / "tools.tbl";
        WriteRS274ToolTable(table, {{2, 2 * radius}});
        const SInterpretedProgram played = InterpretProgram(run.program, table);
        for (const double z : levels) {
            // The program's digits and the cut's horizontal moves.
            const auto onLevel = [z](const SCanonMove& m) {
                return m.kind == ECanonMoveKind::kFeed && std::abs(m.start.z - z) < 0.001 &&
                       std::abs(m.end.z - z) < 0.001 &&
                       std::hypot(m.end.x - m.start.x, m.end.y - m.start.y) > 0;
            };
            EXPECT_TRUE(std::any_of(played.moves.begin(), played.moves.end(), onLevel))
                << "no pass at " << z;
        }
    }
};

// Finishing within the tolerance, 0.01, and the program's last digit.
constexpr double kFinishing = -0.011;

TEST_F(ZLevelRealModelJob, WaterlinesLinkedAndPostedCutNoGouge)
{
    for (const char* inflexion : {"false", "true"}) {
        SCOPED_TRACE(std::string("StepDownInflexionToleranceEnable ") + inflexion);
        ExpectCutsWithin(
            {5174, 5148, {{"ToolThickness", "0"}, {"StepDownInflexionToleranceEnable", inflexion}}},
            kFinishing);
    }
}

// The smallest piece at -15 lies in a gap too narrow for any vertical lead
// off it: the cutter leaves it straight up.
TEST_F(ZLevelRealModelJob, SplitPinchedLoopsLeadInWithoutGouging)
{
    ExpectCutsWithin({5174, 5148, {{"ToolThickness", "0"}, {"WeaveResolveAmbiguous", "false"}}},
                     kFinishing);
}

// Area clearance roughs to its own machining tolerance, by default a third
// of the thickness: its fibres are spaced for it, and the chords between them
// bound each level.
TEST_F(ZLevelRealModelJob, AreaClearanceKeepsItsThicknessBetweenLevelsToo)
{
    ExpectCutsWithin({5173, 5149, {{"ToolThickness", "0.5"}}}, 0.5 - 0.5 / 3);
}

// Machining to the plan's tolerance, the passes keep 0.49; the lead-out off
// the last loop, a small one at -15, finds no arc that its straight join
// from the loop's end would leave clear of the wall, and rises straight up.
TEST_F(ZLevelRealModelJob, AreaClearanceAtTheToleranceKeepsItsThicknessBetweenLevelsToo)
{
    ExpectCutsWithin({5173, 5149, {{"ToolThickness", "0.5"}, {"StepMachTolerance", "0.01"}}}, 0.49);
}
// ---- levels of the terrain scan whose pockets fold back on themselves

// The ball of the terrain scan's diagonal / 40 with the tolerance of its
// diagonal / 20,000, over the outline of the model grown by the ball, at a
// stepdown and a lowest level (the plan's default where not a number).
struct SFoldedLevelJob
{
    double stepdown;
    double lo;
};

void PrintTo(const SFoldedLevelJob& job, std::ostream* out)
{
    *out << "Stepdown " << job.stepdown << " PosZLo " << job.lo;
}

// At the first three values some level of the waterlines leaves pockets
// whose loops run out and back along themselves: every level must still be
// machined whole. At the next three a lead between levels joins its loop
// straight to the far end of its arc, along a slope that the join grazed.
// At the last, a loop at -25.64 ends in a corner tighter than its lead-out
// arc: the arc would cut 0.019 into the wall past the loop's end.
const SFoldedLevelJob kFoldedLevelJobs[] = {
    {0.624, std::nan("")}, {0.5525, std::nan("")}, {0.624, -6},         {0.5225, std::nan("")},
    {0.56, std::nan("")},  {0.5625, std::nan("")}, {2.0, std::nan("")},
};

class ZLevelFoldedLevelJob : public ZLevelRealModelJob,
                             public ::testing::WithParamInterface<SFoldedLevelJob>
{
};

TEST_P(ZLevelFoldedLevelJob, WaterlinesMachineEveryLevelWithoutGouging)
{
    constexpr double kBall = 2.496, kTolerance = 0.005;
    SZLevelJob job{5174, 5148, {}};
    if (!fs::exists(job.model))
        GTEST_SKIP() << job.model << " is absent";
    job.boundary[0] = -43.45421, job.boundary[1] = -27.1925;
    job.boundary[2] = 47.35811, job.boundary[3] = 20.98758;
    job.hi = std::nan(""), job.lo = GetParam().lo, job.step = GetParam().stepdown;
    job.tolerance = JobNumber(kTolerance);
    job.toolNames = "[s: \"ToolToolNumber\", \"ToolName\", \"ToolCutterDiameter\", "
                    "\"ToolCornerRadius\", \"ToolFluteLength\", \"ToolNumberOfTeeth\", "
                    "\"ToolSpindleSpeed\", \"ToolCuttingFeedrate\", \"ToolRampDown\"]";
    job.tool = "[s: \"2\", Quoted(\"Ball nose\"), \"" + JobNumber(kBall) + "\", \"" +
               JobNumber(kBall / 2) + "\", \"60\", \"2\", \"12000\", \"0.0625\", \"400\"]";
    const SZLevelJobRun run(job);
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_EQ(run.err.find("error"), std::string::npos) << run.Context();
    EXPECT_EQ(run.err.find("Structured exception"), std::string::npos) << run.Context();
    EXPECT_EQ(run.err.find("Trapped Voronoi failure"), std::string::npos) << run.Context();
    EXPECT_EQ(run.err.find("Region left unmachined"), std::string::npos) << run.Context();
    const SPartCheckReport report =
        CheckPartProgram(run.program, job.model,
                         {{2, {ECheckCutterShape::kBallNose, kBall / 2, -(kTolerance + 0.001)}}});
    EXPECT_TRUE(report.Passed()) << report.Describe();
    EXPECT_GT(report.gouges.samples, 1000u);
}

INSTANTIATE_TEST_SUITE_P(TerrainScan, ZLevelFoldedLevelJob, ::testing::ValuesIn(kFoldedLevelJobs),
                         [](const auto& info) {
                             const auto text = [](double v) {
                                 std::ostringstream out;
                                 out << v;
                                 return out.str();
                             };
                             std::string name = "Stepdown" + text(info.param.stepdown);
                             if (!std::isnan(info.param.lo))
                                 name += "PosZLo" + text(info.param.lo);
                             for (char& c : name)
                                 if (c == '.')
                                     c = '_';
                                 else if (c == '-')
                                     c = 'm';
                             return name;
                         });

// ---- the terrain scan at stepdowns whose lower levels once lost a part

// The strategy matrix's job on the terrain scan: a ball of its diagonal / 40
// inside its outline grown by the ball's diameter, the plan's own levels at
// the stepdown, and the tolerance, the tessellation's as well.
SZLevelJob TerrainBallJob(const std::vector<SPartTriangle>& terrain, double stepdown,
                          double tolerance)
{
    const SPartBox box = PartBoxOf(terrain);
    const double d = box.Diagonal() / 40;
    SZLevelJob job{5174, 5148, {{"ToolThickness", "0"}}};
    job.boundary[0] = box.low.x - d, job.boundary[1] = box.low.y - d;
    job.boundary[2] = box.high.x + d, job.boundary[3] = box.high.y + d;
    job.hi = std::nan(""), job.lo = std::nan(""), job.step = stepdown;
    job.tolerance = job.surfaceTolerance = JobNumber(tolerance);
    job.toolNames = "[s: \"ToolToolNumber\", \"ToolName\", \"ToolCutterDiameter\", "
                    "\"ToolCornerRadius\", \"ToolFluteLength\", \"ToolNumberOfTeeth\", "
                    "\"ToolSpindleSpeed\", \"ToolCuttingFeedrate\", \"ToolRampDown\"]";
    job.tool = "[s: \"2\", Quoted(\"Ball nose\"), \"" + JobNumber(d) + "\", \"" + JobNumber(d / 2) +
               "\", \"60\", \"2\", \"12000\", \"0.05\", \"400\"]";
    return job;
}

// What the program's feeds reach of the terrain, as the strategy matrix
// measures it (cells of the diagonal / 200, a reach of D / 5), over all of
// it and over its east part (x 25..45, y -15..15).
struct STerrainReach
{
    SReachedCells all, east;
};

STerrainReach TerrainReach(const SZLevelJobRun& run, const std::vector<SPartTriangle>& terrain)
{
    const double diagonal = PartBoxOf(terrain).Diagonal(), d = diagonal / 40;
    const fs::path table = fs::path(run.folder.Path()) / "tools.tbl";
    WriteRS274ToolTable(table, {{2, d}});
    const std::vector<SCanonMove> moves = InterpretProgram(run.program, table).moves;
    const CheckToolTable tools{{2, {ECheckCutterShape::kBallNose, d / 2, 0}}};
    std::vector<SPartTriangle> east;
    std::copy_if(terrain.begin(), terrain.end(), std::back_inserter(east),
                 [](const SPartTriangle& t) {
                     const double x = (t.a.x + t.b.x + t.c.x) / 3, y = (t.a.y + t.b.y + t.c.y) / 3;
                     return x >= 25 && x <= 45 && y >= -15 && y <= 15;
                 });
    return {ReachedCells(moves, terrain, tools, diagonal / 200, d / 5),
            ReachedCells(moves, east, tools, diagonal / 200, d / 5)};
}

struct STerrainStepdown
{
    double stepdown;
    double tolerance;
    double neighbour;  // a stepdown whose levels were always whole
};

void PrintTo(const STerrainStepdown& c, std::ostream* out)
{
    *out << "Stepdown " << c.stepdown << " Tolerance " << c.tolerance;
}

// At these stepdowns a pocket given up at -6.5 used to close part of
// another for every level below: the Voronoi offset of the slivers it left
// trapped a thousand times, and the east part of the lower levels was not
// machined. Each level is now whole: the feeds reach what they reach at a
// neighbouring stepdown.
const STerrainStepdown kTerrainStepdowns[] = {
    {0.624, 0.004992811837605381, 0.63},
    {0.625, 0.004992811837605381, 0.63},
    {0.624, 0.002, 0.63},
};

class ZLevelTerrainStepdownJob : public ZLevelRealModelJob,
                                 public ::testing::WithParamInterface<STerrainStepdown>
{
};

TEST_P(ZLevelTerrainStepdownJob, WaterlinesMachineEveryLevelWhole)
{
    const STerrainStepdown& c = GetParam();
    const std::vector<SPartTriangle> terrain = ReadPartTriangles(SZLevelJob{}.model);
    const SZLevelJobRun run(TerrainBallJob(terrain, c.stepdown, c.tolerance));
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_EQ(run.err.find("Trapped Voronoi failure"), std::string::npos) << run.Context();
    EXPECT_EQ(run.err.find("Region left unmachined"), std::string::npos) << run.Context();
    EXPECT_EQ(run.err.find("Failed to"), std::string::npos) << run.Context();
    ASSERT_TRUE(fs::exists(run.program)) << run.Context();
    const STerrainReach reached = TerrainReach(run, terrain);
    const SZLevelJobRun beside(TerrainBallJob(terrain, c.neighbour, c.tolerance));
    const STerrainReach expected = TerrainReach(beside, terrain);
    RecordProperty("reaches", std::to_string(reached.all.reached) + " (east " +
                                  std::to_string(reached.east.reached) + ") beside " +
                                  std::to_string(expected.all.reached) + " (east " +
                                  std::to_string(expected.east.reached) + ")");
    // The levels differ by a little: a 1 % allowance.
    EXPECT_GE(reached.east.reached, 0.99 * static_cast<double>(expected.east.reached));
    EXPECT_GE(reached.all.reached, 0.99 * static_cast<double>(expected.all.reached));
}

INSTANTIATE_TEST_SUITE_P(TerrainScan, ZLevelTerrainStepdownJob,
                         ::testing::ValuesIn(kTerrainStepdowns), [](const auto& info) {
                             std::ostringstream name;
                             name << "Stepdown" << info.param.stepdown << "Tolerance"
                                  << info.param.tolerance;
                             std::string text = name.str();
                             for (char& ch : text)
                                 if (ch == '.')
                                     ch = '_';
                             return text;
                         });

// ---- the other shared meshes and a window of the generated heightfield

// A mesh, the ball's radius and the levels from hi down to lo by step, with
// the boundary round the model's box grown by the margin: the plan's runs on
// the same meshes in the plans' tests. The heightfield's levels come from
// its heights inside the boundary.
struct SMeshJob
{
    const char* name;
    double radius;
    double hi, lo, step;
    double margin;
};

const SMeshJob kMeshJobs[] = {
    {"30sphere", 1.5, 25, -25, 10, 5},
    {"carpet2", 2.5, 4, -8, 2, 5},
    {"sphere2", 0.5, 18, -2, 4, 2},
    {"heightfield", 3, 0, 0, 0, -6},
};

void PrintTo(const SMeshJob& mesh, std::ostream* out)
{
    *out << mesh.name;
}

class ZLevelSharedMeshJob : public ZLevelRealModelJob,
                            public ::testing::WithParamInterface<SMeshJob>
{
protected:
    bool MachinesTheTerrainScan() const override { return false; }
};

TEST_P(ZLevelSharedMeshJob, WaterlinesLinkedAndPostedCutNoGouge)
{
    const SMeshJob& mesh = GetParam();
    const CScratchFolder scratch;
    SZLevelJob job{5174, 5148, {{"ToolThickness", "0"}, {"StepDownEvenLastSteps", "0"}}};
    std::vector<SPartTriangle> triangles;
    std::optional<SHeightfieldWindow> window;
    if (std::string(mesh.name) == "heightfield") {
        // The window written as the file the user loads; its cut edges stay
        // out of the ball's reach inside the boundary.
        window.emplace();
        triangles = window->triangles;
        job.model = fs::path(scratch.Path()) / "heightfield.stl";
        WritePartTriangles(job.model, triangles);
    } else {
        ASSERT_TEST_MESH(job.model, "models/" + std::string(mesh.name) + ".stl");
        triangles = ReadPartTriangles(job.model);
    }
    double box[4] = {1e300, 1e300, -1e300, -1e300};
    for (const SPartTriangle& t : triangles)
        for (const SCheckPoint& p : {t.a, t.b, t.c}) {
            box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y);
            box[2] = std::max(box[2], p.x), box[3] = std::max(box[3], p.y);
        }
    job.boundary[0] = box[0] - mesh.margin, job.boundary[1] = box[1] - mesh.margin;
    job.boundary[2] = box[2] + mesh.margin, job.boundary[3] = box[3] + mesh.margin;
    job.hi = mesh.hi, job.lo = mesh.lo, job.step = mesh.step;
    if (window) {
        const SHeightfieldWindow::SLevels levels =
            window->Levels(job.boundary[0], job.boundary[2], job.boundary[1], job.boundary[3]);
        job.hi = levels.hi, job.lo = levels.lo, job.step = levels.step;
    }
    // A tool of the examples' kind that no catalogue entry stands for.
    job.toolNames = "[s: \"ToolToolNumber\", \"ToolName\", \"ToolCutterDiameter\", "
                    "\"ToolCornerRadius\", \"ToolFluteLength\", \"ToolNumberOfTeeth\", "
                    "\"ToolSpindleSpeed\", \"ToolCuttingFeedrate\", \"ToolRampDown\"]";
    job.tool = "[s: \"2\", Quoted(\"Ball nose\"), \"" + JobNumber(2 * mesh.radius) + "\", \"" +
               JobNumber(mesh.radius) + "\", \"60\", \"2\", \"12000\", \"0.0625\", \"400\"]";
    // Exact levels, every one of them cut; then the default inflexion
    // avoidance, which moves them.
    std::vector<double> levels;
    for (double z = job.hi; z > job.lo - 1e-6; z -= job.step)
        levels.push_back(z);
    ASSERT_GE(levels.size(), 5u);
    ASSERT_LE(levels.size(), 10u);
    for (const bool inflexion : {false, true}) {
        SCOPED_TRACE(std::string("StepDownInflexionToleranceEnable ") +
                     (inflexion ? "true" : "false"));
        SZLevelJob run = job;
        run.values.emplace_back("StepDownInflexionToleranceEnable", inflexion ? "true" : "false");
        ExpectCutsWithin(run, kFinishing, mesh.radius, inflexion ? std::vector<double>{} : levels);
    }
}

INSTANTIATE_TEST_SUITE_P(SharedMeshes, ZLevelSharedMeshJob, ::testing::ValuesIn(kMeshJobs),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
