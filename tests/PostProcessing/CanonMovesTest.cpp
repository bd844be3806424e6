#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ScratchFolder.h"

namespace {
constexpr double kPrinted = 1e-9;  // rs274's 4 decimals read back

void ExpectPoint(const Cxyz<double>& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, kPrinted);
    EXPECT_NEAR(p.y, y, kPrinted);
    EXPECT_NEAR(p.z, z, kPrinted);
}
}  // namespace

TEST(ParseCanonMoves, FollowsPositionToolFeedPlaneAndUnits)
{
    const std::string output = R"canon(    1 N..... USE_LENGTH_UNITS(CANON_UNITS_MM)
    2 N..... SELECT_TOOL(7)
    3 N..... CHANGE_TOOL(2)
    4 N..... STRAIGHT_TRAVERSE(1.0000, 2.0000, 10.0000, 0.0000, 0.0000, 0.0000)
    5 N..... COMMENT("a, b (c)")
    6 N..... SET_FEED_RATE(500.0000)
    7 N..... STRAIGHT_FEED(1.0000, 2.0000, -1.0000, 0.0000, 0.0000, 0.0000)
    8 N..... ARC_FEED(11.0000, 2.0000, 6.0000, 2.0000, -1, -2.0000, 0.0000, 0.0000, 0.0000)
    9 N..... SELECT_PLANE(CANON_PLANE_XZ)
   10 N..... ARC_FEED(-2.0000, 21.0000, -2.0000, 16.0000, -1, 2.0000, 0.0000, 0.0000, 0.0000)
   11 N..... SELECT_PLANE(CANON_PLANE_YZ)
   12 N..... ARC_FEED(12.0000, -2.0000, 7.0000, -2.0000, 2, 21.0000, 0.0000, 0.0000, 0.0000)
   13 N..... SELECT_TOOL(5)
   14 N..... CHANGE_TOOL(1)
Cannot do g1 with zero feed rate
   15 N..... USE_LENGTH_UNITS(CANON_UNITS_INCHES)
   16 N..... SET_FEED_RATE(10.0000)
   17 N..... STRAIGHT_FEED(1.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)
)canon";
    const std::vector<SCanonMove> moves = ParseCanonMoves(output);
    ASSERT_EQ(moves.size(), 6u);

    EXPECT_EQ(moves[0].kind, ECanonMoveKind::kTraverse);
    ExpectPoint(moves[0].start, 0, 0, 0);
    ExpectPoint(moves[0].end, 1, 2, 10);
    EXPECT_EQ(moves[0].tool, 7);  // the selected tool, not the pocket
    EXPECT_EQ(moves[0].line, 4);

    EXPECT_EQ(moves[1].kind, ECanonMoveKind::kFeed);
    ExpectPoint(moves[1].start, 1, 2, 10);
    EXPECT_EQ(moves[1].feed, 500);

    EXPECT_EQ(moves[2].kind, ECanonMoveKind::kArc);
    ExpectPoint(moves[2].end, 11, 2, -2);
    ExpectPoint(moves[2].centre, 6, 2, -1);
    EXPECT_EQ(moves[2].axis, 2);
    EXPECT_EQ(moves[2].turns, -1);

    // XZ: Z first, then X, the axis end is Y.
    ExpectPoint(moves[3].end, 21, 2, -2);
    ExpectPoint(moves[3].centre, 16, 2, -2);
    EXPECT_EQ(moves[3].axis, 1);

    // YZ: Y first, then Z, the axis end is X.
    ExpectPoint(moves[4].end, 21, 12, -2);
    ExpectPoint(moves[4].centre, 21, 7, -2);
    EXPECT_EQ(moves[4].axis, 0);
    EXPECT_EQ(moves[4].turns, 2);

    EXPECT_EQ(moves[5].tool, 5);
    ExpectPoint(moves[5].end, 25.4, 0, 0);
    EXPECT_NEAR(moves[5].feed, 254, kPrinted);
}

