#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Paths.h"
#include "GCodePostFixture.h"
#include "Macro/RunMacroFile.h"
#include "Support/CanonMoves.h"
#include "Support/GeneratedParts.h"
#include "Support/PartGougeCheck.h"
#include "Support/TreeWalkOnly.h"

// The example five-axis post writes the rotary words of a toolpath that
// carries tool axes, so that an outside interpreter (LinuxCNC's rs274) plays
// it back with the tool turned as the toolpath says; the G-code post refuses
// such a toolpath.

namespace {
const double kTilt = 30.0 * M_PI / 180.0;
const Cxyz<float> kVertical{0, 0, 1};
const Cxyz<float> kTilted{0, static_cast<float>(-std::sin(kTilt)),
                          static_cast<float>(std::cos(kTilt))};

struct SFiveAxisPost : SGCodePost
{
    SFiveAxisPost()
    {
        Register("G-code", kPostTypePush, ReadExamplePost(KAVREL_TEST_DATA, "gcode-post.mco"));
        Register("Five-axis", kPostTypePush,
                 ReadExamplePost(KAVREL_TEST_DATA, "five-axis-post.mco"));
    }

    // Each post fails on the toolpaths with the error, the post's runtime
    // error failing the plan's evaluation, and leaves no program behind.
    void ExpectBothRefuse(const std::vector<CEntityKey>& toolpaths, const char* error)
    {
        for (const char* name : {"G-code", "Five-axis"}) {
            SCOPED_TRACE(name);
            output = folder / (std::string(name) + ".tap");
            EXPECT_ANY_THROW(Post(toolpaths, name));
            EXPECT_FALSE(std::filesystem::exists(output));
            const std::string lines = ::testing::PrintToString(Lines());
            EXPECT_NE(lines.find(error), std::string::npos) << lines;
        }
    }

    // A cut along X with the tool upright, then along Y tilted by 30 degrees
    // about X.
    CEntityKey TiltedToolpath()
    {
        CEntityDatabase& database = logged.database;
        STestPass upright = Line({0, 0, 5}, {10, 0, 0});
        upright.axes = {kVertical, kVertical};
        STestPass tilted = Line({10, 0, 0}, {10, 10, 0});
        tilted.axes = {kTilted, kTilted};
        return Toolpath(
            {CreateTestFrag(database, upright, 5076), CreateTestFrag(database, tilted, 5076)},
            LinkingPlan(), 1);
    }

