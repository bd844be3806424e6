/*
 * Writes a one-face database file in memory, runs the host on it through a macro and reads the
 * posted program back as canonical moves. PlaneFile makes the bytes, SNativeJob puts them in a
 * scratch folder, runs the job and interprets the result, and the fixture hands the finished jobs
 * to the tests. Each job is built once per process and then shared read-only, so both tests look
 * at the same millimetre run. The height check needs that run alone, while the unit check compares
 * it with the inch run move by move.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Examples/PostedProgramCheck.h"
#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/ExampleJobRun.h"
#include "Support/KVTestFile.h"
#include "Support/ScratchFolder.h"

// A new user's job on a native database file: a plane at z = 30 over the
// 120 by 80 mm block, loaded, kept as top-level, tessellated, finished by
// raster passes of the ball nose D6 inside the block's outline, linked and
// posted; its inch twin machines the same.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
// The raster's tolerance on the surface and a little for the post's digits.
constexpr double kOnPlane = 0.012;   // mm
// Allowed per axis. The inch file stores rounded floats, such as 60 / 25.4 = 2.3622047, so the two
// runs need not agree to the last bit.
constexpr double kSameMove = 0.001;  // mm

// The file names tie this text to SNativeJob, which writes plane.dtb before the run and looks for
// plane.ngc after it. Change them in both places together.
const char* kMacro = R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory", "ProjectToolDatabase"],
               [s: Quoted("."), Quoted("examples/tools.tdb")], false);
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("plane.dtb"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    stringList slNames = ToolParameters();
    slNames += [s: "MachStepover", "Tolerance", "ToolThickness"];
    stringList slValues = BallNoseD6();
    slValues += [s: "2", "0.01", "0"];
    entity ekFinishing = Plan(5124, [s: "Surfaces", "ConstraintBoundaries"],
                              [e: ekSurfaces, BoundaryPlan(Outline(), "Outline")], slNames,
                              slValues);
    entity ekLinked = Plan(5163, [s: "MachiningPasses"], [e: ekFinishing],
                           [s: "LinkRetractStyle", "DefaultEntityLabel",
                            "LinkVerticalLeadInRadius", "LinkVerticalLeadOutRadius"],
                           [s: "2", Quoted("Finishing"), "0", "0"]);
    entity ekPost = CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekLinked])],
                               [s: "PostProcessorName", "FileName"],
                               [s: Quoted("G-code"), Quoted("./plane.ngc")], false);
    return [e: ekLinked, ekPost];
}
)";

// The plane A (-60, -40, 30), B (60, -40, 30), C (60, 40, 30) over [0, 1]^2,
// shown, in file units of the given size.
std::string PlaneFile(std::int32_t units, float unit)
{
    // The two parameters must describe the same unit: units is stored in the file as given, unit
    // only divides the coordinates. With unit 25.4 the height 30 is written as 1.1811.
    SKVItem plane =
        KVPlaneItem("plane", {-60 / unit, -40 / unit, 30 / unit},
                    {60 / unit, -40 / unit, 30 / unit}, {60 / unit, 40 / unit, 30 / unit});
    plane.topLevel = 1;
    return KVFileBytes({plane}, {9996, units});
}

struct SNativeJob : SExampleJobRun
{
    // The base is constructed before the members below, so the callback may use only its root and
    // the captured file. The results are filled in the body, once the base is complete.
    explicit SNativeJob(const std::string& file)
        : SExampleJobRun(kSource, kMacro, "--summary", [&](const fs::path& root) {
              std::ofstream(root / "tools.tbl") << "T2 P2 D6 Z0 ;\n";
              std::ofstream(root / "plane.dtb", std::ios::binary) << file;
          })
    {
        const fs::path root = folder.Path();
        // A run that posted nothing leaves canon empty instead of handing a missing file to the
        // interpreter.
        interpreted = RS274Available() && fs::exists(root / "plane.ngc");
        if (interpreted)
            canon = InterpretProgram(root / "plane.ngc", root / "tools.tbl");
    }

    bool interpreted = false;
    SInterpretedProgram canon;
};

class NativeDatabaseJob : public ::testing::Test
{
protected:
    static const SNativeJob& Millimetres()
    {
        // A function-local static runs the job on the first call only, so a test that never asks
        // for the inch twin does not pay for it.
        static const SNativeJob job(PlaneFile(1, 1.0f));
        return job;
    }
    static const SNativeJob& Inches()
    {
        static const SNativeJob job(PlaneFile(25, 25.4f));
        return job;
    }
};
}  // namespace

TEST_F(NativeDatabaseJob, PlaneIsFinishedAndPostedAtItsHeight)
{
    const SNativeJob& job = Millimetres();
    ASSERT_EQ(job.exitStatus, 0) << job.Context();
    ExpectBallNoseJobSummary(job.out, job.Context());
    if (!job.interpreted)
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    ExpectFeedsAtHeight(job.canon, 30, kOnPlane);
}

TEST_F(NativeDatabaseJob, InchFileMachinesTheSameMoves)
{
    const SNativeJob& mm = Millimetres();
    const SNativeJob& inch = Inches();
    ASSERT_EQ(inch.exitStatus, 0) << inch.Context();
    if (!mm.interpreted || !inch.interpreted)
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    // Must stop the test on a mismatch, as the loop indexes both lists with one counter.
    ASSERT_EQ(inch.canon.moves.size(), mm.canon.moves.size());
    for (std::size_t i = 0; i < mm.canon.moves.size(); ++i) {
        const SCanonMove& a = mm.canon.moves[i];
        const SCanonMove& b = inch.canon.moves[i];
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_NEAR(a.end.x, b.end.x, kSameMove) << i;
        EXPECT_NEAR(a.end.y, b.end.y, kSameMove) << i;
        EXPECT_NEAR(a.end.z, b.end.z, kSameMove) << i;
    }
}