// Each move carries the coolants running as it starts: flood (M8) and mist
// (M7) each on until its own off, as rs274 turns both off for M9.
TEST(ParseCanonMoves, FollowsTheCoolants)
{
    const std::string output =
        R"canon(    1 N..... STRAIGHT_TRAVERSE(0.0000, 0.0000, 10.0000, 0.0000, 0.0000, 0.0000)
    2 N..... FLOOD_ON()
    3 N..... STRAIGHT_FEED(1.0000, 0.0000, 10.0000, 0.0000, 0.0000, 0.0000)
    4 N..... MIST_ON()
    5 N..... STRAIGHT_FEED(2.0000, 0.0000, 10.0000, 0.0000, 0.0000, 0.0000)
    6 N..... FLOOD_OFF()
    7 N..... ARC_FEED(4.0000, 0.0000, 3.0000, 0.0000, 1, 10.0000, 0.0000, 0.0000, 0.0000)
    8 N..... MIST_OFF()
    9 N..... FLOOD_OFF()
   10 N..... STRAIGHT_TRAVERSE(4.0000, 0.0000, 20.0000, 0.0000, 0.0000, 0.0000)
)canon";
    const std::vector<SCanonMove> moves = ParseCanonMoves(output);
    ASSERT_EQ(moves.size(), 5u);
    const std::pair<bool, bool> running[] = {
        {false, false}, {true, false}, {true, true}, {false, true}, {false, false}};
    for (std::size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(moves[i].flood, running[i].first);
        EXPECT_EQ(moves[i].mist, running[i].second);
    }
}

// Where a command's name starts, after a block's line number of any length.
TEST(CanonNameStart, FindsTheNameAfterTheLineNumber)
{
    const struct
    {
        const char* line;
        std::size_t name;
    } cases[] = {
        {"   12 N..... STRAIGHT_FEED(1, 2, 3)", 13},
        {"   10 N10    SELECT_PLANE(CANON_PLANE_XY)", 13},
        {"10195 N99940 ARC_FEED(1, 2, 3, 4, 1, 5)", 13},
        {"10201 N100000ARC_FEED(1, 2, 3, 4, 1, 5)", 13},
        {"Cannot do g1 with zero feed rate", std::string::npos},
        {"   12 N.....", std::string::npos},
        {"executing", std::string::npos},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanonNameStart(c.line), c.name) << c.line;
}

