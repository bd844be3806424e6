#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Examples/PostedProgramCheck.h"
#include "Support/DocumentedCommands.h"
#include "Support/ExampleJobFolder.h"
#include "Support/ExampleJobRun.h"
#include "Support/PartGougeCheck.h"

// The job guide's example of each strategy, run as the guide tells a reader
// to run it, and checked as the strategy matrix checks its cases: rs274 reads
// the program it posts, the program cuts, no feed brings the example insert
// deeper into the cutter, grown by the stock the plan leaves, than the
// plan's tolerance, the tessellation's and the program's rounding, no rapid
// comes within 0.01 mm of the part so grown, not even straight up from the
// end of a cut along a wall, and every approach feeds in. What the guide
// shows a job print, it prints.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
// The insert's mesh lies within this of its exact faces, and the jobs
// tessellate within it.
constexpr double kTessellation = 0.002;  // mm
// rs274 reads coordinates to 0.1 um and the posted chords are floats.
constexpr double kProgramRounding = 0.001;  // mm

struct SStrategyExample
{
    const char* command;  // as docs/JOBS.md shows it
    const char* program;  // the NC program it writes
    int tool;
    ECheckCutterShape shape;
    double radius;     // mm
    double tolerance;  // mm, the plan's
    double thickness;  // mm, the stock the plan leaves
    bool areaClearance = false;
};

const SStrategyExample kExamples[] = {
    {"build/release/kavrel examples/strategies/roughing.mco --summary", "roughing.ngc", 1,
     ECheckCutterShape::kFlatEnd, 5, 0.2, 0.5, true},
    {"build/release/kavrel examples/strategies/waterline.mco --summary", "waterline.ngc", 2,
     ECheckCutterShape::kBallNose, 3, 0.02, 0},
    {"build/release/kavrel examples/strategies/raster.mco --summary", "raster.ngc", 2,
     ECheckCutterShape::kBallNose, 3, 0.02, 0},
    {"build/release/kavrel examples/strategies/radial.mco --summary", "radial.ngc", 2,
     ECheckCutterShape::kBallNose, 3, 0.02, 0},
    {"build/release/kavrel examples/strategies/spiral.mco --summary", "spiral.ngc", 2,
     ECheckCutterShape::kBallNose, 3, 0.02, 0},
    {"build/release/kavrel examples/strategies/boundary.mco --summary", "boundary.ngc", 2,
     ECheckCutterShape::kBallNose, 3, 0.02, 0},
    {"build/release/kavrel examples/strategies/morphed.mco --summary", "morphed.ngc", 2,
     ECheckCutterShape::kBallNose, 3, 0.02, 0},
    {"build/release/kavrel examples/strategies/constant-stepover.mco --summary",
     "constant-stepover.ngc", 2, ECheckCutterShape::kBallNose, 3, 0.02, 0},
    {"build/release/kavrel examples/strategies/pencil.mco --summary", "pencil.ngc", 2,
     ECheckCutterShape::kBallNose, 3, 0.02, 0},
    {"build/release/kavrel examples/strategies/rest-finishing.mco --summary", "rest-finishing.ngc",
     2, ECheckCutterShape::kBallNose, 3, 0.02, 0},
    {"build/release/kavrel examples/strategies/drilling.mco --summary", "drilling.ngc", 3,
     ECheckCutterShape::kFlatEnd, 4, 0.02, 0},
};

// What the linker's orderer writes when it has to cut a frag before one that
// must precede it, or finds such a frag left over.
const char* const kOrderSelfChecks[] = {
    "Output forbidden frag!!", "Unusedprereq exists!!", "something is south!!",
    "passes were linked before passes that should precede them"};

