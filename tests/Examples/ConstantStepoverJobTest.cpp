#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobRun.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"
#include "Examples/PostedProgramCheck.h"

// Constant stepover passes over the example insert, driven by a rectangle
// on the flat pocket floor (z = 20, walls at x = +-30, y = +-20): the
// outline and two offsets 2 apart, linked by the constant stepover linking
// plan; and axially offset copies of the job's raster passes.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
constexpr double kFloor = 20;  // mm
constexpr double kWithin = 0.01;
constexpr int kTool = 2;  // the example ball nose D6
// The plan's tolerance, and what the posted program adds to it: rs274 reads
// coordinates to 0.1 um and the posted chords are floats.
constexpr double kTolerance = 0.01;
constexpr double kProgramRounding = 0.001;

constexpr const char* kMacro = R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.igs"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    entity ekDrive = BoundaryPlan(
        Create2DBoundary([r: -20, -10, 20, -10, 20, 10, -20, 10], [i: 0, 1, 2, 3, 0], true),
        "Drive");
    stringList slNames = ToolParameters();
    slNames += [s: "MachConstStepoverHorizontal", "MachConstLimitOffsets",
                "MachConstNumberOfOffsets"];
    stringList slValues = BallNoseD6();
    slValues += [s: "2", "true", "2"];
    entity ekPasses = Plan(5132, [s: "Surfaces", "DriveBoundaries", "ConstraintBoundaries"],
                           [e: ekSurfaces, ekDrive, BoundaryPlan(Outline(), "Outline")],
                           slNames, slValues);
    entity ekLinked = Plan(5152, [s: "MachiningPasses"], [e: ekPasses], [s: ], [s: ]);
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory"], [s: Quoted(".")], false);
    CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekLinked])],
               [s: "PostProcessorName", "FileName"],
               [s: Quoted("G-code"), Quoted("./stepover.ngc")], false);
    return [e: ekPasses, ekLinked];
}
)";

constexpr const char* kAxialMacro = R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.igs"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    entity ekRegion = BoundaryPlan(
        Create2DBoundary([r: -20, -10, 20, -10, 20, 10, -20, 10], [i: 0, 1, 2, 3, 0], true),
        "Region");
    stringList slNames = ToolParameters();
    slNames += [s: "MachStepover", "Tolerance", "ToolThickness"];
    stringList slValues = BallNoseD6();
    slValues += [s: "2", "0.01", "0"];
    entity ekRaster = Plan(5124, [s: "Surfaces", "ConstraintBoundaries"],
                           [e: ekSurfaces, ekRegion], slNames, slValues);
    entity ekAxial = Plan(5179, [s: "MachiningPassesIn"], [e: ekRaster],
                          [s: "NumberOfOffsets", "Stepdown"], [s: "2", "1.5"]);
    entity ekLinked = Plan(5163, [s: "MachiningPasses"], [e: ekAxial],
                           [s: "LinkRetractStyle"], [s: "2"]);
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory"], [s: Quoted(".")], false);
    CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekLinked])],
               [s: "PostProcessorName", "FileName"],
               [s: Quoted("G-code"), Quoted("./stepover.ngc")], false);
    return [e: ekRaster, ekAxial];
}
)";

struct SJobRun : SExampleJobRun
{
    explicit SJobRun(const std::string& macro) : SExampleJobRun(kSource, macro)
    {
        tape = fs::path(folder.Path()) / "stepover.ngc";
        tools = fs::path(folder.Path()) / "tools.tbl";
        WriteRS274ToolTable(tools, {{kTool, 6.0}});
    }

    fs::path tape, tools;
};

const SJobRun& FirstRun()
{
    static const SJobRun run(kMacro);
    return run;
}

const SJobRun& AxialRun()
{
    static const SJobRun run(kAxialMacro);
    return run;
}