TEST(ParseCanonMoves, RaisesOnAMoveItCannotFollow)
{
    const struct
    {
        const char* line;
        const char* text;
    } cases[] = {
        {"    3 N..... STRAIGHT_FEED(1.0000, 2.0000)",
         "Too few coordinates in a canonical move:     3 N..... STRAIGHT_FEED(1.0000, 2.0000)"},
        {"    3 N..... STRAIGHT_FEED(1.0000, x, 0.0000)",
         "Unreadable number in a canonical command:     3 N..... STRAIGHT_FEED(1.0000, x, 0.0000)"},
        {"    3 N..... ARC_FEED(1, 2, 0, 0, 0, 0)",
         "A canonical arc of no turn:     3 N..... ARC_FEED(1, 2, 0, 0, 0, 0)"},
        {"    3 N..... RIGID_TAP(1, 2, 0, 0)",
         "Unsupported canonical motion:     3 N..... RIGID_TAP(1, 2, 0, 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            ParseCanonMoves(c.line);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
}

TEST(InterpretProgram, ReadsRS274AndReportsItsErrors)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    CScratchFolder folder;
    WriteRS274ToolTable(folder / "tools.tbl", {{2, 10}, {7, 6}});
    WriteWholeFile(folder / "good.ngc",
                   "G21 G90 G17\nT7 M6\nG0 X1 Y2 Z3\nF300\nG1 Z-1\nG2 X11 I5 J0\nM30\n");
    WriteWholeFile(folder / "bad.ngc", "G21 G90\nT4 M6\nG0 X1\nM30\n");

    const SInterpretedProgram good = InterpretProgram(folder / "good.ngc", folder / "tools.tbl");
    EXPECT_EQ(good.errors, "");
    ASSERT_EQ(good.moves.size(), 3u);
    EXPECT_EQ(good.moves[2].kind, ECanonMoveKind::kArc);
    EXPECT_EQ(good.moves[2].tool, 7);
    EXPECT_EQ(good.moves[2].feed, 300);
    ExpectPoint(good.moves[2].end, 11, 2, -1);

    const SInterpretedProgram bad = InterpretProgram(folder / "bad.ngc", folder / "tools.tbl");
    EXPECT_NE(bad.errors.find("Requested tool 4 not found in the tool table"), std::string::npos)
        << bad.errors;
    EXPECT_NE(bad.errors.find("rs274 exit status 1"), std::string::npos) << bad.errors;
}

// rs274 numbers its commands in turn and prints a block's own N word, which
// a post counts as it likes: each move names the file's line it stands on,
// past comments, blank lines, block deletes, the tape's ends and the posted
// N words, while rs274's own output keeps the program's N words.
TEST(InterpretProgram, GivesEachMoveItsLineOfTheFile)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const struct
    {
        const char* name;
        std::string program;
        std::vector<int> lines;  // of the moves in turn
    } cases[] = {
        {"plain", "G21 G90 G17\nT7 M6\nG0 X1 Y2 Z3\nF300\nG1 Z-1\nG2 X11 I5 J0\nM30\n", {3, 5, 6}},
        {"comments, blanks and tape ends",
         "%\n(start)\nG21 G90 G17\n\nT7 M6\n  G0 X1 Y2 Z3 ; over\n\n(cut)\nG1 Z-1 F300\n"
         "/G1 X4\nM30\n%\n",
         {6, 9, 10}},
        {"the post's own N words",
         "N10 G21 G90 G17\nN20 T7 M6\n\nN30 G0 X1 Y2 Z3\n"
         "n40 G1 Z-1 F300\nN50 X2\nN60 X3\nN70 M30\n",
         {4, 5, 6, 7}},
    };
    CScratchFolder folder;
    WriteRS274ToolTable(folder / "tools.tbl", {{7, 6}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(folder / "p.ngc", c.program);
        const SInterpretedProgram played = InterpretProgram(folder / "p.ngc", folder / "tools.tbl");
        ASSERT_EQ(played.errors, "");
        std::vector<int> lines;
        for (const SCanonMove& move : played.moves) {
            lines.push_back(move.fileLine);
            EXPECT_EQ(ProgramPlace(move), "line " + std::to_string(move.fileLine));
        }
        EXPECT_EQ(lines, c.lines) << played.output;
        EXPECT_EQ(played.output.find("N4 "), std::string::npos) << played.output;
    }
    EXPECT_EQ(ProgramPlace(0, 12), "command 12");
}

// rs274 starts at its own origin: a move's start and end are known once the
// program has set every axis, words in comments setting none, or has moved
// in machine coordinates.
TEST(InterpretProgram, KnowsWhereTheToolIsOnceTheProgramHasPutIt)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const struct
    {
        const char* name;
        std::string body;   // after the tool change
        std::string known;  // of each move in turn, its start and its end: 1 known, 0 made up
    } cases[] = {
        {"one axis after the others", "G0 X10 Y10 (Z later)\nG0 Z5\nG0 X20\n", "00 01 11"},
        {"every axis set where rs274 stands", "G0 X0 Y0 Z0\nG0 Z5\n", "01 11"},
        {"a retract in machine coordinates first", "G53 G0 Z0\nG0 X5 Y5\nG0 Z5\n", "01 11 11"},
        {"a feed before the axes are set", "G1 Z-1 F100 ; X0 Y0\nG0 Y3\nG0 X3\n", "00 00 01"},
        // A return with no axis words goes through where the tool stands to
        // the place the run stores; one with axis words takes only those.
        {"a return home first", "G28\nG0 X5\n", "00 01 11"},
        {"a return to the second place first", "G30\nG0 Z5\n", "00 01 11"},
        {"a return home of Z alone", "G91 G28 Z0\nG90\nG0 X5 Y5\n", "00 00 01"},
        {"a return of X by a point", "G30 X5\nG0 Y5\nG0 Z5\n", "00 00 00 01"},
        // The program stores the place where rs274 made up the tool's.
        {"a return to a place the program stored", "G28.1\nG28\nG0 X5\n", "00 00 00"},
    };
    CScratchFolder folder;
    WriteRS274ToolTable(folder / "tools.tbl", {{7, 6}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(folder / "p.ngc", "G21 G90 G17\nT7 M6\n" + c.body + "M30\n");
        const SInterpretedProgram played = InterpretProgram(folder / "p.ngc", folder / "tools.tbl");
        ASSERT_EQ(played.errors, "");
        std::string known;
        for (const SCanonMove& move : played.moves)
            known += std::string(known.empty() ? "" : " ") + (move.startKnown ? "1" : "0") +
                     (move.endKnown ? "1" : "0");
        EXPECT_EQ(known, c.known) << played.output;
    }
}

// rs274 keeps its tool table in a file of its home: runs side by side, each
// with tools of its own, must each find their own.
TEST(InterpretProgram, RunsSideBySideEachWithItsOwnTools)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    constexpr int kRuns = 6, kRounds = 5;
    std::vector<CScratchFolder> folders(kRuns);
    for (int k = 0; k < kRuns; ++k) {
        WriteRS274ToolTable(folders[k] / "tools.tbl", {{k + 1, 2.0 + k}});
        std::string program = "G21 G90 G17\nT" + std::to_string(k + 1) + " M6\nF100\n";
        for (int line = 0; line < 2000; ++line)
            program += "G1 X" + std::to_string(line % 50) + " Y" + std::to_string(k) + "\n";
        WriteWholeFile(folders[k] / "p.ngc", program + "M30\n");
    }
    std::vector<std::string> errors(kRuns);
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::thread> runs;
        for (int k = 0; k < kRuns; ++k)
            runs.emplace_back([&, k] {
                errors[k] +=
                    InterpretProgram(folders[k] / "p.ngc", folders[k] / "tools.tbl").errors;
            });
        for (std::thread& run : runs)
            run.join();
    }
    for (int k = 0; k < kRuns; ++k)
        EXPECT_EQ(errors[k], "") << "run " << k;
}