// The lines the engine writes while it works, as the messages reference's
// table of them gives each: its words up to its first number (X, Y).
std::vector<std::string> EngineDiagnostics()
{
    std::istringstream page(SExampleJobRun::ReadWhole(kSource / "docs/MESSAGES.md"));
    std::vector<std::string> texts;
    std::string line;
    bool inside = false;
    while (std::getline(page, line)) {
        if (line.rfind("## ", 0) == 0)
            inside = line == "## Engine diagnostics";
        else if (inside && line.rfind("| `", 0) == 0) {
            std::string text = line.substr(3, line.find('`', 3) - 3);
            texts.push_back(text.substr(0, text.find(" X")));
        }
    }
    return texts;
}

// The warning lines of a run's standard error that are none of the engine's
// diagnostics: each a plan's word that the job, as a reader copies it,
// should not need.
std::string WarningsBeyondTheDiagnostics(const std::string& err)
{
    static const std::vector<std::string> diagnostics = EngineDiagnostics();
    const std::string head = "warning: ";
    std::istringstream lines(err);
    std::string line, beyond;
    while (std::getline(lines, line)) {
        if (line.rfind(head, 0) != 0)
            continue;
        std::string text = line.substr(head.size());
        // A repeated one is told with its count first: "(once) ", "(5 times) ".
        if (!text.empty() && text.front() == '(' && text.find(") ") != std::string::npos)
            text = text.substr(text.find(") ") + 2);
        if (std::none_of(diagnostics.begin(), diagnostics.end(),
                         [&](const std::string& d) { return text.rfind(d, 0) == 0; }))
            beyond += line + "\n";
    }
    return beyond;
}

void PrintTo(const SStrategyExample& example, std::ostream* out)
{
    *out << example.command;
}

class StrategyExample : public ::testing::TestWithParam<SStrategyExample>
{
};

TEST_P(StrategyExample, CutsClearOfTheInsertAndPrintsWhatTheGuideShows)
{
    const SStrategyExample& example = GetParam();
    const SExampleJobRun run(kSource, SExampleJobRun::SCommandLine{example.command});
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const std::string log = run.out + run.err;
    for (const char* check : kOrderSelfChecks)
        EXPECT_EQ(log.find(check), std::string::npos) << check << "\n" << run.Context();
    // A reader copies these jobs: a name the plan's kind does not take would
    // teach a setting that does nothing.
    EXPECT_EQ(run.err.find("has no parameter"), std::string::npos) << run.Context();
    // Nor may it need a plan's warning, such as that the tool cuts above its
    // flutes: the finishing ball's flutes reach past the pocket's walls,
    // 19.3 mm high. What the engine notes as it works stops nothing.
    EXPECT_EQ(WarningsBeyondTheDiagnostics(run.err), "") << run.Context();
    const fs::path root = run.folder.Path();
    for (const std::string& mismatch :
         DocumentedOutputMismatches(kSource, example.command, run.out, root))
        ADD_FAILURE() << mismatch;
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";

    const double machining =
        example.areaClearance
            ? AreaClearanceMachiningTolerance(example.tolerance, example.thickness)
            : example.tolerance;
    SCheckCutter cutter{example.shape, example.radius,
                        example.thickness - (machining + kTessellation + kProgramRounding)};
    cutter.stock = example.thickness;
    WriteRS274ToolTable(root / "tools.tbl", {{example.tool, 2 * example.radius}});
    ExpectProgramClearOfThePart(root / example.program, root / "tools.tbl",
                                kSource / "examples/parts/insert.stl", {{example.tool, cutter}});
}

// Replaces the first from in text by to; raises std::runtime_error where
// the text has none.
void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        throw std::runtime_error("the drilling example has no " + from);
    text.replace(at, from.size(), to);
}

// How many G85 cycle blocks the program holds: one a hole drilled in one
// go, one a peck.
std::size_t CycleBlocks(const std::string& program)
{
    std::size_t blocks = 0;
    for (std::size_t at = program.find("G85"); at != std::string::npos;
         at = program.find("G85", at + 1))
        ++blocks;
    return blocks;
}