// The posted program of a run, checked against the part by brute force: no
// feed move deeper than the tolerance, no rapid into the part.
void ExpectPostedProgramClearOfThePart(const SJobRun& run)
{
    ExpectProgramClearOfThePart(
        run.tape, run.tools, kSource / "examples/parts/insert.stl",
        {{kTool, {ECheckCutterShape::kBallNose, 3, -(kTolerance + kProgramRounding), 0}}});
}

// How far p lies from the outline of the rectangle of the half sizes.
double RectangleDistance(const SCheckPoint& p, double hx, double hy)
{
    const double dx = std::fabs(p.x), dy = std::fabs(p.y);
    if (dx <= hx && dy <= hy)
        return std::min(hx - dx, hy - dy);
    return std::hypot(std::max(dx - hx, 0.0), std::max(dy - hy, 0.0));
}
}  // namespace

TEST(ConstantStepoverJob, RectangleOnTheFloorGivesItsOutlineAndTwoInsets)
{
    const SJobRun& run = FirstRun();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const std::vector<std::vector<SCheckPoint>> boundaries = run.Boundaries();
    ASSERT_EQ(boundaries.size(), 3u) << run.Context();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double hx = 20 - 2.0 * i, hy = 10 - 2.0 * i;
        ASSERT_FALSE(boundaries[static_cast<std::size_t>(i)].empty());
        for (const SCheckPoint& p : boundaries[static_cast<std::size_t>(i)]) {
            EXPECT_LE(RectangleDistance(p, hx, hy), kWithin) << p.x << ", " << p.y;
            EXPECT_NEAR(p.z, kFloor, kWithin) << p.x << ", " << p.y;
        }
    }
    // The three passes, then the linked toolpaths with their summary.
    EXPECT_NE(run.out.find("\nresults: 4\n"), std::string::npos) << run.Context();
    EXPECT_NE(run.out.find("\ntoolpaths: "), std::string::npos) << run.Context();
    EXPECT_NE(run.out.find("\nsummary: tool 2 (diameter 6, corner radius 3)"), std::string::npos)
        << run.Context();
}

TEST(ConstantStepoverJob, PostedPassesCutNoDeeperThanTheToleranceAndRapidsStayClear)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const SJobRun& run = FirstRun();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    ExpectPostedProgramClearOfThePart(run);
}

// The raster's passes come back three times for each: raised by 3.0, by 1.5
// and at their own height.
TEST(ConstantStepoverJob, AxiallyOffsetRasterPassesComeThreeTimesEachHigher)
{
    const SJobRun& run = AxialRun();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const std::vector<std::vector<SCheckPoint>> boundaries = run.Boundaries();
    ASSERT_EQ(boundaries.size() % 4, 0u) << run.Context();
    const std::size_t raster = boundaries.size() / 4;
    ASSERT_GT(raster, 0u) << run.Context();
    for (std::size_t k = 0; k < raster; ++k) {
        SCOPED_TRACE(k);
        const std::vector<SCheckPoint>& source = boundaries[k];
        for (std::size_t level = 0; level < 3; ++level) {
            const std::vector<SCheckPoint>& copy = boundaries[raster + 3 * k + level];
            ASSERT_EQ(copy.size(), source.size());
            const double raise = 1.5 * static_cast<double>(2 - level);
            for (std::size_t i = 0; i < copy.size(); ++i) {
                EXPECT_NEAR(copy[i].x, source[i].x, 1e-6);
                EXPECT_NEAR(copy[i].y, source[i].y, 1e-6);
                EXPECT_NEAR(copy[i].z, source[i].z + raise, 1e-4);
            }
        }
    }
}

// The copies linked level to level and posted: the links between the
// levels and between the raster lines stay clear of the part too.
TEST(ConstantStepoverJob, AxiallyOffsetPassesLinkedAndPostedCutNoGouge)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const SJobRun& run = AxialRun();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    ExpectPostedProgramClearOfThePart(run);
}
