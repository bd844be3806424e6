#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/ExampleJobRun.h"
#include "Support/GeneratedParts.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"

// Finishing plans on shapes drawn in code as a new user would meet them in
// real parts: each shape is written as the STL file the user loads, the
// plan runs through kavrel with a ball of the model's diagonal / 40 (or its
// half) and the tolerance of the diagonal / 20,000 over the model's outline
// grown by the ball, is linked by its kind's linking plan and posted, and
// the posted program is played back by rs274 and checked against the
// triangles by brute force.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
// What the posted program adds to the tolerance: rs274 reads coordinates to
// 0.1 um and the posted chords are floats.
constexpr double kProgramRounding = 0.001;

std::string Number(double v)
{
    std::ostringstream text;
    text << std::setprecision(10) << v;
    return text.str();
}

// A plan of the kind over a shape, sized by its diagonal, and the plan's
// own values beside the tool and the tolerance.
struct SShapeJob
{
    std::vector<SPartTriangle> triangles;
    int kind;
    int linking;
    double ballOfDiagonal = 1;  // the ball's diameter over the diagonal / 40
    std::vector<std::pair<std::string, std::string>> values;
    bool drive = false;  // the outline drives the passes too
    std::vector<std::pair<std::string, std::string>> linkValues = {};
};

// The model's size: its box, diagonal, ball and tolerance.
struct SJobSizes
{
    explicit SJobSizes(const SShapeJob& job)
    {
        const SPartBox box = PartBoxOf(job.triangles);
        diagonal = box.Diagonal();
        const double d = diagonal / 40;
        ball = d * job.ballOfDiagonal;
        tolerance = diagonal / 20000;
        outline[0] = box.low.x - d, outline[1] = box.low.y - d;
        outline[2] = box.high.x + d, outline[3] = box.high.y + d;
    }
    double diagonal, ball, tolerance;
    double outline[4];
};

// The job's macro: the shape loaded, the plan over it with the ball and the
// tolerance of its size, linked and posted to job.ngc.
std::string JobMacro(const SShapeJob& job, const SJobSizes& sizes)
{
    const double* o = sizes.outline;
    std::string names, values, linkNames, linkValues;
    for (const auto& [name, value] : job.values) {
        names += ", \"" + name + "\"";
        values += ", \"" + value + "\"";
    }
    for (const auto& [name, value] : job.linkValues) {
        linkNames += (linkNames.empty() ? "\"" : ", \"") + name + "\"";
        linkValues += (linkValues.empty() ? "\"" : ", \"") + value + "\"";
    }
    const std::string inputs = job.drive ? "[s: \"Surfaces\", \"ConstraintBoundaries\", "
                                           "\"DriveBoundaries\"], [e: ekSurfaces, ekOutline, "
                                           "ekOutline]"
                                         : "[s: \"Surfaces\", \"ConstraintBoundaries\"], "
                                           "[e: ekSurfaces, ekOutline]";
    std::ostringstream macro;
    macro << "include \"examples/machine-job.mco\"\n"
          << "entityList main(const entity& ekBoundaryPlan, const entityList& "
             "elSelectedPlans)\n"
          << "{\n"
          << "    CreatePlan(5201, [s: ], [e: ], [s: \"ProjectTapeDirectory\"], "
             "[s: Quoted(\".\")], false);\n"
          << "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\", "
             "\"SuppressDialogs\"], [s: Quoted(\"shape.stl\"), \"true\"]);\n"
          << "    entity ekTop = Plan(5155, [s: \"Entities\"], [e: ekLoader], "
             "[s: ], [s: ]);\n"
          << "    entity ekSurfaces = Plan(5156, [s: \"Geometry\"], [e: ekTop], "
             "[s: \"Tolerance\"], [s: \"0.002\"]);\n"
          << "    entityList elOutline = Create2DBoundary([r: " << Number(o[0]) << ", "
          << Number(o[1]) << ", " << Number(o[2]) << ", " << Number(o[1]) << ", " << Number(o[2])
          << ", " << Number(o[3]) << ", " << Number(o[0]) << ", " << Number(o[3])
          << "], [i: 0, 1, 2, 3, 0], true);\n"
          << "    entity ekOutline = CreatePlan(5159, [s: \"BoundariesIn\"], "
             "[e: Create2DBoundaryCollectionEx(0, 0, 0, elOutline)], [s: ], [s: "
             "], false);\n"
          << "    entity ekPasses = Plan(" << job.kind << ", " << inputs
          << ", [s: \"ToolToolNumber\", \"ToolName\", \"ToolCutterDiameter\", "
             "\"ToolCornerRadius\", \"ToolFluteLength\", \"ToolNumberOfTeeth\", "
             "\"ToolSpindleSpeed\", \"ToolCuttingFeedrate\", \"ToolRampDown\", "
             "\"Tolerance\""
          << names << "], [s: \"2\", Quoted(\"Ball nose\"), \"" << Number(sizes.ball) << "\", \""
          << Number(sizes.ball / 2) << "\", \"60\", \"2\", \"12000\", \"0.0625\", "
          << "\"400\", \"" << Number(sizes.tolerance) << "\"" << values << "]);\n"
          << "    entity ekLinked = Plan(" << job.linking
          << ", [s: \"MachiningPasses\"], [e: ekPasses], [s: " << linkNames
          << "], [s: " << linkValues << "]);\n"
          << "    CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], [e: "
             "Folder([e: ekLinked])], "
             "[s: \"PostProcessorName\", \"FileName\"], [s: Quoted(\"G-code\"), "
             "Quoted(\"./job.ngc\")], false);\n"
          << "    return [e: ekPasses, ekLinked];\n"
          << "}\n";
    return macro.str();
}

