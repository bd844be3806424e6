#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobRun.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"
#include "Examples/PostedProgramCheck.h"

// Rest finishing over the example insert, as a user would first try it: the
// job's helpers, a ball nose D4 after the D10 reference and every other
// setting left alone, linked by the rest finishing linking plan and posted
// with the example post. The passes lie in the pocket's corners, and the
// posted program cuts no deeper into the part than the tolerance.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
constexpr int kTool = 1;
// The plan's default tolerance, and what the posted program adds to it:
// rs274 reads coordinates to 0.1 um and the posted chords are floats.
constexpr double kTolerance = 0.01;
constexpr double kProgramRounding = 0.001;

constexpr const char* kMacro = R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory"], [s: Quoted(".")], false);
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.igs"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    entity ekOutline = BoundaryPlan(Outline(), "Outline");
    entity ekRest = Plan(5248, [s: "Surfaces", "ConstraintBoundaries"], [e: ekSurfaces, ekOutline],
                         [s: "ToolToolNumber", "ToolCutterDiameter", "ToolCornerRadius"],
                         [s: "1", "4", "2"]);
    entity ekLinked = Plan(5252, [s: "MachiningPasses"], [e: ekRest], [s: ], [s: ]);
    CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekLinked])],
               [s: "PostProcessorName", "FileName"], [s: Quoted("G-code"), Quoted("./rest.ngc")],
               false);
    return [e: ekRest, ekLinked];
}
)";

struct SRestRun : SExampleJobRun
{
    SRestRun() : SExampleJobRun(kSource, kMacro)
    {
        tape = fs::path(folder.Path()) / "rest.ngc";
        tools = fs::path(folder.Path()) / "tools.tbl";
        WriteRS274ToolTable(tools, {{kTool, 4.0}});
    }

    fs::path tape, tools;
};

// The job with more parameters given to its rest finishing plan: names and
// texts, each list starting with ", ".
std::string WithRestParameters(const std::string& names, const std::string& texts)
{
    std::string macro = kMacro;
    const std::string names0 = R"("ToolToolNumber", "ToolCutterDiameter", "ToolCornerRadius")";
    const std::string texts0 = R"("1", "4", "2")";
    macro.insert(macro.find(texts0) + texts0.size(), texts);
    macro.insert(macro.find(names0) + names0.size(), names);
    return macro;
}

const SRestRun& FirstRun()
{
    static const SRestRun run;
    return run;
}

TEST(RestFinishingJob, InsertPassesLieInThePocketsCornersAndAreLinked)
{
    const SRestRun& run = FirstRun();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const std::vector<std::vector<SCheckPoint>> passes = run.Boundaries();
    ASSERT_GE(passes.size(), 1u) << run.Context();
    // Every block printed counts: each pass of the plan, then the linked
    // toolpaths.
    EXPECT_NE(run.out.find("\nresults: " + std::to_string(passes.size() + 1) + "\n"),
              std::string::npos)
        << run.Context();
    for (const std::vector<SCheckPoint>& pass : passes)
        for (const SCheckPoint& p : pass) {
            // The pocket less the cutter's radius, from its floor up to where
            // the reference ball touches its walls.
            EXPECT_LE(std::fabs(p.x), 28 + 1e-6) << p.x << ", " << p.y << ", " << p.z;
            EXPECT_LE(std::fabs(p.y), 18 + 1e-6) << p.x << ", " << p.y << ", " << p.z;
            EXPECT_GE(p.z, 20 - kTolerance - 1e-6) << p.x << ", " << p.y << ", " << p.z;
            EXPECT_LE(p.z, 25 + 1e-6) << p.x << ", " << p.y << ", " << p.z;
        }
    EXPECT_NE(run.out.find("\ntoolpaths: "), std::string::npos) << run.Context();
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(run.out, summary,
                                  std::regex("summary: tool [0-9]+ \\(diameter 4, corner radius "
                                             "2\\), [0-9]+ moves, cutting ([0-9.]+) mm")))
        << run.Context();
    EXPECT_GT(std::stod(summary[1]), 0);
}

TEST(RestFinishingJob, InsertRunsTheSameTwice)
{
    const SRestRun& first = FirstRun();
    const SRestRun second;
    ASSERT_EQ(second.exitStatus, 0) << second.Context();
    EXPECT_EQ(second.out, first.out);
}

TEST(RestFinishingJob, PostedPassesCutNoDeeperThanTheTolerance)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const SRestRun& run = FirstRun();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    ExpectProgramClearOfThePart(
        run.tape, run.tools, kSource / "examples/parts/insert.stl",
        {{kTool, {ECheckCutterShape::kBallNose, 2, -(kTolerance + kProgramRounding), 0}}});
}
}  // namespace

namespace {
// The passes are held clear of the walls by a plain ball of the tool's
// corner radius: a tapered ball's flank would cut into the walls above the
// corners, 0.7 mm on a floor's corner under a wall 15 high at 3 degrees.
// The plan refuses such a tool and says what to give it instead.
TEST(RestFinishingJob, RefusesATaperedBallAndSaysWhatToGive)
{
    const SExampleJobRun run(kSource, WithRestParameters(", \"ToolTaperAngle\"", ", \"3\""));
    EXPECT_NE(run.exitStatus, 0) << run.Context();
    EXPECT_NE(run.err.find("Rest finishing takes an untapered ball nose: give ToolTaperAngle 0"),
              std::string::npos)
        << run.Context();
    EXPECT_FALSE(fs::exists(fs::path(run.folder.Path()) / "rest.ngc")) << run.Context();
}
// A reference tool of a size no cutter has is refused by the check of the
// parameter given, and by nothing else: a diameter below 0 says nothing of
// a negative thickness the user never gave. A stock the plan's own corner
// refuses is told by its check alone too, with no warning before it of what
// that stock would have done to the reference tool.
TEST(RestFinishingJob, AReferenceOfNoSizeIsToldAsSuchAlone)
{
    struct SCase
    {
        const char* diameter;
        const char* thickness;
        const char* told;
    };
    const SCase cases[] = {
        {"-10", "0", "Validation of parameter RestReferenceToolCutterDiameter"},
        {"0", "0", "Validation of parameter RestReferenceToolCutterDiameter"},
        {"10", "-6", "Validation of parameter ToolThickness"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.diameter) + " " + c.thickness);
        const SExampleJobRun run(
            kSource,
            WithRestParameters(", \"RestReferenceToolCutterDiameter\", \"ToolThickness\"",
                               std::string(", \"") + c.diameter + "\", \"" + c.thickness + "\""),
            "--progress=none");
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find("The negative thickness"), std::string::npos) << run.Context();
        EXPECT_NE(run.exitStatus, 0) << run.Context();
        EXPECT_FALSE(fs::exists(fs::path(run.folder.Path()) / "rest.ngc")) << run.Context();
    }
}
}  // namespace