// Programs of two tools as the example post writes them and with one step
// of a tool change or of the end out of place: each fault is found, named by
// its kind, and the post's own order passes.
TEST(ToolChangeFaults, FindsWhatAMachineWouldTripOver)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    constexpr double kClear = 10;  // mm, over all that the tools may meet
    const std::string first = "G17 G21 G40 G49 G80 G90\nG53 G0 Z0\nT1 M6\nG43 H1\nS1000 M3\n"
                              "G0 X0 Y0 Z20\nG0 Z1\nG1 Z-1 F100\nG1 X10\nG1 Z2\nG0 Z20\n";
    const std::string change = "M5\nG53 G0 Z0\nT2 M6\n";
    const struct
    {
        const char* name;
        std::string program;
        const char* fault;  // nullptr: none
    } cases[] = {
        {"the post's order",
         first + change + "G43 H2\nS1000 M3\nG0 X10 Y0 Z20\nG1 Z-1\n" +
             "G0 Z20\nM5\nM9\nG53 G0 Z0\nM30\n",
         nullptr},
        {"offset after a move",
         first + change + "S1000 M3\nG0 X10 Y0 Z20\nG43 H2\nG1 Z-1\n" +
             "G0 Z20\nM5\nG53 G0 Z0\nM30\n",
         "tool 2 moves before its length offset is taken"},
        {"spindle started after a cut",
         first + change + "G43 H2\nG0 X10 Y0 Z20\nG1 Z-1\n" +
             "S1000 M3\nG0 Z20\nM5\nG53 G0 Z0\nM30\n",
         "a cut with the spindle stopped"},
        {"spindle stopped in the cut", first + "G1 Z-1\nM5\nM30\n",
         "the spindle stops with the tip at z -1, below 10"},
        {"program ended in the cut", first + "G1 Z-1\nM2\n",
         "the spindle stops with the tip at z -1, below 10"},
        {"tape ended in the cut", "%\n" + first + "G1 Z-1\n%\n",
         "the program ends with the tip at z -1, below 10"},
        {"rapid down with the spindle stopped",
         first + change + "G43 H2\nG0 X10 Y0 Z5\nS1000 M3\nG1 Z-1\nG0 Z20\nM5\nM30\n",
         "a move with the spindle stopped takes the tip at z 5, below 10"},
    };
    CScratchFolder folder;
    WriteRS274ToolTable(folder / "tools.tbl", {{1, 6}, {2, 3}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(folder / "p.ngc", c.program);
        const SInterpretedProgram played = InterpretProgram(folder / "p.ngc", folder / "tools.tbl");
        ASSERT_EQ(played.errors, "");
        const std::string faults = ToolChangeFaults(played.output, played.moves, kClear);
        if (!c.fault) {
            EXPECT_EQ(faults, "");
            continue;
        }
        EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
    }
}