// The drilling example's job with its holes pecked 5 mm a peck.
std::string PeckedDrillingMacro()
{
    std::string macro = SExampleJobRun::ReadWhole(kSource / "examples/strategies/drilling.mco");
    Replace(macro, "\"HighestDiameter\", \"Tolerance\"]",
            "\"HighestDiameter\", \"Tolerance\", \"DrillingPeckDepth\"]");
    Replace(macro, "\"0.0667\", \"0\", \"true\"", "\"0.0667\", \"1\", \"true\"");
    Replace(macro, "\"8\", \"0.02\"]", "\"8\", \"0.02\", \"5\"]");
    return macro;
}

// The drilling example with its holes pecked, 5 mm a peck, in place of
// drilled in one go: the drill leaves each hole at feed after every peck
// and feeds back down it, never a rapid along a hole's wall.
TEST(StrategyExample, PeckDrillingLeavesEveryHoleAtFeed)
{
    const SExampleJobRun run(kSource, PeckedDrillingMacro());
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const fs::path root = run.folder.Path();
    // Each hole pecked: a cycle block a peck.
    const std::string program = SExampleJobRun::ReadWhole(root / "drilling.ngc");
    EXPECT_GE(CycleBlocks(program), 4u * 8) << program;
    SCheckCutter cutter{ECheckCutterShape::kFlatEnd, 4, -(0.02 + kTessellation + kProgramRounding)};
    WriteRS274ToolTable(root / "tools.tbl", {{3, 8}});
    ExpectProgramClearOfThePart(root / "drilling.ngc", root / "tools.tbl",
                                kSource / "examples/parts/insert.stl", {{3, cutter}});
}

// The pecked drilling posted in inches too, as a shop in inches runs it:
// the holes' R planes, pecks and feeds in inches, played back they are
// the millimetre program's to the rounding of four decimals of an inch, and
// clear of the part.
TEST(StrategyExample, PeckDrillingInInchesDrillsAsInMillimetres)
{
    std::string macro = PeckedDrillingMacro();
    Replace(macro, "    return [e: ekLinked, ekPost];",
            "    CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], [e: Folder([e: ekLinked])], "
            "[s: \"PostProcessorName\", \"FileName\", \"TapefileUnits\"], [s: Quoted(\"G-code\"), "
            "Quoted(\"./drilling-inch.ngc\"), \"1\"], false);\n"
            "    return [e: ekLinked, ekPost];");
    const SExampleJobRun run(kSource, macro);
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const fs::path root = run.folder.Path();
    const std::string program = SExampleJobRun::ReadWhole(root / "drilling-inch.ngc");
    EXPECT_NE(program.find("G17 G20 "), std::string::npos) << program;
    WriteRS274ToolTable(root / "tools.tbl", {{3, 8}});
    const SInterpretedProgram inMM = InterpretProgram(root / "drilling.ngc", root / "tools.tbl");
    const SInterpretedProgram inInches =
        InterpretProgram(root / "drilling-inch.ngc", root / "tools.tbl");
    SMoveMatching matching;
    matching.apart = 0.5 * 1e-4 * 25.4 + 1e-4;
    matching.feedApart = 0.05 * 25.4 + 0.05;
    matching.retracts = kRS274MachineZeroAbove / 2;
    EXPECT_EQ(CanonMoveDifferences(inMM.moves, inInches.moves, matching), "") << program;
    // Four decimals of an inch may move a point 0.0022 mm.
    SCheckCutter cutter{ECheckCutterShape::kFlatEnd, 4, -(0.02 + kTessellation + 0.0022)};
    ExpectProgramClearOfThePart(root / "drilling-inch.ngc", root / "tools.tbl",
                                kSource / "examples/parts/insert.stl", {{3, cutter}});
}

