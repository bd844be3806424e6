#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"

// Z-level plans on the shared terrain scan as a user runs them through
// kavrel: the mesh loaded and tessellated, a boundary about 20 mm outside the
// model, the plan, its linking plan and the example G-code post; the posted
// program is played back by rs274 and every feed move of it, links, leads
// and ramps between levels included, is checked against the mesh.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
const fs::path kModel = kSource / ".." / "shared" / "bench" / "mount_rush.stl";

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The job's plan kind, its linking kind, and the values it adds to the tool
// and levels of the user's run.
struct SZLevelJob
{
    int kind = 5174;
    int linking = 5148;
    std::vector<std::pair<std::string, std::string>> values;
};

// One run of kavrel on a macro of the job, in a folder of its own beside a
// link to examples/, with the example post registered as "G-code".
struct SZLevelJobRun
{
    explicit SZLevelJobRun(const SZLevelJob& job)
    {
        const fs::path root = folder.Path();
        PrepareExampleJobFolder(root, kSource);
        std::string names, values;
        for (const auto& [name, value] : job.values) {
            names += ", \"" + name + "\"";
            values += ", \"" + value + "\"";
        }
        std::ofstream(root / "job.mco")
            << "include \"examples/machine-job.mco\"\n"
            << "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n"
            << "{\n"
            << "    CreatePlan(5201, [s: ], [e: ], [s: \"ProjectTapeDirectory\", "
               "\"ProjectToolDatabase\"], [s: Quoted(\".\"), Quoted(\"examples/tools.tdb\")], "
               "false);\n"
            << "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\", "
               "\"SuppressDialogs\"], [s: Quoted(\""
            << kModel.string() << "\"), \"true\"]);\n"
            << "    entity ekTop = Plan(5155, [s: \"Entities\"], [e: ekLoader], [s: ], [s: ]);\n"
            << "    entity ekSurfaces = Plan(5156, [s: \"Geometry\"], [e: ekTop], "
               "[s: \"Tolerance\"], [s: \"0.002\"]);\n"
            << "    entityList elOutline = Create2DBoundary([r: -60, -45, 65, -45, 65, 40, -60, "
               "40], [i: 0, 1, 2, 3, 0], true);\n"
            << "    entity ekOutline = CreatePlan(5159, [s: \"BoundariesIn\"], "
               "[e: Create2DBoundaryCollectionEx(0, 0, 0, elOutline)], [s: ], [s: ], false);\n"
            << "    stringList slNames = ToolParameters();\n"
            << "    slNames += [s: \"Tolerance\", \"Stepdown\", \"PosZLo\", \"PosZHi\"" << names
            << "];\n"
            << "    stringList slValues = BallNoseD6();\n"
            << "    slValues += [s: \"0.01\", \"5\", \"-20\", \"0\"" << values << "];\n"
            << "    entity ekPasses = Plan(" << job.kind
            << ", [s: \"Surfaces\", \"ConstraintBoundaries\"], [e: ekSurfaces, ekOutline], "
               "slNames, slValues);\n"
            << "    entity ekLinked = Plan(" << job.linking
            << ", [s: \"MachiningPasses\"], [e: ekPasses], [s: ], [s: ]);\n"
            << "    entity ekPost = CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], "
               "[e: Folder([e: ekLinked])], [s: \"PostProcessorName\", \"FileName\"], "
               "[s: Quoted(\"G-code\"), Quoted(\"./job.ngc\")], false);\n"
            << "    return [e: ekLinked, ekPost];\n"
            << "}\n";
        const std::string command = "cd '" + root.string() +
                                    "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp "
                                    "XDG_STATE_HOME=state KAVREL_LOG_STDERR=1 '" +
                                    KAVREL_HOST_PROGRAM + "' job.mco > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        out = ReadText(root / "out.txt");
        err = ReadText(root / "err.txt");
        program = root / "job.ngc";
    }

    std::string Context() const { return "output:\n" + out + "\nerrors:\n" + err; }

    CScratchFolder folder;
    int exitStatus = -1;
    std::string out, err;
    fs::path program;
};

class ZLevelRealModelJob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    }

    // Runs the job and checks its posted program with the ball nose D6
    // (tool 2) at the clearance given.
    static void ExpectCutsWithin(const SZLevelJob& job, double clearance)
    {
        const SZLevelJobRun run(job);
        ASSERT_EQ(run.exitStatus, 0) << run.Context();
        EXPECT_EQ(run.err.find("error"), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find("Failed to"), std::string::npos) << run.Context();
        ASSERT_TRUE(fs::exists(run.program)) << run.Context();
        const SPartCheckReport report = CheckPartProgram(
            run.program, kModel, {{2, {ECheckCutterShape::kBallNose, 3, clearance}}});
        EXPECT_TRUE(report.Passed()) << report.Describe();
        EXPECT_GT(report.gouges.samples, 1000u);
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
}  // namespace