// One program of a tool, an approach, two feeds, a step of 0.0001 and a
// quarter turn, as rs274 prints it in mm, against the same posted other
// ways: what the second program's rounding explains passes, and each fault
// of a post is found.
TEST(CanonMoveDifferences, FindsWhatTheRoundingDoesNotExplain)
{
    const auto canon = [](const std::vector<std::string>& commands) {
        std::string text;
        int sequence = 0;
        for (const std::string& command : commands)
            text += std::to_string(++sequence) + " N..... " + command + "\n";
        return ParseCanonMoves(text);
    };
    const auto program = [&](const char* units, const char* speed, const char* retract,
                             const char* feed, const std::vector<std::string>& moves) {
        std::vector<std::string> commands{std::string("USE_LENGTH_UNITS(") + units + ")",
                                          "SELECT_TOOL(1)",
                                          "CHANGE_TOOL(1)",
                                          std::string("SET_SPINDLE_SPEED(0, ") + speed + ")",
                                          std::string("STRAIGHT_TRAVERSE(0, 0, ") + retract + ")",
                                          std::string("SET_FEED_RATE(") + feed + ")"};
        commands.insert(commands.end(), moves.begin(), moves.end());
        return canon(commands);
    };
    const std::vector<SCanonMove> reference =
        program("CANON_UNITS_MM", "12000", "1016", "1000",
                {"STRAIGHT_TRAVERSE(0, 0, 10)", "STRAIGHT_FEED(0, 0, 0)", "STRAIGHT_FEED(10, 0, 0)",
                 "STRAIGHT_FEED(10.0001, 0, 0)", "ARC_FEED(20.0001, 10, 10.0001, 10, 1, 0)"});
    const char* const kInches = "CANON_UNITS_INCHES";
    const std::vector<std::string> inchMoves{
        "STRAIGHT_TRAVERSE(0, 0, 0.3937)", "STRAIGHT_FEED(0, 0, 0)", "STRAIGHT_FEED(0.3937, 0, 0)",
        "ARC_FEED(0.7874, 0.3937, 0.3937, 0.3937, 1, 0)"};
    SMoveMatching matching;
    matching.apart = 0.5 * 1e-4 * 25.4 + 1e-4;
    matching.feedApart = 0.05 * 25.4 + 0.05;
    matching.retracts = 500;
    const struct
    {
        const char* name;
        std::vector<SCanonMove> other;
        bool differs;
    } cases[] = {
        {"in inches, the step dropped", program(kInches, "12000", "40", "39.4", inchMoves), false},
        {"a retract of its own", program(kInches, "12000", "38", "39.4", inchMoves), false},
        {"the arc as chords along it",
         program(kInches, "12000", "40", "39.4",
                 {"STRAIGHT_TRAVERSE(0, 0, 0.3937)", "STRAIGHT_FEED(0, 0, 0)",
                  "STRAIGHT_FEED(0.3937, 0, 0)", "STRAIGHT_FEED(0.6721, 0.1153, 0)",
                  "STRAIGHT_FEED(0.7874, 0.3937, 0)"}),
         false},
        {"millimetres under G20",
         program(kInches, "12000", "40", "1000",
                 {"STRAIGHT_TRAVERSE(0, 0, 10)", "STRAIGHT_FEED(0, 0, 0)",
                  "STRAIGHT_FEED(10, 0, 0)", "ARC_FEED(20, 10, 10, 10, 1, 0)"}),
         true},
        {"the feed in mm a minute", program(kInches, "12000", "40", "1000", inchMoves), true},
        {"the spindle speed converted", program(kInches, "472.4", "40", "39.4", inchMoves), true},
        {"the arc turning the other way",
         program(kInches, "12000", "40", "39.4",
                 {"STRAIGHT_TRAVERSE(0, 0, 0.3937)", "STRAIGHT_FEED(0, 0, 0)",
                  "STRAIGHT_FEED(0.3937, 0, 0)",
                  "ARC_FEED(0.7874, 0.3937, 0.3937, 0.3937, -1, 0)"}),
         true},
        {"a feed lost",
         program(kInches, "12000", "40", "39.4",
                 {"STRAIGHT_TRAVERSE(0, 0, 0.3937)", "STRAIGHT_FEED(0, 0, 0)",
                  "ARC_FEED(0.7874, 0.3937, 0.3937, 0.3937, 1, 0)"}),
         true},
    };
    for (const auto& c : cases) {
        const std::string differences = CanonMoveDifferences(reference, c.other, matching);
        EXPECT_EQ(!differences.empty(), c.differs) << c.name << ": " << differences;
    }
}