    // The tool axis that ABCToToolAxis gives for the angles.
    Cxyz<double> AxisOf(const Cxyz<double>& abc)
    {
        const std::string macro = folder / "axis.mco";
        WriteWholeFile(macro, "entityList main(const entity& ekTarget, const entityList& el)\n"
                              "{\n"
                              "    point p = ABCToToolAxis(" +
                                  std::to_string(abc.x) + ", " + std::to_string(abc.y) + ", " +
                                  std::to_string(abc.z) +
                                  ");\n"
                                  "    LogFile(1, RealToString(GetXPosition(p), 9, false, \".\", "
                                  "false, false) + \" \" + RealToString(GetYPosition(p), 9, false, "
                                  "\".\", false, false) + \" \" + RealToString(GetZPosition(p), 9, "
                                  "false, \".\", false, false));\n"
                                  "    return [e: ];\n"
                                  "}\n");
        EntityList inputs(false), made(false);
        if (!RunMacroFile(&logged.database, macro, "main", kNoEntity, inputs, made))
            throw std::runtime_error("ABCToToolAxis did not run");
        const std::vector<std::string> lines = Lines();
        double x = 0, y = 0, z = 0;
        if (lines.empty() ||
            std::sscanf(lines.back().c_str(), "information: %lf %lf %lf", &x, &y, &z) != 3)
            throw std::runtime_error("no axis logged");
        return {x, y, z};
    }
};

TEST(FiveAxisPost, RotaryWordsCarryTheToolAxisThroughAnOutsideInterpreter)
{
    SFiveAxisPost post;
    const CEntityKey toolpath = post.TiltedToolpath();
    ASSERT_TRUE(post.Post({toolpath}, "Five-axis")) << ::testing::PrintToString(post.Lines());

    const std::string tools = post.folder / "tools.tbl";
    WriteRS274ToolTable(tools, {{1, 10}});
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const SInterpretedProgram program = InterpretProgram(post.output, tools);
    ASSERT_EQ(program.errors, "") << ReadWholeFile(post.output);

    // The approach and the upright cut, then the tilted one.
    std::vector<SCanonMove> moves;
    for (const SCanonMove& move : program.moves)
        if (move.tool == 1)
            moves.push_back(move);
    ASSERT_GE(moves.size(), 3u) << program.output;
    EXPECT_NEAR(moves.front().rotary.x, 0, 1e-9);
    EXPECT_NEAR(moves.front().rotary.y, 0, 1e-9);
    // The tilted cut's end, where the tool leaves it along its axis.
    const SCanonMove& last = *std::find_if(moves.rbegin(), moves.rend(), [](const SCanonMove& m) {
        return m.kind == ECanonMoveKind::kFeed && std::fabs(m.end.z) < 1e-4;
    });
    EXPECT_NEAR(last.end.y, 10, 1e-4);
    EXPECT_NEAR(std::fabs(last.rotary.x), 30, 1e-6);
    EXPECT_NEAR(last.rotary.y, 0, 1e-6);
    EXPECT_NEAR(last.rotary.z, 0, 1e-6);
    for (const auto& [abc, axis] :
         {std::pair{moves.front().rotary, kVertical}, std::pair{last.rotary, kTilted}}) {
        const Cxyz<double> back = post.AxisOf(abc);
        EXPECT_NEAR(back.x, axis.x, 1e-6);
        EXPECT_NEAR(back.y, axis.y, 1e-6);
        EXPECT_NEAR(back.z, axis.z, 1e-6);
    }
}

// A machine of A and B alone turns the tool to any axis without a C word:
// the words of a tool leaning toward X and Y at once name no C, and give
// the axis back with a C of 0. The least turn to such an axis twists the
// tool about its own axis, and its A and B alone point it degrees off.
TEST(FiveAxisPost, AnAxisLeaningBothWaysNeedsNoCWord)
{
    SFiveAxisPost post;
    CEntityDatabase& database = post.logged.database;
    const float s = static_cast<float>(std::sin(kTilt)), c = static_cast<float>(std::cos(kTilt));
    const Cxyz<float> leaning{s * 0.6f, s * -0.8f, c};
    STestPass pass = Line({0, 0, 5}, {10, 10, 0});
    pass.axes = {leaning, leaning};
    const CEntityKey toolpath =
        post.Toolpath({CreateTestFrag(database, pass, 5076)}, post.LinkingPlan(), 1);
    ASSERT_TRUE(post.Post({toolpath}, "Five-axis")) << ::testing::PrintToString(post.Lines());
    const std::string program = ReadWholeFile(post.output);
    EXPECT_EQ(program.find(" C"), std::string::npos) << program;

    const std::string tools = post.folder / "tools.tbl";
    WriteRS274ToolTable(tools, {{1, 10}});
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const SInterpretedProgram played = InterpretProgram(post.output, tools);
    ASSERT_EQ(played.errors, "") << program;
    const auto cut =
        std::find_if(played.moves.begin(), played.moves.end(), [](const SCanonMove& m) {
            return m.kind == ECanonMoveKind::kFeed && std::fabs(m.end.x - 10) < 1e-4;
        });
    ASSERT_NE(cut, played.moves.end()) << program;
    EXPECT_EQ(cut->rotary.z, 0);
    const Cxyz<double> back = post.AxisOf(cut->rotary);
    EXPECT_NEAR(back.x, leaning.x, 1e-6) << program;
    EXPECT_NEAR(back.y, leaning.y, 1e-6) << program;
    EXPECT_NEAR(back.z, leaning.z, 1e-6) << program;
}

// A toolpath without tool axes after one that leaves the tool turned, with
// the same tool or another, cuts upright: the tool turns back at the
// retract, above the part, before the toolpath's first move.
TEST(FiveAxisPost, AThreeAxisToolpathAfterATurnedOneCutsUpright)
{
    for (const int tool : {1, 2}) {
        SCOPED_TRACE(tool);
        SFiveAxisPost post;
        const CEntityKey turned = post.TiltedToolpath();
        const CEntityKey upright = post.Toolpath(
            {CreateTestFrag(post.logged.database, Line({0, 20, 20}, {0, 30, 0}), 5076)},
            post.LinkingPlan(), tool);
        ASSERT_TRUE(post.Post({turned, upright}, "Five-axis"))
            << ::testing::PrintToString(post.Lines());
        const std::string tools = post.folder / "tools.tbl";
        WriteRS274ToolTable(tools, {{1, 10}, {2, 10}});
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
        const SInterpretedProgram program = InterpretProgram(post.output, tools);
        ASSERT_EQ(program.errors, "") << ReadWholeFile(post.output);
        // The turned toolpath's moves, then the upright one's from the
        // first that turns back.
        std::size_t back = 0;
        while (back < program.moves.size() &&
               !(std::fabs(program.moves[back].rotary.x) < 1e-9 && back > 0 &&
                 std::fabs(program.moves[back - 1].rotary.x) > 1))
            ++back;
        ASSERT_LT(back, program.moves.size()) << ReadWholeFile(post.output);
        EXPECT_GT(program.moves[back].start.z, kRS274MachineZeroAbove / 2)
            << "turned back at line " << program.moves[back].line;
        for (std::size_t k = back; k < program.moves.size(); ++k) {
            EXPECT_NEAR(program.moves[k].rotary.x, 0, 1e-9) << ProgramPlace(program.moves[k]);
            EXPECT_NEAR(program.moves[k].rotary.y, 0, 1e-9) << ProgramPlace(program.moves[k]);
        }
        EXPECT_NEAR(program.moves.back().end.y, 30, 1e-4);
    }
}

// The retract that turns the tool back upright between two toolpaths of
// one tool, in the middle of the program, as a shop sets it with modes of
// its own: the toolpath after it plays back as it does after the post's
// own retract, its length offset and spindle taken again, only the retract
// going elsewhere.
TEST(FiveAxisPost, AShopsRetractBeforeTurningBackLeavesTheModesAsTheyWere)
{
    const auto post = [](SFiveAxisPost& f, const std::string& retract) {
        std::string text = ReadExamplePost(KAVREL_TEST_DATA, "five-axis-post.mco");
        const std::string setting = "string strToolChangeRetract = \"G53 G0 Z0\";";
        text.replace(text.find(setting), setting.size(),
                     "string strToolChangeRetract = \"" + retract + "\";");
        f.Register("Shop", kPostTypePush, text);
        const CEntityKey turned = f.TiltedToolpath();
        // The upright cut, then up out of it.
        const CEntityKey upright =
            f.Toolpath({CreateTestFrag(f.logged.database, Line({0, 20, 20}, {0, 30, 0}), 5076),
                        CreateTestFrag(f.logged.database, Line({0, 30, 0}, {0, 30, 20}), 5076)},
                       f.LinkingPlan(), 1);
        EXPECT_TRUE(f.Post({turned, upright}, "Shop")) << ::testing::PrintToString(f.Lines());
        const std::string tools = f.folder / "tools.tbl";
        WriteRS274ToolTable(tools, {{1, 10}});
        return tools;
    };
    SFiveAxisPost reference;
    const std::string tools = post(reference, "G53 G0 Z0");
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const SInterpretedProgram expected = InterpretProgram(reference.output, tools);
    ASSERT_EQ(expected.errors, "") << ReadWholeFile(reference.output);
    for (const char* retract : {"G91 G28 Z0", "G28 G91 Z0", "G91 G0 Z600", "G49 G53 G0 Z0"}) {
        SCOPED_TRACE(retract);
        SFiveAxisPost shop;
        post(shop, retract);
        std::vector<std::string> blocks;
        std::istringstream lines(ReadWholeFile(shop.output));
        for (std::string line; std::getline(lines, line);)
            blocks.push_back(line.substr(0, line.find('\r')));
        const std::vector<std::string> run = {retract, "G17 G21 G40 G80 G90 G94", "G43 H1",
                                              "S12000 M3", "G0 A0 B0"};
        EXPECT_NE(std::search(blocks.begin(), blocks.end(), run.begin(), run.end()), blocks.end())
            << ReadWholeFile(shop.output);
        const SInterpretedProgram played = InterpretProgram(shop.output, tools);
        ASSERT_EQ(played.errors, "") << ReadWholeFile(shop.output);
        EXPECT_EQ(ToolChangeFaults(played.output, played.moves, 10), "");
        SMoveMatching matching;
        matching.apart = 1e-4;
        matching.feedApart = 1e-4;
        matching.retracts = 100;
        EXPECT_EQ(CanonMoveDifferences(expected.moves, played.moves, matching), "")
            << ReadWholeFile(shop.output);
    }
}

// The post's functions run on slots where they can; on the tree walk
// alone the tape is the same.
TEST(FiveAxisPost, TreeWalkWritesTheSameTape)
{
    const auto tape = [] {
        SFiveAxisPost post;
        const CEntityKey toolpath = post.TiltedToolpath();
        EXPECT_TRUE(post.Post({toolpath}, "Five-axis")) << ::testing::PrintToString(post.Lines());
        return WithoutDate(ReadWholeFile(post.output));
    };
    const std::string slots = tape();
    const STreeWalkOnly treeWalk;
    EXPECT_EQ(tape(), slots);
}

TEST(FiveAxisPost, TheGCodePostRefusesAToolpathWithToolAxes)
{
    SFiveAxisPost post;
    const CEntityKey toolpath = post.TiltedToolpath();
    EXPECT_FALSE(post.Post({toolpath}, "G-code"));
    bool refused = false;
    for (const std::string& line : post.Lines())
        refused |= line.find("Failed to load system function prototype. "
                             "(ppMultiAxisToolpathBegin)") != std::string::npos;
    EXPECT_TRUE(refused) << ::testing::PrintToString(post.Lines());
}
}  // namespace