// The drilling example in the cycle type, with the parameter given its
// value and, where peck is not empty, pecked that deep a peck, posted
// through the example post named, registered as a shop's own.
SExampleJobRun RunDrillingThrough(const char* post, const char* cycleType, const char* name,
                                  const char* value, const char* peck)
{
    std::string macro = SExampleJobRun::ReadWhole(kSource / "examples/strategies/drilling.mco");
    const bool pecked = *peck != 0;
    Replace(macro, "\"HighestDiameter\", \"Tolerance\"]",
            std::string("\"HighestDiameter\", \"Tolerance\", \"") + name + "\"" +
                (pecked ? ", \"DrillingPeckDepth\"]" : "]"));
    Replace(macro, "\"0.0667\", \"0\", \"true\"",
            std::string("\"0.0667\", \"") + cycleType + "\", \"true\"");
    Replace(macro, "\"8\", \"0.02\"]",
            std::string("\"8\", \"0.02\", \"") + value + "\"" +
                (pecked ? std::string(", \"") + peck + "\"]" : "]"));
    Replace(macro, "Quoted(\"G-code\")", "Quoted(\"Drilling post\")");
    return SExampleJobRun(kSource, macro, "", [&](const fs::path& root) {
        RegisterShopPost(root, kSource / "examples" / post, "drilling-post.mco", "Drilling post",
                         {});
    });
}

// The drilling example with a dwell of 1250 ms, drilled in one go and
// pecked 10 mm a peck, through each example post: the drill dwells 1.25 s
// at each hole's bottom, and pecking at each peck's, five a hole from the
// top at 41 mm down to the point's -2.4. The plan gives the dwell in
// milliseconds, and LinuxCNC reads a cycle's P in seconds: the posts wrote
// the milliseconds, a dwell of 21 minutes, and the pecked holes dwelt not
// at all.
TEST(StrategyExample, DrillingDwellsTheGivenMillisecondsAtEachHolesBottom)
{
    struct SCase
    {
        const char* cycleType;
        const char* peck;  // mm; "" to drill in one go
        const char* post;
        std::size_t dwells;
    };
    const SCase cases[] = {
        {"0", "", "gcode-post.mco", 4},
        {"1", "10", "gcode-post.mco", 4 * 5},
        {"0", "", "five-axis-post.mco", 4},
        {"1", "10", "five-axis-post.mco", 4 * 5},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string("cycle type ") + c.cycleType + " through " + c.post);
        const SExampleJobRun run =
            RunDrillingThrough(c.post, c.cycleType, "DrillingDwell", "1250", c.peck);
        ASSERT_EQ(run.exitStatus, 0) << run.Context();
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
        const fs::path root = run.folder.Path();
        WriteRS274ToolTable(root / "tools.tbl", {{3, 8}});
        const SInterpretedProgram played =
            InterpretProgram(root / "drilling.ngc", root / "tools.tbl");
        ASSERT_EQ(played.errors, "");
        std::size_t dwells = 0;
        for (std::size_t at = played.output.find("DWELL("); at != std::string::npos;
             at = played.output.find("DWELL(", at + 1)) {
            ++dwells;
            EXPECT_NEAR(std::stod(played.output.substr(at + 6)), 1.25, 1e-9)
                << played.output.substr(at, 20);
        }
        EXPECT_EQ(dwells, c.dwells) << SExampleJobRun::ReadWhole(root / "drilling.ngc");
        SCheckCutter cutter{ECheckCutterShape::kFlatEnd, 4,
                            -(0.02 + kTessellation + kProgramRounding)};
        ExpectProgramClearOfThePart(root / "drilling.ngc", root / "tools.tbl",
                                    kSource / "examples/parts/insert.stl", {{3, cutter}});
    }
}