// One run of kavrel on the job in a folder that holds the shape's STL file;
// the fixture sends its log lines to the error stream.
struct SShapeJobRun : SExampleJobRun
{
    explicit SShapeJobRun(const SShapeJob& job)
        : SExampleJobRun(
              kSource, JobMacro(job, SJobSizes(job)), "",
              [&](const fs::path& root) { WritePartTriangles(root / "shape.stl", job.triangles); }),
          sizes(job), model(fs::path(folder.Path()) / "shape.stl"),
          program(fs::path(folder.Path()) / "job.ngc")
    {
    }

    // The posted program against the shape: feeds no deeper than the
    // tolerance, rapids clear, and a real amount of cutting.
    void ExpectClean() const
    {
        const SPartCheckReport report =
            CheckPartProgram(program, model,
                             {{2,
                               {ECheckCutterShape::kBallNose, sizes.ball / 2,
                                -(sizes.tolerance + kProgramRounding)}}});
        EXPECT_TRUE(report.Passed()) << report.Describe();
        EXPECT_GT(report.gouges.samples, 1000u);
    }

    SJobSizes sizes;
    fs::path model, program;
};

class FinishingShapesJob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
        setenv("KAVREL_LOG_STDERR", "1", 1);
    }
    void TearDown() override { unsetenv("KAVREL_LOG_STDERR"); }
};

// Rest finishing with a ball of half the reference's diameter in a cavity
// whose corners the reference cannot reach: the passes' ends stay on the
// surface of the pass, not up a wall.
TEST_F(FinishingShapesJob, RestFinishingInANarrowCavityStaysWithinTheTolerance)
{
    SShapeJob job{NarrowCavity(), 5248, 5252, 0.5, {}};
    const double reference = SJobSizes(job).diagonal / 40;
    job.values = {{"RestReferenceToolCutterDiameter", Number(reference)}};
    const SShapeJobRun run(job);
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_EQ(run.err.find("error"), std::string::npos) << run.Context();
    run.ExpectClean();
}

// Constant stepover over a rim inside four walls, driven and bounded by the
// outline: every offset asked for is machined.
TEST_F(FinishingShapesJob, ConstantStepoverOverAnEnclosedRimMachinesEveryOffsetAskedFor)
{
    SShapeJob job{EnclosedRim(), 5132, 5152, 1, {}, true};
    // Twelve offsets from the outline reach over the walls and down the
    // rim's steep outer flank.
    job.values = {{"MachConstStepoverHorizontal", Number(SJobSizes(job).diagonal / 80)},
                  {"MachConstLimitOffsets", "true"},
                  {"MachConstNumberOfOffsets", "12"}};
    const SShapeJobRun run(job);
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_EQ(run.err.find("error"), std::string::npos) << run.Context();
    EXPECT_EQ(run.err.find("Generic algorithm failure."), std::string::npos) << run.Context();
    run.ExpectClean();
}

// A disc with a groove 3 wide round its middle: the waterline's loops in it
// lie 1.4 apart, less than a lead circle of radius 2 needs.
std::vector<SPartTriangle> GroovedDisc()
{
    return TurnedPart({{0, 0}, {10, 0}, {10, -5}, {13, -5}, {13, 0}, {22, 0}}, 128);
}

// Waterline finishing in the groove with plan leads of radius 2 and no
// vertical leads: each loop is entered by a helix round its lead circle,
// which would cut both walls of the groove. A lead that does not fit is
// left out or replaced by one that keeps to the groove.
TEST_F(FinishingShapesJob, WaterlineLeadsInANarrowGrooveKeepClearOfItsWalls)
{
    SShapeJob job{GroovedDisc(), 5174, 5148, 1, {}};
    job.values = {{"Stepdown", "1"}};
    job.linkValues = {{"HorizontalLeadInRadius", "2"},
                      {"HorizontalLeadOutRadius", "2"},
                      {"LinkVerticalLeadInRadius", "0"},
                      {"LinkVerticalLeadOutRadius", "0"}};
    const SShapeJobRun run(job);
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_EQ(run.err.find("error"), std::string::npos) << run.Context();
    run.ExpectClean();
}
}  // namespace