namespace {
// Everything but the tool axes is the G-code post's: a three-axis job with
// milling and drilling comes out the same through both, apart from the
// program's name.
TEST(FiveAxisPost, AThreeAxisJobComesOutAsTheGCodePostWritesIt)
{
    SFiveAxisPost post;
    CEntityDatabase& database = post.logged.database;
    const STestPass cut{{{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {30, 10, 0}},
                        {0, 1, kAnticlockwiseArc | 2, 3},
                        {},
                        {}};
    const CEntityKey milling =
        post.Toolpath({CreateTestFrag(database, Line({0, 0, 20}, {10, 0, 0}), 5073),
                       CreateTestFrag(database, cut, 5076)},
                      post.LinkingPlan(), 1);
    const STestPass approach{{{60, 0, 20}, {60, 0, 5}, {60, 0, 0}}, {0, 1, 2}, {}, {}};
    const CEntityKey drilling =
        post.Toolpath({CreateTestFrag(database, approach, 5076),
                       CreateTestFrag(database, Line({60, 0, 0}, {60, 0, -10}), 5089),
                       CreateTestFrag(database, Line({60, 0, -10}, {60, 0, 20}), 5076)},
                      post.DrillingSource(), 2);
    std::vector<std::string> programs;
    for (const char* name : {"G-code", "Five-axis"}) {
        SCOPED_TRACE(name);
        post.output = post.folder / (std::string(name) + ".tap");
        ASSERT_TRUE(post.Post({milling, drilling}, name)) << ::testing::PrintToString(post.Lines());
        std::string text = ReadWholeFile(post.output);
        programs.push_back(text.substr(text.find('\n') + 1));
    }
    EXPECT_NE(programs[0].find("G85"), std::string::npos) << programs[0];
    EXPECT_EQ(programs[1], programs[0]);
}

// LinuxCNC reads T0 as the empty spindle, and stops at a change to a
// negative tool, so a job whose second toolpath has either fails in both
// posts: the error names that toolpath and what to give, and no program is
// left behind.
TEST(FiveAxisPost, BothPostsRefuseToolNumberZero)
{
    const struct
    {
        int tool;
        const char* error;
    } rows[] = {
        {0, "has tool number 0, which LinuxCNC reads as no tool in the spindle: "
            "no NC program was written. Give its tool a ToolToolNumber from 1 up."},
        {-3, "has tool number -3, which LinuxCNC refuses: no NC program was written. Give its "
             "tool a ToolToolNumber from 1 up."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tool);
        SFiveAxisPost post;
        CEntityDatabase& database = post.logged.database;
        const CEntityKey first = post.Toolpath(
            {CreateTestFrag(database, Line({0, 0, 20}, {10, 0, 0}), 5076)}, post.LinkingPlan(), 1);
        const CEntityKey refused =
            post.Toolpath({CreateTestFrag(database, Line({20, 0, 20}, {30, 0, 0}), 5076)},
                          post.LinkingPlan(), row.tool);
        post.ExpectBothRefuse({first, refused}, row.error);
    }
}
// A toolpath whose spindle would stand still in its cuts, or whose cuts
// LinuxCNC would refuse at F0, at a negative feed or spindle speed, or
// whose coolant is none the posts know, fails both posts as the first's
// tool 0 does: the error names the toolpath, why, and what to give, and no
// program is left behind.
TEST(FiveAxisPost, BothPostsRefuseACutAtSpeedOrFeedZero)
{
    const struct
    {
        const char* name;
        double speed;
        const char* feeds;
        const char* error;
        int coolant = 0;
    } rows[] = {
        {"spindle speed 0", 0, "[r: 5000, 300, 1000, 400]",
         "would turn its spindle at S0, standing still in the cut: no NC program was written. "
         "Give its cutting parameters a spindle speed above 0."},
        {"cutting feed 0", 12000, "[r: 5000, 300, 0, 400]",
         "would cut at F0, which LinuxCNC refuses: no NC program was written. Give its cutting "
         "parameters feed rates above 0."},
        {"a feed that the program's decimal writes as 0", 12000, "[r: 5000, 0.04, 1000, 400]",
         "would cut at F0, which LinuxCNC refuses: no NC program was written. Its feed is above 0 "
         "but reads 0 with nRateDecimals 1: set nRateDecimals at the top of the post program "
         "higher."},
        {"a negative spindle speed", -12000, "[r: 5000, 300, 1000, 400]",
         "would turn its spindle at S-12000, which LinuxCNC refuses: no NC program was written. "
         "Give its cutting parameters a spindle speed above 0."},
        {"a negative cutting feed", 12000, "[r: 5000, 300, -1000, 400]",
         "would cut at F-1000, which LinuxCNC refuses: no NC program was written. Give its "
         "cutting parameters feed rates above 0."},
        {"a coolant past air or mist", 12000, "[r: 5000, 300, 1000, 400]",
         "has coolant 4, which is none of 0 off, 1 on, 2 flood and 3 air or mist: no NC program "
         "was written. Give its cutting parameters a coolant from 0 to 3.",
         4},
        {"a negative coolant", 12000, "[r: 5000, 300, 1000, 400]", "has coolant -1, which is none",
         -1},
        // A list short of a feed stopped the post at a runtime error naming
        // a line of the post.
        {"no ramp-up feed", 12000, "[r: 5000, 300, 1000]",
         "has 3 feed rates, where the post needs four (rapid, ramp down, cutting and ramp up): no "
         "NC program was written. Give its cutting parameters' ToolpathFeedrates all four, in "
         "that order."},
        {"only rapid and ramp-down feeds", 12000, "[r: 5000, 300]", "has 2 feed rates"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SFiveAxisPost post;
        CEntityDatabase& database = post.logged.database;
        const CEntityKey first = post.Toolpath(
            {CreateTestFrag(database, Line({0, 0, 20}, {10, 0, 0}), 5076)}, post.LinkingPlan(), 1);
        const CEntityKey refused =
            post.Toolpath({CreateTestFrag(database, Line({20, 0, 20}, {20, 0, 0}), 5078),
                           CreateTestFrag(database, Line({20, 0, 0}, {30, 0, 0}), 5076)},
                          post.LinkingPlan(), 2, row.coolant, row.speed, row.feeds);
        post.ExpectBothRefuse({first, refused}, row.error);
    }
}

// A post whose settings at the top no program can be written by (fewer
// than no decimals, line numbers a step of 0 or below apart, comments
// longer than LinuxCNC reads a line), or a plan
// whose units are neither mm nor inches, fails both posts before the
// program is opened: the error names the setting, its value and what to
// give, and no program is left behind.
TEST(FiveAxisPost, BothPostsRefuseSettingsNoProgramCanBeWrittenBy)
{
    const struct
    {
        const char* setting;  // as the post's top gives it
        const char* value;    // as the shop sets it, "" to keep it
        int units;
        const char* error;
    } rows[] = {
        {"int nDecimals = 4;", "int nDecimals = -1;", 0,
         "The post's setting nDecimals is -1: no NC program was written. Set it at the top of "
         "the post program to 0 or more."},
        {"int nInchDecimals = 5;", "int nInchDecimals = -2;", 1,
         "The post's setting nInchDecimals is -2"},
        {"int nRateDecimals = 1;", "int nRateDecimals = -1;", 0,
         "The post's setting nRateDecimals is -1"},
        {"int nLineStep = 10;", "bool bLineNumbers = true; int nLineStep = -10;", 0,
         "The post's setting nLineStep is -10: no NC program was written. Set it at the top of "
         "the post program to 1 or more, or bLineNumbers to false."},
        {"int nLineStep = 10;", "bool bLineNumbers = true; int nLineStep = 0;", 0,
         "The post's setting nLineStep is 0"},
        {"int nCommentChars = 240;", "int nCommentChars = 300;", 0,
         "The post's setting nCommentChars is 300: no NC program was written. Set it at the top "
         "of the post program to 251 or fewer, the longest line LinuxCNC reads."},
        {"int nLineStep = 10;", "", 2,
         "The post's setting TapefileUnits is 2: no NC program was written. Give the "
         "post-processor plan a TapefileUnits of 0 (mm) or 1 (inches)."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.value) + " in units " + std::to_string(row.units));
        for (const char* example : {"gcode-post.mco", "five-axis-post.mco"}) {
            SCOPED_TRACE(example);
            SFiveAxisPost post;
            std::string text = ReadExamplePost(KAVREL_TEST_DATA, example);
            const std::size_t at = text.find(row.setting);
            ASSERT_NE(at, std::string::npos);
            if (*row.value != '\0') {
                // The shop's line replaces the example's, and a bool set again
                // is the example's given up.
                text.replace(at, std::strlen(row.setting), row.value);
                const std::string numbers = "bool bLineNumbers = false;";
                if (std::string(row.value).find("bLineNumbers") != std::string::npos)
                    text.erase(text.find(numbers), numbers.size());
            }
            post.Register("Shop", kPostTypePush, text);
            const CEntityKey toolpath = post.Toolpath(
                {CreateTestFrag(post.logged.database, Line({0, 0, 20}, {10, 0, 0}), 5076)},
                post.LinkingPlan(), 1);
            EXPECT_ANY_THROW(post.Post({toolpath}, "Shop", row.units));
            EXPECT_FALSE(std::filesystem::exists(post.output));
            const std::string lines = ::testing::PrintToString(post.Lines());
            EXPECT_NE(lines.find(row.error), std::string::npos) << lines;
        }
    }
}

// Decimals whose rounding moves a point further than the toolpath's own
// tolerance, which its linking gives, fail both posts before the program is
// opened: the error names the tolerance, the setting and what to set. A
// rounding that lands on the tolerance, or within it, writes the program.
TEST(FiveAxisPost, BothPostsRefuseDecimalsCoarserThanTheToolpathsTolerance)
{
    const struct
    {
        const char* setting;  // as the post's top gives it
        const char* value;    // as the shop sets it, "" to keep it
        int units;
        double tolerance;   // mm
        const char* error;  // "" where the program is written
    } rows[] = {
        {"int nDecimals = 4;", "int nDecimals = 2;", 0, 0.001,
         "has a tolerance of 0.001 mm, and the post's setting nDecimals of 2 rounds its points up "
         "to 0.005 mm along each axis: no NC program was written. Set nDecimals at the top of the "
         "post program to 3 or more, or give the toolpath a tolerance of 0.005 mm or more."},
        {"int nDecimals = 4;", "int nDecimals = 2;", 0, 0.005, ""},
        {"int nDecimals = 4;", "int nDecimals = 0;", 0, 0.02,
         "setting nDecimals of 0 rounds its points up to 0.5 mm along each axis: no NC program was "
         "written. Set nDecimals at the top of the post program to 2 or more"},
        {"int nDecimals = 4;", "", 0, 0.00001,
         "setting nDecimals of 4 rounds its points up to 0.00005 mm along each axis: no NC "
         "program was written. Set nDecimals at the top of the post program to 5 or more"},
        {"int nDecimals = 4;", "", 0, 0.01, ""},
        {"int nInchDecimals = 5;", "", 1, 0.0001,
         "setting nInchDecimals of 5 rounds its points up to 0.000127 mm along each axis: no NC "
         "program was written. Set nInchDecimals at the top of the post program to 6 or more"},
        {"int nInchDecimals = 5;", "int nInchDecimals = 3;", 1, 0.01,
         "setting nInchDecimals of 3 rounds its points up to 0.0127 mm"},
        {"int nInchDecimals = 5;", "int nInchDecimals = 3;", 1, 0.0127, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.value) + " in units " + std::to_string(row.units) +
                     ", tolerance " + std::to_string(row.tolerance));
        for (const char* example : {"gcode-post.mco", "five-axis-post.mco"}) {
            SCOPED_TRACE(example);
            SFiveAxisPost post;
            std::string text = ReadExamplePost(KAVREL_TEST_DATA, example);
            const std::size_t at = text.find(row.setting);
            ASSERT_NE(at, std::string::npos);
            if (*row.value != '\0')
                text.replace(at, std::strlen(row.setting), row.value);
            post.Register("Shop", kPostTypePush, text);
            const CEntityKey linking = post.LinkingPlan();
            post.EditPlan(linking, [&](CPlanBase& p) {
                p.DeclareRealParameter(6860, row.tolerance, "true", "true", "");
            });
            const CEntityKey toolpath = post.Toolpath(
                {CreateTestFrag(post.logged.database, Line({0, 0, 20}, {10, 0, 0}), 5076)}, linking,
                1);
            if (*row.error == '\0') {
                EXPECT_TRUE(post.Post({toolpath}, "Shop", row.units))
                    << ::testing::PrintToString(post.Lines());
                EXPECT_TRUE(std::filesystem::exists(post.output));
                continue;
            }
            EXPECT_ANY_THROW(post.Post({toolpath}, "Shop", row.units));
            EXPECT_FALSE(std::filesystem::exists(post.output));
            const std::string lines = ::testing::PrintToString(post.Lines());
            EXPECT_NE(lines.find(row.error), std::string::npos) << lines;
        }
    }
}

// A shop's retracts of bare axis words ("G53 Z0", no G0 or G1 of their own)
// move in the mode the program leaves in force: after the head's G80 at the
// first tool change, and after an arc where a toolpath that knows no clear
// height ends in its cut, rs274 refused them. Both posts set the mode first,
// and the tool leaves the arc's end straight up.
TEST(FiveAxisPost, BothPostsGiveABareShopRetractAStraightMotion)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    for (const char* example : {"gcode-post.mco", "five-axis-post.mco"}) {
        SCOPED_TRACE(example);
        SFiveAxisPost post;
        std::string text = ReadExamplePost(KAVREL_TEST_DATA, example);
        for (const std::string setting :
             {"strToolChangeRetract = \"G53 G0 Z0\"", "strFeedOutRetract = \"G53 G1 Z0\""}) {
            const std::size_t at = text.find(setting);
            ASSERT_NE(at, std::string::npos) << setting;
            const std::size_t motion = text.find(" G", text.find("G53", at));
            text.erase(motion, 3);
        }
        post.Register("Shop", kPostTypePush, text);
        // In its cut from its start: a line, then a half circle about Z.
        const STestPass cut{{{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {20, 20, 0}},
                            {0, 1, kAnticlockwiseArc | 2, 3},
                            {},
                            {}};
        const CEntityKey toolpath =
            post.Toolpath({CreateTestFrag(post.logged.database, cut, 5076)}, post.LinkingPlan(), 1);
        ASSERT_TRUE(post.Post({toolpath}, "Shop")) << ::testing::PrintToString(post.Lines());
        const std::string program = ReadWholeFile(post.output);
        ASSERT_NE(program.find("G53 Z0"), std::string::npos) << program;
        const std::string tools = post.folder / "tools.tbl";
        WriteWholeFile(tools, "T1 P1 D6 Z0 ;\n");
        const SInterpretedProgram played = InterpretProgram(post.output, tools);
        EXPECT_EQ(played.errors, "") << program;
        std::size_t arcs = 0, after = 0;
        for (const SCanonMove& move : played.moves) {
            if (move.kind == ECanonMoveKind::kArc) {
                ++arcs;
                continue;
            }
            // Nothing after the arc but straight over its end, the first at
            // feed out of the cut.
            if (arcs > 0) {
                EXPECT_NEAR(move.end.x, 20, 1e-3) << program;
                EXPECT_NEAR(move.end.y, 20, 1e-3) << program;
                if (after++ == 0) {
                    EXPECT_EQ(move.kind, ECanonMoveKind::kFeed) << program;
                }
            }
        }
        EXPECT_EQ(arcs, 1u) << program;
    }
}
}  // namespace