// The drilling example set up so that the holes' R planes lie below the
// part between them, through each example post: the program moves from
// hole to hole over the highest point of the engine's link and rapids down
// no lower than the engine's toolpath does before it feeds in, clear of
// the part. The posts moved between holes at the last hole's R and rapided
// down to R over the first, into the top surface between the holes at
// (50, 30) and (50, -30) with no clearance, into the part with the plane
// below the holes' tops or the start 5 mm down them.
TEST(StrategyExample, DrillingGoesOverThePartBetweenHoles)
{
    struct SCase
    {
        const char* name;
        const char* parameters;  // beside the example's
        const char* values;
        const char* from;  // the example's cycle type, plane and depth settings
        const char* to;
    };
    const SCase cases[] = {
        {"no clearance, depth from each hole's top", ", \"DrillingSetUpClearance\"", ", \"0\"",
         "\"0\", \"true\", \"true\", \"40\"", "\"0\", \"false\", \"false\", \"40\""},
        {"the plane at 30, below the holes' tops", "", "", "\"0\", \"true\", \"true\", \"40\"",
         "\"0\", \"true\", \"true\", \"30\""},
        {"the start 5 down each hole, pecked", ", \"DrillingStart\", \"DrillingPeckDepth\"",
         ", \"5\", \"5\"", "\"0\", \"true\", \"true\", \"40\"",
         "\"1\", \"false\", \"false\", \"40\""},
    };
    for (const char* post : {"gcode-post.mco", "five-axis-post.mco"})
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " through " + post);
            std::string macro =
                SExampleJobRun::ReadWhole(kSource / "examples/strategies/drilling.mco");
            Replace(macro, "\"HighestDiameter\", \"Tolerance\"]",
                    std::string("\"HighestDiameter\", \"Tolerance\"") + c.parameters + "]");
            Replace(macro, "\"8\", \"0.02\"]", std::string("\"8\", \"0.02\"") + c.values + "]");
            Replace(macro, c.from, c.to);
            Replace(macro, "Quoted(\"G-code\")", "Quoted(\"Drilling post\")");
            const SExampleJobRun run(kSource, macro, "", [&](const fs::path& root) {
                RegisterShopPost(root, kSource / "examples" / post, "drilling-post.mco",
                                 "Drilling post", {});
            });
            ASSERT_EQ(run.exitStatus, 0) << run.Context();
            if (!RS274Available())
                GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
            const fs::path root = run.folder.Path();
            SCheckCutter cutter{ECheckCutterShape::kFlatEnd, 4,
                                -(0.02 + kTessellation + kProgramRounding)};
            WriteRS274ToolTable(root / "tools.tbl", {{3, 8}});
            ExpectProgramClearOfThePart(root / "drilling.ngc", root / "tools.tbl",
                                        kSource / "examples/parts/insert.stl", {{3, cutter}});
        }
}

// The drilling example with a drill no gouge check holds back, as the
// default protection leaves one without a holder: a D10 drill through the
// D8 holes, and a drill 20 mm long down holes 38.8 mm deep. Each program
// still drills every hole, and the run says what it does to the part and
// what to change; the example's own drill draws no warning. Both once
// drilled without a word.
TEST(StrategyExample, DrillingWarnsOfHolesTheDrillCutsBeyond)
{
    struct SCase
    {
        const char* name;
        const char* from;
        const char* to;
        const char* warning;  // nullptr: none
    };
    const SCase cases[] = {
        {"the example's drill", "", "", nullptr},
        {"a drill wider than the holes", "\"3\", Quoted(\"Drill D8\"), \"8\", \"8\"",
         "\"3\", Quoted(\"Drill D10\"), \"10\", \"10\"",
         "The drill, 10 wide, is wider than the hole at (50, -30, 36.39), 8 wide: it cuts the "
         "hole's wall. Take a drill no wider than the hole, or give ToolCutterDiameter the "
         "width of the drill's point and set DrillingGougeProtection to 2"},
        {"a drill shorter than the holes are deep", "\"118\", \"50\"", "\"118\", \"20\"",
         "The hole at (50, -30, 36.39) is drilled 38.79 deep, past the drill's body length 20: "
         "what holds the drill goes into the part there. Give a longer drill (ToolBodyLength)"},
    };
    const char* const warnings[] = {"is wider than the hole", "past the drill's body length"};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string macro = SExampleJobRun::ReadWhole(kSource / "examples/strategies/drilling.mco");
        if (*c.from)
            Replace(macro, c.from, c.to);
        const SExampleJobRun run(kSource, macro);
        ASSERT_EQ(run.exitStatus, 0) << run.Context();
        if (c.warning)
            EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.Context();
        else
            for (const char* warning : warnings)
                EXPECT_EQ(run.err.find(warning), std::string::npos) << run.Context();
        const std::string program =
            SExampleJobRun::ReadWhole(fs::path(run.folder.Path()) / "drilling.ngc");
        EXPECT_EQ(CycleBlocks(program), 4u) << program;
    }
}

