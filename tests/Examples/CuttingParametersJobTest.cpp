/*
 * Runs the host program on macro jobs built from text and checks what comes out: its printed
 * toolpaths, an APT file or a posted G-code program. Each job is the shared finishing text
 * followed by a main function, and a run object writes it into a scratch folder, starts the host
 * there and keeps the exit status and both output streams. The text tests search those streams or
 * the written file for fixed strings. The last test has rs274 play the posted program back and
 * checks the moves against the part's triangles and a block of stock.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/HostProgram.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"
#include "Support/StockCheck.h"

// The finishing of the README's main job handed on through a cutting
// parameters plan, and written as an APT program by an APT writer plan.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

// The finishing plans of the main job, up to its linked raster.
constexpr const char* kFinishing = R"(include "examples/machine-job.mco"

entity Finishing()
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory", "ProjectToolDatabase"],
               [s: Quoted("."), Quoted("examples/tools.tdb")], false);
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.igs"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    entityList elFinishing = Outline();
    elFinishing += HoleKeepOuts();
    entity ekRegion = BoundaryPlan(elFinishing, "Finishing region");
    stringList slNames = ToolParameters();
    slNames += [s: "MachStepover", "Tolerance", "ToolThickness"];
    stringList slValues = BallNoseD6();
    slValues += [s: "0.5", "0.01", "0"];
    entity ekFinishing = Plan(5124, [s: "Surfaces", "ConstraintBoundaries"],
                              [e: ekSurfaces, ekRegion], slNames, slValues);
    return Plan(5163, [s: "MachiningPasses"], [e: ekFinishing],
                [s: "LinkRetractStyle", "DefaultEntityLabel"], [s: "2", Quoted("Finishing")]);
}
)";

// A file that can't be opened gives an empty string rather than an error, so a missing output
// shows up as a failed search in the caller.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One complete run of the host: the constructor returns only when the process has ended, so the
// fields are final from then on. The object has to outlive every read of the job's files, since
// the tests reach them through its folder.
struct SJobRun
{
    SJobRun(const std::string& main, const std::string& arguments)
    {
        const fs::path root = folder.Path();
        PrepareExampleJobFolder(root, kSource);
        // The shared text goes first because it holds the include line and Finishing(), which the
        // main functions rely on. The unnamed stream closes at the end of this statement, so the
        // job is fully on disk before the host starts.
        std::ofstream(root / "job.mco") << kFinishing << main;
        // The host starts inside the folder, so relative names such as ./part.ngc land there. The
        // arguments go in unquoted: an empty string adds none.
        const std::string command = "cd '" + root.string() +
                                    "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp "
                                    "XDG_STATE_HOME=\"$PWD/state\" '" +
                                    HostProgram() + "' job.mco " + arguments +
                                    " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code. A shell that didn't exit normally
        // counts as -1, which no test takes for success.
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        out = ReadWhole(root / "out.txt");
        err = ReadWhole(root / "err.txt");
    }

    std::string Context() const { return "output:\n" + out + "\nerrors:\n" + err; }

    CScratchFolder folder;
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// The plans returned: the linked finishing alone, or with a cutting
// parameters plan over it of the parameters given.
std::string CuttingMain(const std::string& names, const std::string& values, bool withLinked)
{
    // Names and values are pasted between the brackets as they are, so each must bring its own
    // quotes: "FeedrateCutting" with its quotes gives [s: "FeedrateCutting"], and an empty string
    // gives an empty list.
    return R"(
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    entity ekLinked = Finishing();
    entity ekCutting = Plan(5194, [s: "ToolpathIn"], [e: ekLinked], [s: )" +
           names + "], [s: " + values + R"(]);
    return )" +
           (withLinked ? "[e: ekLinked, ekCutting]" : "[e: ekCutting]") + R"(;
}
)";
}

// The lines of the output that start with the prefix, in order.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix)
{
    // Searching backwards from position 0 can match only at the line's start, so a prefix further
    // along a line doesn't count.
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

// The main job's roughing under feed-rate control, posted with the example
// post.
constexpr const char* kControlledMain = R"(
entity Roughing()
{
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.igs"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    entity ekOutline = BoundaryPlan(Outline(), "Outline");
    stringList slNames = ToolParameters();
    slNames += [s: "Stepdown", "ToolThickness"];
    stringList slValues = FlatEndMillD10();
    slValues += [s: "2", "0.5"];
    entity ekRoughing = Plan(5173, [s: "Surfaces", "ConstraintBoundaries"],
                             [e: ekSurfaces, ekOutline], slNames, slValues);
    return Plan(5149, [s: "MachiningPasses"], [e: ekRoughing],
                [s: "LinkRetractStyle", "DefaultEntityLabel"], [s: "2", Quoted("Roughing")]);
}

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory", "ProjectToolDatabase"],
               [s: Quoted("."), Quoted("examples/tools.tdb")], false);
    entity ekCutting = Plan(5194, [s: "ToolpathIn"], [e: Roughing()],
                            [s: "FeedrateControlAdjustForFullWidthCuts",
                             "FeedrateControlAdjustForPathShape"],
                            [s: "true", "true"]);
    CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekCutting])],
               [s: "PostProcessorName", "FileName"], [s: Quoted("G-code"), Quoted("./part.ngc")],
               false);
    return [e: ekCutting];
}
)";

std::string WriterMain(const std::string& fileName)
{
    // The name is pasted inside Quoted("...") without escaping, so it must hold no quotes. The job
    // returns an empty list, hence the "results: 0" its test looks for.
    return R"(
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    Plan(5238, [s: "Entities"], [e: Folder([e: Finishing()])], [s: "FileName"],
         [s: Quoted(")" +
           fileName + R"(")]);
    return [e: ];
}
)";
}
}  // namespace

// Without feed-rate control the host reads the linked plan's own toolpaths.
TEST(CuttingParametersJob, TheFinishingPassesThroughWithItsSummary)
{
    const SJobRun run(CuttingMain("", "", true), "--summary");
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    for (const char* prefix : {"toolpaths: ", "summary: tool 2 (diameter 6, corner radius 3), "}) {
        const std::vector<std::string> lines = LinesStarting(run.out, prefix);
        // Two results are returned, so each prefix must occur twice. The check stops the test here
        // because the next line indexes both entries.
        ASSERT_EQ(lines.size(), 2u) << run.Context();
        EXPECT_EQ(lines[0], lines[1]);
    }
    EXPECT_NE(run.out.find("results: 2"), std::string::npos) << run.Context();
}

TEST(CuttingParametersJob, MovesCarryThePlansFeedRates)
{
    const SJobRun run(CuttingMain("\"FeedrateCutting\"", "\"750\"", false), "");
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    std::istringstream lines(run.out);
    std::string line;
    int cutting = 0, rapid = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("  feed ", 0) != 0)
            continue;
        // The suffix is 7 characters long; the size test keeps the subtraction from wrapping below
        // zero on a shorter line. Lines of other kinds are passed over.
        if (line.size() > 7 && line.compare(line.size() - 7, 7, " kind 2") == 0) {
            ++cutting;
            // The space after the number matters: without it a feed of 7500 would match too.
            EXPECT_EQ(line.rfind("  feed 750 ", 0), 0u) << line;
        } else if (line.size() > 7 && line.compare(line.size() - 7, 7, " kind 0") == 0) {
            ++rapid;
            EXPECT_EQ(line.rfind("  feed 10000 ", 0), 0u) << line;
        }
    }
    // The checks in the loop hold trivially if no line matches, so both kinds must have turned up.
    EXPECT_GT(cutting, 0) << run.Context();
    EXPECT_GT(rapid, 0) << run.Context();
}

TEST(CuttingParametersJob, TheAPTWriterWritesInsideTheJobFolderOnly)
{
    const SJobRun written(WriterMain("./part.apt"), "");
    ASSERT_EQ(written.exitStatus, 0) << written.Context();
    EXPECT_NE(written.out.find("results: 0"), std::string::npos) << written.Context();
    EXPECT_NE(ReadWhole(written.folder / "part.apt").find("GOTO/"), std::string::npos);

    const SJobRun refused(WriterMain("../part.apt"), "");
    // The messages are looked for in both streams together, so it doesn't matter which one carries
    // them.
    const std::string all = refused.out + refused.err;
    EXPECT_NE(all.find("kavrel: error 101 (plan failed)"), std::string::npos) << refused.Context();
    EXPECT_NE(all.find("(5238) failed"), std::string::npos) << refused.Context();
    EXPECT_NE(all.find("\"../part.apt\" is not in a folder"), std::string::npos)
        << refused.Context();
    EXPECT_FALSE(fs::exists(refused.folder / "../part.apt"));
}

// A feed factor never moves the cutter: the rebuilt roughing, posted, keeps
// the 0.5 mm it leaves (less the tolerance), and slows its full-width cuts.
TEST(CuttingParametersJob, FeedControlledToolpathsKeepTheirPath)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    constexpr int kTool = 1;
    const SJobRun run(kControlledMain, "--summary");
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const fs::path tape = run.folder / "part.ngc";
    ASSERT_TRUE(fs::exists(tape)) << run.Context();
    const fs::path table = run.folder / "tools.tbl";
    WriteRS274ToolTable(table, {{kTool, 10.0}});
    const SInterpretedProgram program = InterpretProgram(tape, table);
    EXPECT_EQ(program.errors, "");
    // Full-width cuts go at 1200 x 0.4 within the factor code's 1/15; the
    // ramps keep their own 300.
    std::set<double> rates;
    // Rapids are left out so that the set holds feeds alone. It is sorted, so its last entry is
    // the fastest.
    for (const SCanonMove& move : program.moves)
        if (move.kind != ECanonMoveKind::kTraverse)
            rates.insert(move.feed);
    ASSERT_FALSE(rates.empty());
    EXPECT_EQ(*rates.rbegin(), 1200);
    // The two bounds differ only if some rate lies between them: 1200 x (0.4 - 1/15) = 400 to 1200
    // x (0.4 + 1/15) = 560. The ramps' 300 falls outside and can't satisfy this.
    EXPECT_NE(rates.lower_bound(1200 * (0.4 - 1.0 / 15) - 1e-6),
              rates.upper_bound(1200 * (0.4 + 1.0 / 15) + 1e-6));
    const std::vector<SPartTriangle> part =
        ReadPartTriangles(kSource / "examples/parts/insert.stl");
    // Radius 5 matches the diameter of 10 in the tool table. The 0.486 is 0.014 less than the
    // ToolThickness of 0.5 set in Roughing().
    const CheckToolTable tools{{kTool, {ECheckCutterShape::kFlatEnd, 5, 0.486}}};
    const SGougeReport gouges = CheckGouges(program.moves, part, tools);
    EXPECT_TRUE(gouges.Passed()) << gouges.Describe();
    const SGougeReport rapids = CheckRapids(program.moves, part, tools);
    EXPECT_TRUE(rapids.Passed()) << rapids.Describe();
    // Followed through the main job's block as the machine meets it: no
    // rapid into the stock, no cut above the end mill's 25 mm of flutes, no
    // holder (2.5 diameters on the flutes) into stock or part. The first
    // move comes from rs274's origin.
    const SStockBlock block{-60, -40, 60, 40, 0, 39.3, 0.25};
    const StockToolTable stockTools = {
        {kTool, DefaultHolderTool(ECheckCutterShape::kFlatEnd, 5, 25)}};
    const SStockReport stock = CheckStock(program.moves, block, stockTools, part, 1);
    EXPECT_TRUE(stock.Passed()) << stock.Describe();
    // A program that never met the stock would cut nothing wrongly either, so the tool must also
    // have gone more than 1 mm deep, against a Stepdown of 2.
    EXPECT_GT(stock.deepestEngagement.at(kTool), 1);
}