// The turned toolpath ends in its cut with the tool turned, at each joint of
// a program: its end, a tool change, and the next toolpath of the same tool
// with tool axes of its own. rs274 plays each back: the tool leaves the cut
// at feed along its axis up to where the toolpath started, every rapid
// after the first cut stays that high, the spindle stops only with the tool
// clear, and the program ends with the tool upright as it started.
TEST(FiveAxisPost, ATurnedToolpathThatEndsInItsCutLeavesItAtFeed)
{
    const struct
    {
        const char* name;
        std::vector<int> tools;  // of the turned toolpaths, in turn
    } cases[] = {
        {"the program's end", {1}},
        {"a tool change", {1, 2}},
        {"the same tool's next turned toolpath", {1, 1}},
    };
    constexpr double kStart = 5;  // the height the turned toolpath starts at
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SFiveAxisPost post;
        std::vector<CEntityKey> job;
        for (const int tool : c.tools) {
            CEntityDatabase& database = post.logged.database;
            STestPass upright = Line({0, 0, 5}, {10, 0, 0});
            upright.axes = {kVertical, kVertical};
            STestPass tilted = Line({10, 0, 0}, {10, 10, 0});
            tilted.axes = {kTilted, kTilted};
            job.push_back(post.Toolpath(
                {CreateTestFrag(database, upright, 5076), CreateTestFrag(database, tilted, 5076)},
                post.LinkingPlan(), tool));
        }
        ASSERT_TRUE(post.Post(job, "Five-axis")) << ::testing::PrintToString(post.Lines());
        const std::string tools = post.folder / "tools.tbl";
        WriteRS274ToolTable(tools, {{1, 10}, {2, 10}});
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
        const std::string program = ReadWholeFile(post.output);
        const SInterpretedProgram played = InterpretProgram(post.output, tools);
        ASSERT_EQ(played.errors, "") << program;
        EXPECT_EQ(ToolChangeFaults(played.output, played.moves, kStart), "") << program;
        bool cut = false;
        for (const SCanonMove& move : played.moves) {
            if (cut && move.kind == ECanonMoveKind::kTraverse) {
                EXPECT_GE(std::min(move.start.z, move.end.z), kStart - 1e-4)
                    << ProgramPlace(move) << "\n"
                    << program;
            }
            cut = cut || move.kind != ECanonMoveKind::kTraverse;
        }
        ASSERT_FALSE(played.moves.empty());
        EXPECT_NEAR(played.moves.back().rotary.x, 0, 1e-9) << program;
        EXPECT_NEAR(played.moves.back().rotary.y, 0, 1e-9) << program;
    }
}