// The R planes of a program's cycle blocks, in order.
std::vector<double> CycleRPlanes(const std::string& program)
{
    std::vector<double> planes;
    std::istringstream lines(program);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("G85 ", 0) != 0 && line.rfind("G89 ", 0) != 0)
            continue;
        const std::size_t at = line.find(" R");
        if (at != std::string::npos)
            planes.push_back(std::stod(line.substr(at + 2)));
    }
    return planes;
}

// The drilling example with a set-up clearance of 1 (the plan's own), 3 and
// 5 mm, drilled in one go and pecked, through each example post: the
// engine's toolpath starts each hole that clearance above the plane at 40 it
// drills from and rapids down to there, and so do the cycles: no feed goes
// down from higher, as the tool plays the program back. The posts added the
// clearance once more, R 46 and 50, and every hole and peck fed through it;
// then they took R where the engine's link stopped its rapid, which fed a
// second clearance's millimetre down onto every hole after the first.
TEST(StrategyExample, DrillingCyclesFeedTheSetUpClearanceOnce)
{
    struct SCase
    {
        const char* clearance;
        const char* cycleType;
        const char* peck;  // "" to drill in one go
        const char* post;
    };
    const SCase cases[] = {
        {"1", "0", "", "gcode-post.mco"},       {"3", "0", "", "gcode-post.mco"},
        {"5", "1", "10", "gcode-post.mco"},     {"1", "1", "10", "five-axis-post.mco"},
        {"3", "1", "10", "five-axis-post.mco"}, {"5", "0", "", "five-axis-post.mco"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string("clearance ") + c.clearance + ", cycle type " + c.cycleType +
                     " through " + c.post);
        const bool pecked = *c.peck != 0;
        const SExampleJobRun run =
            RunDrillingThrough(c.post, c.cycleType, "DrillingSetUpClearance", c.clearance, c.peck);
        ASSERT_EQ(run.exitStatus, 0) << run.Context();
        const fs::path root = run.folder.Path();
        const std::string program = SExampleJobRun::ReadWhole(root / "drilling.ngc");
        const double start = 40 + std::stod(c.clearance);
        const std::vector<double> planes = CycleRPlanes(program);
        EXPECT_GE(planes.size(), pecked ? 4u * 5 : 4u) << program;
        for (const double r : planes) {
            EXPECT_GE(r, start) << program;
            EXPECT_LT(r, start + std::stod(c.clearance)) << program;
        }
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
        SCheckCutter cutter{ECheckCutterShape::kFlatEnd, 4,
                            -(0.02 + kTessellation + kProgramRounding)};
        WriteRS274ToolTable(root / "tools.tbl", {{3, 8}});
        ExpectProgramClearOfThePart(root / "drilling.ngc", root / "tools.tbl",
                                    kSource / "examples/parts/insert.stl", {{3, cutter}});
        const SInterpretedProgram played =
            InterpretProgram(root / "drilling.ngc", root / "tools.tbl");
        std::size_t descents = 0;
        for (const SCanonMove& move : played.moves) {
            if (move.kind == ECanonMoveKind::kTraverse || move.end.z >= move.start.z)
                continue;
            ++descents;
            EXPECT_LE(move.start.z, start + kProgramRounding)
                << "a feed down from " << move.start.z << " at " << ProgramPlace(move) << "\n"
                << program;
        }
        EXPECT_GE(descents, pecked ? 4u * 5 : 4u) << program;
    }
}

// Points of the host's listing of a linked toolpath ("  point (x, y, z)
// kind k"), in order, each with the kind of the move that reaches it.
struct SListedPoint
{
    Cxyz<double> at;
    int kind = 0;
};
std::vector<SListedPoint> ListedPoints(const std::string& out)
{
    std::vector<SListedPoint> points;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        SListedPoint p;
        if (std::sscanf(line.c_str(), "  point (%lf, %lf, %lf) kind %d", &p.at.x, &p.at.y, &p.at.z,
                        &p.kind) == 4)
            points.push_back(p);
    }
    return points;
}

// The drilling example's linked toolpath as the host lists it, with the
// plan's set-up clearance and 3 mm: the drilling toolpath starts each hole
// that clearance above where it is drilled from, and the link rapids down
// onto that start, over the first hole and every one after it. The link
// stopped its rapid 1 mm higher over every hole after the first and fed on
// down, through air above the clearance; below the least feed in, the
// approach onto the first hole rapided all the way onto its start, on the
// part where the holes are drilled from their tops.
TEST(StrategyExample, DrillingLinksRapidDownOntoEachHolesStart)
{
    // Below the least feed in of an approach, 0.25 mm, the rapid stops that
    // high over the plane all the same and the drill feeds the rest.
    for (const char* clearance : {"0", "0.1", "1", "3"}) {
        SCOPED_TRACE(std::string("clearance ") + clearance);
        std::string macro = SExampleJobRun::ReadWhole(kSource / "examples/strategies/drilling.mco");
        Replace(macro, "\"HighestDiameter\", \"Tolerance\"]",
                "\"HighestDiameter\", \"Tolerance\", \"DrillingSetUpClearance\"]");
        Replace(macro, "\"8\", \"0.02\"]", std::string("\"8\", \"0.02\", \"") + clearance + "\"]");
        const SExampleJobRun run(kSource, macro);
        ASSERT_EQ(run.exitStatus, 0) << run.Context();
        const std::vector<SListedPoint> points = ListedPoints(run.out);
        const double start = 40 + std::stod(clearance);
        std::size_t holes = 0;
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            // A hole: the drill goes down from its start, cutting.
            const SListedPoint& top = points[i];
            const SListedPoint& below = points[i + 1];
            if (below.kind != 2 || below.at.x != top.at.x || below.at.y != top.at.y ||
                below.at.z >= top.at.z)
                continue;
            ++holes;
            EXPECT_NEAR(top.at.z, start, 1e-5) << run.out;
            // Down onto the start straight from above, at rapid as far as
            // the least feed in over the plane lets it, onto the first hole
            // from the safe height as onto every later one from a link.
            const double stop = std::max(start, 40.25);
            const SListedPoint& rapid = stop > start ? points[i - 1] : top;
            EXPECT_EQ(rapid.kind, 0)
                << "into the hole at (" << top.at.x << ", " << top.at.y << ")\n"
                << run.out;
            EXPECT_NEAR(rapid.at.z, stop, 1e-5) << run.out;
            if (stop > start) {
                EXPECT_NE(top.kind, 0) << run.out;
            }
            ASSERT_GE(i, stop > start ? 2u : 1u) << run.out;
            const SListedPoint& above = stop > start ? points[i - 2] : points[i - 1];
            EXPECT_GT(above.at.z, rapid.at.z) << run.out;
            EXPECT_EQ(above.at.x, top.at.x) << run.out;
            EXPECT_EQ(above.at.y, top.at.y) << run.out;
        }
        EXPECT_EQ(holes, 4u) << run.out;
        // The post's cycles rapid down to R and feed on from there: R
        // stands where the engine's rapid stops, over the first hole too.
        const std::string program =
            SExampleJobRun::ReadWhole(fs::path(run.folder.Path()) / "drilling.ngc");
        std::istringstream lines(program);
        std::size_t cycles = 0;
        for (std::string line; std::getline(lines, line);) {
            const std::size_t r = line.find(" R");
            if (line.rfind("G85 ", 0) != 0 || r == std::string::npos)
                continue;
            ++cycles;
            EXPECT_NEAR(std::stod(line.substr(r + 2)), std::max(start, 40.25), 1e-4) << program;
        }
        EXPECT_EQ(cycles, 4u) << program;
    }
}