// A toolpath with tool axes that starts and ends in its cut on a block (top
// at 0, side wall x = 0), the tool turned all along it: tilted over the top
// face, or lying sideways against the wall, pointing away from it. Its plan
// gives a clearance plane or none. rs274 plays each back: the rotary axes
// turn only at rapids at the retract, and turned into the tool's frame no
// rapid comes near the block: the tool goes over its start on its axis and
// feeds in along it, and leaves the cut along its axis at feed (sideways
// too) before the retract. A sideways tool comes down beside the wall at
// feed, across its own axis, before it feeds in along it: there the rapid
// before that feed ends beside it, not above it, and only the rapids'
// distance from the block is judged.
TEST(FiveAxisPost, ATurnedToolpathInItsCutIsEnteredAndLeftAlongTheTool)
{
    const struct
    {
        const char* name;
        Cxyz<float> axis;
        Cxyz<float> from, to;
        double clearance;  // of the plan, 0 for none
        bool sideways;
    } cases[] = {
        {"tilted over the top face", kTilted, {10, 0, 0}, {30, 0, 0}, 0, false},
        {"tilted under a clearance plane", kTilted, {10, 0, 0}, {30, 0, 0}, 10, false},
        {"sideways against the wall", {-1, 0, 0}, {0, -10, -10}, {0, 10, -10}, 0, true},
        {"sideways under a clearance plane", {-1, 0, 0}, {0, -10, -10}, {0, 10, -10}, 10, true},
    };
    const std::vector<SPartTriangle> block = BoxPart({0, -20, -20}, {40, 20, 0});
    const CheckToolTable cutters = {{1, {ECheckCutterShape::kBallNose, 5, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SFiveAxisPost post;
        CEntityKey linking = post.LinkingPlan();
        if (c.clearance > 0)
            post.EditPlan(linking, [&](CPlanBase& p) {
                p.DeclareRealParameter(6756, c.clearance, "true", "true", "");
            });
        STestPass cut = Line(c.from, c.to);
        cut.axes = {c.axis, c.axis};
        const CEntityKey toolpath =
            post.Toolpath({CreateTestFrag(post.logged.database, cut, 5076)}, linking, 1);
        ASSERT_TRUE(post.Post({toolpath}, "Five-axis")) << ::testing::PrintToString(post.Lines());
        const std::string tools = post.folder / "tools.tbl";
        WriteRS274ToolTable(tools, {{1, 10}});
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
        const std::string program = ReadWholeFile(post.output);
        const SInterpretedProgram played = InterpretProgram(post.output, tools);
        ASSERT_EQ(played.errors, "") << program;
        for (std::size_t k = 1; k < played.moves.size(); ++k) {
            const SCanonMove& move = played.moves[k];
            const Cxyz<double>& before = played.moves[k - 1].rotary;
            if (std::fabs(move.rotary.x - before.x) + std::fabs(move.rotary.y - before.y) +
                    std::fabs(move.rotary.z - before.z) >
                1e-9) {
                EXPECT_EQ(move.kind, ECanonMoveKind::kTraverse) << ProgramPlace(move);
                EXPECT_GT(std::min(move.start.z, move.end.z), kRS274MachineZeroAbove / 2)
                    << ProgramPlace(move) << "\n"
                    << program;
            }
        }
        const SCheckPoint axis{c.axis.x, c.axis.y, c.axis.z};
        const SGougeReport rapids = CheckRapids(TurnedIntoToolFrame(played.moves, axis),
                                                TurnedIntoToolFrame(block, axis), cutters);
        if (c.sideways)
            EXPECT_TRUE(rapids.gouges == 0 && rapids.errors.empty()) << rapids.Describe() << "\n"
                                                                     << program;
        else
            EXPECT_TRUE(rapids.Passed()) << rapids.Describe() << "\n" << program;
        ASSERT_FALSE(played.moves.empty());
        EXPECT_NEAR(played.moves.back().rotary.x, 0, 1e-9) << program;
        EXPECT_NEAR(played.moves.back().rotary.y, 0, 1e-9) << program;
    }
}