// The drilling example with DrillingGougeProtection 2, which leaves out the
// holes where the drill, shrunk by the protection's offset, meets the part:
// each hole left out is named with what to change. The example's drill is
// as wide at its bottom as its flutes (ToolCutterDiameter 8) and stands on
// every 8 mm hole's rim; with the 1 mm point of a pointed drill it goes in
// and drills all four; a pointed drill wider than the holes meets their
// rims with its side. The warning of a gouge by the tool named no more than
// a position and the hole.
TEST(StrategyExample, DrillingSaysWhatToChangeWhereTheToolCheckLeavesAHoleOut)
{
    struct SCase
    {
        const char* name;
        const char* drill;   // in place of the example's number, name and diameters
        const char* advice;  // nullptr: no hole is left out
    };
    const SCase cases[] = {
        {"the example's flat-bottomed drill", "\"3\", Quoted(\"Drill D8\"), \"8\", \"8\"",
         "8 wide, is left out of the cycle: the drill's bottom, ToolCutterDiameter 8 wide, "
         "touches the hole's rim, as DrillingGougeProtection 2 checks it. For a pointed drill "
         "give ToolCutterDiameter the width of its point; else take a drill narrower than the "
         "hole, or set DrillingGougeProtection to 1 to check only the holder."},
        {"a pointed drill", "\"3\", Quoted(\"Drill D8\"), \"8\", \"1\"", nullptr},
        {"a pointed drill wider than the holes", "\"3\", Quoted(\"Drill D10\"), \"10\", \"1\"",
         "8 wide, is left out of the cycle: the drill, 10 wide, meets the part at ("},
    };
    const char* const holes[] = {"(50, -30, 36.39)", "(50, 30, 36.479)", "(-50, -30, 37.209)",
                                 "(-50, 30, 37.327)"};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string macro = SExampleJobRun::ReadWhole(kSource / "examples/strategies/drilling.mco");
        Replace(macro, "\"3\", Quoted(\"Drill D8\"), \"8\", \"8\"", c.drill);
        Replace(macro, "\"HighestDiameter\", \"Tolerance\"]",
                "\"HighestDiameter\", \"Tolerance\", \"DrillingGougeProtection\"]");
        Replace(macro, "\"8\", \"0.02\"]", "\"8\", \"0.02\", \"2\"]");
        const SExampleJobRun run(kSource, macro, "--log log.txt");
        const std::string log = SExampleJobRun::ReadWhole(fs::path(run.folder.Path()) / "log.txt");
        if (!c.advice) {
            ASSERT_EQ(run.exitStatus, 0) << run.Context();
            EXPECT_EQ(log.find("is left out of the cycle"), std::string::npos) << log;
            const std::string program =
                SExampleJobRun::ReadWhole(fs::path(run.folder.Path()) / "drilling.ngc");
            EXPECT_EQ(CycleBlocks(program), 4u) << program;
            continue;
        }
        // With no hole left the post has nothing to drill, and says so.
        EXPECT_NE(run.exitStatus, 0) << run.Context();
        for (const char* hole : holes)
            EXPECT_NE(log.find(std::string("The hole at ") + hole + ", " + c.advice),
                      std::string::npos)
                << hole << "\n"
                << log;
    }
}

INSTANTIATE_TEST_SUITE_P(JobGuide, StrategyExample, ::testing::ValuesIn(kExamples),
                         [](const auto& info) {
                             std::string name = fs::path(info.param.program).stem().string();
                             name.erase(std::remove_if(name.begin(), name.end(),
                                                       [](char c) { return !std::isalnum(c); }),
                                        name.end());
                             return name;
                         });
}  // namespace
