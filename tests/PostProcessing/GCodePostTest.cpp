#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/Paths.h"
#include "Macro/MacroType.h"
#include "PostProcessing/PostProcessorPlan.h"
#include "GCodePostFixture.h"
#include "PushWalkFixture.h"
#include "RS274Interpreter.h"
#include "Support/CanonMoves.h"
#include "Support/GeneratedParts.h"
#include "Support/PartGougeCheck.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/PlanParameterDefinition.h"

// The example G-code post turns a toolpath into a tape file that an RS274/NGC
// interpreter of another make (LinuxCNC's rs274) reads without an error and
// plays back as the moves the walk of the toolpath gives.

namespace {
constexpr double kClose = 0.001;

std::string ReadExample()
{
    return ReadExamplePost(KAVREL_TEST_DATA, "gcode-post.mco");
}

// Checks one interpreted move against the expected one: its kind, its
// end point and, for arcs, centre and sense.
void ExpectMove(const SCanonical& move, const std::string& name, Cxyz<double> end, double feed = 0,
                const Cxyz<double>* centre = nullptr, int sense = 0)
{
    ASSERT_EQ(move.name, name);
    if (name == "ARC_FEED" && centre) {
        // ARC_FEED(end x, end y, centre x, centre y, turn, end z, ...).
        EXPECT_NEAR(move.values[0], end.x, kClose);
        EXPECT_NEAR(move.values[1], end.y, kClose);
        EXPECT_NEAR(move.values[5], end.z, kClose);
        EXPECT_NEAR(move.values[2], centre->x, kClose);
        EXPECT_NEAR(move.values[3], centre->y, kClose);
        EXPECT_EQ(move.values[4], sense);
    } else {
        EXPECT_NEAR(move.values[0], end.x, kClose);
        EXPECT_NEAR(move.values[1], end.y, kClose);
        EXPECT_NEAR(move.values[2], end.z, kClose);
    }
    if (name != "STRAIGHT_TRAVERSE") {
        EXPECT_NEAR(move.feed, feed, kClose);
    }
}

double Distance(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// What a shop's programs hold: a milling toolpath with flood coolant (a
// rapid approach, a ramp down, lines, arcs about Z in both senses, a helix,
// then vertical half circles in the XZ and in the YZ plane) and a drilling
// toolpath of another tool with mist (three holes joined by links of five
// segments), drilled in one go or pecked 4 deep.
std::vector<CEntityKey> ShopJob(SGCodePost& post, bool pecked = false)
{
    CEntityDatabase& database = post.logged.database;
    const STestPass cut{{{10, 0, 0},
                         {20, 0, 0},
                         {20, 10, 0},
                         {30, 10, 0},
                         {40, 10, 0},
                         {40, 20, 0},
                         {30, 10, -2},
                         {35, 10, -2},
                         {40, 10, -2},
                         {40, 15, -2},
                         {40, 20, -2},
                         {40, 20, 10}},
                        {0, 1, kAnticlockwiseArc | 2, 3, kClockwiseArc | 4, 5,
                         kAnticlockwiseArc | 4, 6, kUpperVerticalArc | 7, 8, kUpperVerticalArc | 9,
                         10, 11},
                        {},
                        {}};
    const CEntityKey milling =
        post.Toolpath({CreateTestFrag(database, Line({0, 0, 20}, {10, 0, 5}), 5073),
                       CreateTestFrag(database, Line({10, 0, 5}, {10, 0, 0}), 5078),
                       CreateTestFrag(database, cut, 5076)},
                      post.LinkingPlan(), 1, 2);

    auto hole = [&](float x) {
        return CreateTestFrag(database, Line({x, 0, 0}, {x, 0, -10}), 5089);
    };
    // Out of the hole at feed to 5, where the drill stands clear, up at
    // rapid to 8, across, down at rapid to 5 and on at feed to the next top.
    auto link = [&](float from, float to) {
        const STestPass pass{
            {{from, 0, -10}, {from, 0, 5}, {from, 0, 8}, {to, 0, 8}, {to, 0, 5}, {to, 0, 0}},
            {0, 1, 2, 3, 4, 5},
            {},
            {}};
        return CreateTestFrag(database, pass, 5076);
    };
    // Down at rapid to 5 and on at feed to the first top, as the linker
    // approaches a hole.
    const CEntityKey drilling =
        post.Toolpath({CreateTestFrag(database, Line({60, 0, 20}, {60, 0, 5}), 5073),
                       CreateTestFrag(database, Line({60, 0, 5}, {60, 0, 0}), 5078), hole(60),
                       link(60, 70), hole(70), link(70, 80), hole(80),
                       CreateTestFrag(database, Line({80, 0, -10}, {80, 0, 20}), 5076)},
                      pecked ? post.DrillingSource(1, 4) : post.DrillingSource(), 2, 3);
    return {milling, drilling};
}

// Posts the shop job through the post program and writes rs274's tool
// table for its tools beside the tape; answers the table's path.
std::string PostShopJob(SGCodePost& post, const std::string& program)
{
    post.Register("G-code", kPostTypePush, program);
    EXPECT_TRUE(post.Post(ShopJob(post))) << ::testing::PrintToString(post.Lines());
    const std::string tools = post.folder / "tools.tbl";
    WriteWholeFile(tools, "T1 P1 D10 Z0 ;\nT2 P2 D8 Z0 ;\n");
    return tools;
}

std::vector<std::string> TapeBlocks(const std::string& path)
{
    std::vector<std::string> blocks;
    std::istringstream lines(ReadWholeFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        blocks.push_back(line);
    }
    return blocks;
}

// Where the run of blocks starts in the tape, or the tape's size.
std::size_t FindRun(const std::vector<std::string>& tape, const std::vector<std::string>& run)
{
    return std::search(tape.begin(), tape.end(), run.begin(), run.end()) - tape.begin();
}

// The example post with one of its settings at the top changed.
std::string PostWith(const std::string& setting, const std::string& changed)
{
    std::string text = ReadExample();
    const std::size_t at = text.find(setting);
    if (at == std::string::npos)
        throw std::runtime_error("The example post has no setting " + setting);
    return text.replace(at, setting.size(), changed);
}
}  // namespace

// Each convention of the programs a shop runs, as a run of blocks of the
// tape.
TEST(GCodePost, WritesTheConventionsOfAShop)
{
    SGCodePost post;
    PostShopJob(post, ReadExample());
    const std::vector<std::string> tape = TapeBlocks(post.output);

    const struct
    {
        const char* convention;
        std::vector<std::string> blocks;
    } rows[] = {
        {"modes, then the first tool at the tool-change height, spindle, then flood",
         {"G17 G21 G40 G49 G80 G90 G94", "G53 G0 Z0", "T1 M6", "G43 H1", "S12000 M3", "M8",
          "G0 X0 Y0 Z20"}},
        {"only the axis words that change; F where the feed does",
         {"G0 X10 Z5", "G1 Z0 F300", "G1 X20 F1000"}},
        {"arcs about Z name both axes of the plane, a helix its Z",
         {"G3 X30 Y10 I0 J10", "G2 X40 Y20 I10 J0", "G3 X30 Y10 Z-2 I0 J-10"}},
        {"a vertical arc in XZ in its plane, XY restored", {"G18 G3 X40 Z-2 I5 K0", "G17"}},
        {"a vertical arc in YZ in its plane, XY restored", {"G19 G2 Y20 Z-2 J5 K0", "G17"}},
        {"the milling's end in its cut: out at the ramp-up feed to its top",
         {"G1 Z10", "G1 Z20 F400"}},
        {"a tool change: retract, spindle and coolant off, change, offset, spindle, mist, "
         "the first move in full",
         {"G1 Z20 F400", "G53 G0 Z0", "M5", "M9", "T2 M6", "G43 H2", "S12000 M3", "M7",
          "G0 X60 Y0 Z20"}},
        {"a canned cycle, the move after it in full", {"G80", "G0 X80 Y0 Z20"}},
        {"the end: retract, spindle and coolant off", {"G53 G0 Z0", "M5", "M9", "M30"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.convention);
        EXPECT_LT(FindRun(tape, row.blocks), tape.size()) << ::testing::PrintToString(tape);
    }
    // Once by the milling, once by the drilling after its tool change.
    std::size_t feeds = 0;
    for (const std::string& block : tape)
        feeds += block.find(" F1000") != std::string::npos;
    EXPECT_EQ(feeds, 2u);
    EXPECT_EQ(tape.back(), "M30");
}

// The settings at the top of the post change what their names say, and
// the tape still reads back without an error.
TEST(GCodePost, SettingsAtTheTopChangeTheTape)
{
    const struct
    {
        const char* setting;
        const char* changed;
        std::vector<std::string> blocks;
    } rows[] = {
        {"bool bLineNumbers = false;",
         "bool bLineNumbers = true;",
         {"N10 G17 G21 G40 G49 G80 G90 G94", "N20 G53 G0 Z0", "N30 T1 M6"}},
        {"int nLineStep = 10;",
         "bool bLineNumbers = true; int nLineStep = 5;",
         {"N5 G17 G21 G40 G49 G80 G90 G94", "N10 G53 G0 Z0"}},
        {"string strToolChangeRetract = \"G53 G0 Z0\";",
         "string strToolChangeRetract = \"G53 G0 Z0 X0\";",
         {"G53 G0 Z0 X0", "M5", "M9", "T2 M6"}},
        {"string strCoolantFlood = \"M8\";",
         "string strCoolantFlood = \"M7\";",
         {"S12000 M3", "M7", "G0 X0 Y0 Z20"}},
        {"string strCoolantMist = \"M7\";",
         "string strCoolantMist = \"M8\";",
         {"S12000 M3", "M8", "G0 X60 Y0 Z20"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.changed);
        SGCodePost post;
        const std::string tools = PostShopJob(post, PostWith(row.setting, row.changed));
        const std::vector<std::string> tape = TapeBlocks(post.output);
        EXPECT_LT(FindRun(tape, row.blocks), tape.size()) << ::testing::PrintToString(tape);
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
        EXPECT_EQ(InterpretProgram(post.output, tools).errors, "") << ReadWholeFile(post.output);
    }
}

TEST(GCodePost, TapeFilePassesAnOutsideInterpreter)
{
    SGCodePost post;
    const std::string tools = PostShopJob(post, ReadExample());
    std::vector<SCanonical> moves;
    std::string errors;
    if (!Interpret(post.output, tools, moves, errors))
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    ASSERT_EQ(errors, "") << ReadWholeFile(post.output);

    std::size_t i = 0;
    auto next = [&]() -> const SCanonical& {
        static const SCanonical none{"(none)", {0, 0, 0, 0, 0, 0}, 0};
        return i < moves.size() ? moves[i++] : none;
    };
    const double top = kRS274MachineZeroAbove;
    ExpectMove(next(), "STRAIGHT_TRAVERSE", {0, 0, top});
    EXPECT_EQ(next().name, "CHANGE_TOOL");
    ExpectMove(next(), "STRAIGHT_TRAVERSE", {0, 0, 20});
    ExpectMove(next(), "STRAIGHT_TRAVERSE", {10, 0, 5});
    ExpectMove(next(), "STRAIGHT_FEED", {10, 0, 0}, 300);
    ExpectMove(next(), "STRAIGHT_FEED", {20, 0, 0}, 1000);
    const Cxyz<double> first{20, 10, 0}, second{40, 10, 0};
    ExpectMove(next(), "ARC_FEED", {30, 10, 0}, 1000, &first, 1);
    ExpectMove(next(), "ARC_FEED", {40, 20, 0}, 1000, &second, -1);
    ExpectMove(next(), "ARC_FEED", {30, 10, -2}, 1000, &second, 1);
    // The vertical half circles over their centres: in XZ the arc's first
    // coordinate is Z and its second X, in YZ Y then Z.
    {
        const SCanonical& arc = next();
        ASSERT_EQ(arc.name, "ARC_FEED");
        const std::vector<double> expected{-2, 40, -2, 35, 1, 10};
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR(arc.values[k], expected[k], kClose) << k;
    }
    {
        const SCanonical& arc = next();
        ASSERT_EQ(arc.name, "ARC_FEED");
        const std::vector<double> expected{20, -2, 15, -2, -1, 40};
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR(arc.values[k], expected[k], kClose) << k;
    }
    ExpectMove(next(), "STRAIGHT_FEED", {40, 20, 10}, 1000);
    // The milling ends at feed, with no retract of its own: the tool goes on
    // up at the ramp-up feed to where it started before the rapid.
    ExpectMove(next(), "STRAIGHT_FEED", {40, 20, 20}, 400);

    ExpectMove(next(), "STRAIGHT_TRAVERSE", {40, 20, top});
    EXPECT_EQ(next().name, "CHANGE_TOOL");
    // The approach's start; its drop onto the first hole is the cycle's.
    ExpectMove(next(), "STRAIGHT_TRAVERSE", {60, 0, 20});
    // Each hole: down to its bottom at the cycle's feed and back to R at
    // feed, out of the hole it drilled. R is where the approach and the
    // links stop their rapids over the holes, above the clearance of 2.
    const double r = 5;
    for (const double x : {60.0, 70.0, 80.0}) {
        SCOPED_TRACE(x);
        while (i < moves.size() && moves[i].name == "STRAIGHT_TRAVERSE" &&
               !(std::abs(moves[i].values[0] - x) < kClose &&
                 std::abs(moves[i].values[2] - r) < kClose))
            ++i;
        ExpectMove(next(), "STRAIGHT_TRAVERSE", {x, 0, r});
        ExpectMove(next(), "STRAIGHT_FEED", {x, 0, -10}, 1000);
        ExpectMove(next(), "STRAIGHT_FEED", {x, 0, r}, 1000);
    }
    // The interpreter may add a move to R where the cycle already stands.
    while (i < moves.size() && moves[i].name == "STRAIGHT_TRAVERSE" &&
           std::abs(moves[i].values[2] - r) < kClose)
        ++i;
    ExpectMove(next(), "STRAIGHT_TRAVERSE", {80, 0, 20});
    ExpectMove(next(), "STRAIGHT_TRAVERSE", {80, 0, top});
    EXPECT_EQ(i, moves.size());
}

// A toolpath of the tool already in the spindle at a spindle speed of its
// own cuts at that speed, its feeds being the ones for it: the machine
// plays each toolpath's cuts back at its own speed, the tool changed once.
TEST(GCodePost, AToolpathOfTheSameToolAtItsOwnSpeedSetsIt)
{
    SGCodePost post;
    CEntityDatabase& database = post.logged.database;
    const auto toolpath = [&](float y, double speed) {
        return post.Toolpath({CreateTestFrag(database, Line({0, y, 20}, {0, y, 0}), 5078),
                              CreateTestFrag(database, Line({0, y, 0}, {10, y, 0}), 5076)},
                             post.LinkingPlan(), 1, 0, speed);
    };
    post.Register("G-code", kPostTypePush, ReadExample());
    ASSERT_TRUE(post.Post({toolpath(0, 12000), toolpath(5, 8000), toolpath(10, 8000)}))
        << ::testing::PrintToString(post.Lines());
    const std::string tools = post.folder / "tools.tbl";
    WriteWholeFile(tools, "T1 P1 D10 Z0 ;\n");
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const SInterpretedProgram played = InterpretProgram(post.output, tools);
    ASSERT_EQ(played.errors, "") << ReadWholeFile(post.output);
    std::size_t changes = 0, cuts = 0;
    for (const std::string& block : TapeBlocks(post.output))
        changes += block.find("M6") != std::string::npos;
    EXPECT_EQ(changes, 1u) << ReadWholeFile(post.output);
    for (const SCanonMove& move : played.moves) {
        if (move.kind == ECanonMoveKind::kTraverse)
            continue;
        ++cuts;
        EXPECT_EQ(move.speed, move.start.y < 2.5 ? 12000 : 8000) << ProgramPlace(move) << "\n"
                                                                 << ReadWholeFile(post.output);
    }
    // Each toolpath's way in at feed from the retract down to its ramp, which
    // it starts with, the ramp and the cut, and its way out of the cut at
    // feed up to where it started and on to the retract: it ends in the cut,
    // and no rapid of the program tells a clear height.
    EXPECT_EQ(cuts, 15u);
}

// Where the post writes vertical arcs as arcs, rs274 plays back the same
// motion as the chords that the walk writes for a post without them: every
// other move alike, each arc ending where its chords end and never further
// from them than the chords' tolerance.
TEST(GCodePost, VerticalArcsPlayBackAsTheirChords)
{
    std::vector<SCanonMove> played[2];
    for (int arcs = 0; arcs < 2; ++arcs) {
        SGCodePost post;
        const std::string tools = PostShopJob(
            post, arcs ? ReadExample() : PostWith("bool ppGotoVArc(", "bool WithoutVerticalArcs("));
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
        const SInterpretedProgram program = InterpretProgram(post.output, tools);
        ASSERT_EQ(program.errors, "") << ReadWholeFile(post.output);
        played[arcs] = program.moves;
    }
    // The walk's chord tolerance, and the rounding of the tape's words.
    constexpr double kChordTolerance = 0.01 + 1e-4;
    const std::vector<SCanonMove>& chords = played[0];
    const std::vector<SCanonMove>& arcs = played[1];
    std::size_t c = 0;
    std::size_t verticalArcs = 0;
    for (const SCanonMove& move : arcs) {
        ASSERT_LT(c, chords.size());
        if (move.kind != ECanonMoveKind::kArc || move.axis == 2) {
            EXPECT_EQ(move.kind, chords[c].kind) << move.line;
            EXPECT_LT(Distance(move.end, chords[c].end), kClose) << move.line;
            EXPECT_EQ(move.feed, chords[c].feed) << move.line;
            ++c;
            continue;
        }
        ++verticalArcs;
        std::vector<SCheckPoint> along;
        const std::size_t from = c;
        while (c < chords.size() && Distance(chords[c].start, move.end) > kClose) {
            EXPECT_EQ(chords[c].kind, ECanonMoveKind::kFeed);
            EXPECT_EQ(chords[c].feed, move.feed);
            for (const SCheckPoint& p : SampleMove(chords[c], kCheckSampleStep))
                along.push_back(p);
            ++c;
        }
        EXPECT_GT(c - from, 10u) << move.line;
        EXPECT_LT(Distance(chords[c - 1].end, move.end), kClose) << move.line;
        for (const SCheckPoint& p : SampleMove(move, kCheckSampleStep)) {
            double nearest = 1e30;
            for (const SCheckPoint& q : along)
                nearest = std::min(nearest, Distance(p, q));
            EXPECT_LT(nearest, kChordTolerance + kCheckSampleStep) << move.line;
        }
    }
    EXPECT_EQ(c, chords.size());
    EXPECT_EQ(verticalArcs, 2u);
}

// The shop job, its holes pecked, posted in inches: every length in inches,
// the cycles' R planes and pecks as well, the feeds in inches a minute and
// the spindle speed as it is; played back, the moves are those of the tape
// in mm to the rounding of four decimals of an inch.
TEST(GCodePost, AnInchTapeCutsAsTheMillimetreOne)
{
    SGCodePost mm, inch;
    for (SGCodePost* post : {&mm, &inch}) {
        post->Register("G-code", kPostTypePush, ReadExample());
        EXPECT_TRUE(post->Post(ShopJob(*post, true), "G-code", post == &inch ? 1 : 0))
            << ::testing::PrintToString(post->Lines());
    }
    const std::vector<std::string> tape = TapeBlocks(inch.output);
    const struct
    {
        const char* what;
        std::vector<std::string> blocks;
    } rows[] = {
        {"inches, the spindle's speed as in mm",
         {"G17 G20 G40 G49 G80 G90 G94", "G53 G0 Z0", "T1 M6", "G43 H1", "S12000 M3"}},
        {"moves and feeds of 300 and 1000 mm a minute",
         {"G0 X0.3937 Z0.19685", "G1 Z0 F11.8", "G1 X0.7874 F39.4"}},
        {"arcs and their centres",
         {"G3 X1.1811 Y0.3937 I0 J0.3937", "G2 X1.5748 Y0.7874 I0.3937 J0"}},
        {"a hole 10 deep from R 5, where the link stops over its top, by pecks of 4",
         {"G85 X2.3622 Y0 Z-0.15748 R0.19685 F39.4", "G85 X2.3622 Y0 Z-0.31496 R0.19685",
          "G85 X2.3622 Y0 Z-0.3937 R0.19685"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_LT(FindRun(tape, row.blocks), tape.size()) << ::testing::PrintToString(tape);
    }
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const std::string tools = mm.folder / "tools.tbl";
    WriteWholeFile(tools, "T1 P1 D10 Z0 ;\nT2 P2 D8 Z0 ;\n");
    const SInterpretedProgram inMM = InterpretProgram(mm.output, tools);
    const SInterpretedProgram inInches = InterpretProgram(inch.output, tools);
    ASSERT_EQ(inMM.errors + inInches.errors, "");
    SMoveMatching matching;
    matching.apart = 0.5 * 1e-4 * 25.4 + 1e-4;
    matching.feedApart = 0.05 * 25.4 + 0.05;
    EXPECT_EQ(CanonMoveDifferences(inMM.moves, inInches.moves, matching), "")
        << ReadWholeFile(inch.output);
}

// An arc whose ends lie nearer together than the last decimal tells apart
// would read, from its rounded words, as a whole turn: such an arc about Z,
// flat or a helix's, goes out as straight moves, in inches and in mm to 3
// decimals, and plays back as the arc does.
TEST(GCodePost, ArcsTooShortForTheDecimalsGoOutStraight)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    // Arcs of radius 3 a micron or two long whose two ends round to the
    // same words: 20.0013 and 20.0033 mm are both 0.7875 in, 20.0006 and
    // 20.0014 both 20.001 mm; then a helix as long 2 mm on, down 0.5.
    const auto arcs = [](SGCodePost& post, float from, float to) {
        const float sag = 3 - std::sqrt(9 - (to - from) * (to - from));
        const STestPass cut{{{from - 2, 0, 0},
                             {from, 0, 0},
                             {from, 3, 0},
                             {to, sag, 0},
                             {to + 2, sag, 0},
                             {to + 2, sag + 3, 0},
                             {to + 2 + (to - from), 2 * sag, -0.5f},
                             {to + 4, 2 * sag, -0.5f}},
                            {0, 1, kAnticlockwiseArc | 2, 3, 4, kAnticlockwiseArc | 5, 6, 7},
                            {},
                            {}};
        return post.Toolpath(
            {CreateTestFrag(post.logged.database, Line({from - 2, 0, 10}, {from - 2, 0, 0}), 5078),
             CreateTestFrag(post.logged.database, cut, 5076)},
            post.LinkingPlan(), 1);
    };
    const struct
    {
        const char* name;
        int units;
        const char* example;   // the post's setting of its decimals
        const char* decimals;  // the shop's
        float from, to;
        double apart;  // mm, what the two tapes' rounding explains
    } cases[] = {
        {"inches to 4 decimals", 1, "int nInchDecimals = 5;", "int nInchDecimals = 4;", 20.0013f,
         20.0033f, 0.5e-4 * 25.4 + 1e-4},
        {"mm to 3 decimals", 0, "int nDecimals = 4;", "int nDecimals = 3;", 20.0006f, 20.0014f,
         0.5e-3 + 1e-4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SGCodePost reference, shop;
        reference.Register("G-code", kPostTypePush, ReadExample());
        shop.Register("G-code", kPostTypePush, PostWith(c.example, c.decimals));
        for (SGCodePost* post : {&reference, &shop})
            EXPECT_TRUE(
                post->Post({arcs(*post, c.from, c.to)}, "G-code", post == &shop ? c.units : 0))
                << ::testing::PrintToString(post->Lines());
        const std::string tools = reference.folder / "tools.tbl";
        WriteWholeFile(tools, "T1 P1 D10 Z0 ;\n");
        const SInterpretedProgram played = InterpretProgram(shop.output, tools);
        ASSERT_EQ(played.errors, "") << ReadWholeFile(shop.output);
        SMoveMatching matching;
        matching.apart = c.apart;
        matching.feedApart = 2;
        EXPECT_EQ(CanonMoveDifferences(InterpretProgram(reference.output, tools).moves,
                                       played.moves, matching),
                  "")
            << ReadWholeFile(shop.output);
    }
}

// The feeds of a program played back after the program before it left the
// controller feeding a revolution (G95), with the shop's retract given:
// each feed's mode as rs274 sets it ("SET_FEED_MODE(0, 1)" a revolution),
// one line a feed move that goes in any mode but a minute's.
std::string FeedsNotAMinute(const std::string& retract)
{
    SGCodePost post;
    const std::string tools =
        PostShopJob(post, PostWith("string strToolChangeRetract = \"G53 G0 Z0\";",
                                   "string strToolChangeRetract = \"" + retract + "\";"));
    const std::string after = post.folder / "after-g95.ngc";
    WriteWholeFile(after, "G95\n" + ReadWholeFile(post.output));
    const SInterpretedProgram played = InterpretProgram(after, tools);
    EXPECT_EQ(played.errors, "") << ReadWholeFile(after);
    std::string faults;
    bool perMinute = true;
    std::size_t feeds = 0;
    std::istringstream lines(played.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("SET_FEED_MODE(") != std::string::npos)
            perMinute = line.find("SET_FEED_MODE(0, 0)") != std::string::npos;
        const bool feed = line.find("STRAIGHT_FEED(") != std::string::npos ||
                          line.find("ARC_FEED(") != std::string::npos;
        feeds += feed;
        if (feed && !perMinute)
            faults += line + "\n";
    }
    EXPECT_GT(feeds, 0u);
    return faults;
}

// The post writes its feeds a minute, and says so at the program's head and
// again after a shop's text that may set a mode: a controller that the
// program before left feeding a revolution, or a shop's retract that feeds
// a revolution, would read F300 as 300 mm a turn. The head and the modes
// after a shop's text named no feed mode.
TEST(GCodePost, FeedsGoAMinuteWhateverTheProgramBeforeOrAShopsTextLeft)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    for (const char* retract : {"G53 G0 Z0", "G95 G53 G0 Z0"}) {
        SCOPED_TRACE(retract);
        EXPECT_EQ(FeedsNotAMinute(retract), "");
    }
}

// A shop's own retract that sets modes of its own, the G91 of "G91 G28 Z0"
// above all, leaves none of them to the moves after it: the program goes
// back to its modes, and the shop job, its second tool's holes included,
// plays back as it does with the post's retract. Only the retracts go
// elsewhere.
TEST(GCodePost, AShopsRetractLeavesTheProgramsModesAsTheyWere)
{
    const struct
    {
        const char* retract;
        bool restores;  // the program's modes follow it
    } cases[] = {
        {"G91 G28 Z0", true},    {"G28 G91 Z0", true},    {"g91g28z0", true},
        {"G91 G0 Z600", true},   {"G53 G0 Z0", false},    {"G53 G0 Z0 (G91)", false},
        {"G18 G53 G0 Z0", true}, {"G20 G53 G0 Z0", true}, {"G53 G0 Z0 F5000", true},
    };
    SGCodePost reference;
    const std::string tools = PostShopJob(reference, ReadExample());
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const SInterpretedProgram expected = InterpretProgram(reference.output, tools);
    ASSERT_EQ(expected.errors, "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retract);
        SGCodePost post;
        PostShopJob(post,
                    PostWith("string strToolChangeRetract = \"G53 G0 Z0\";",
                             std::string("string strToolChangeRetract = \"") + c.retract + "\";"));
        const std::vector<std::string> tape = TapeBlocks(post.output);
        const std::vector<std::string> change = {c.retract, "G17 G21 G40 G80 G90 G94", "M5", "M9",
                                                 "T2 M6"};
        const std::vector<std::string> end = {c.retract, "G17 G21 G40 G80 G90 G94", "M5", "M9",
                                              "M30"};
        EXPECT_EQ(FindRun(tape, change) < tape.size(), c.restores)
            << ::testing::PrintToString(tape);
        EXPECT_EQ(FindRun(tape, end) < tape.size(), c.restores) << ::testing::PrintToString(tape);
        const SInterpretedProgram played = InterpretProgram(post.output, tools);
        ASSERT_EQ(played.errors, "") << ReadWholeFile(post.output);
        // The job stays below 20; each retract rises above 40.
        SMoveMatching matching;
        matching.apart = kClose;
        matching.feedApart = kClose;
        matching.retracts = 40;
        EXPECT_EQ(CanonMoveDifferences(expected.moves, played.moves, matching), "")
            << ReadWholeFile(post.output);
    }
}

// Two holes with a boss between them taller than the links rise: the link
// from the first hole to the second goes round the boss, and so does the
// last one, back over the first hole. Crossed straight at the link's
// highest point, or left to the walk's straight last move, each would run
// through the boss at rapid; every cycle the post writes follows them.
TEST(GCodePost, DrillingLinksThatGoRoundABossAreFollowed)
{
    const struct
    {
        const char* name;
        std::int32_t cycle;
        double peck;
        double dwell;  // ms
        const char* example = "gcode-post.mco";
    } cases[] = {
        {"in one go", 0, 0, 0},
        {"in one go with a dwell", 0, 0, 500},
        {"pecked", 1, 4, 0},
        {"pecked with a dwell", 1, 4, 500},
        // Chip breaking pecks out at feed as deep drilling does, and a
        // reamer leaves its hole at feed, on both example posts.
        {"pecked breaking the chip", 2, 4, 0},
        {"pecked breaking the chip with a dwell", 2, 4, 500},
        {"pecked breaking the chip, five-axis post", 2, 4, 0, "five-axis-post.mco"},
        {"reamed", 3, 0, 0},
        {"reamed with a dwell", 3, 0, 500},
        {"reamed with a dwell, five-axis post", 3, 0, 500, "five-axis-post.mco"},
    };
    std::vector<SPartTriangle> part = BoxPart({-20, -30, -20}, {60, 30, 0});
    for (const SPartTriangle& t : BoxPart({15, -5, 0}, {25, 5, 30}))
        part.push_back(t);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SGCodePost post;
        CEntityDatabase& database = post.logged.database;
        const auto hole = [&](float x) {
            return CreateTestFrag(database, Line({x, 0, 1}, {x, 0, -10}), 5089);
        };
        const auto link = [&](std::vector<Cxyz<float>> points) {
            STestPass pass{points, {}, {}, {}};
            for (std::size_t i = 0; i < points.size(); ++i)
                pass.codes.push_back(i);
            return CreateTestFrag(database, pass, 5076);
        };
        const STestPass approach{{{0, 0, 20}, {0, 0, 5}, {0, 0, 1}}, {0, 1, 2}, {}, {}};
        const CEntityKey drilling = post.Toolpath(
            {CreateTestFrag(database, approach, 5076), hole(0),
             link({{0, 0, -10}, {0, 0, 5}, {0, 12, 5}, {40, 12, 5}, {40, 0, 5}, {40, 0, 1}}),
             hole(40), link({{40, 0, -10}, {40, 0, 5}, {40, -12, 5}, {0, -12, 5}, {0, 0, 20}})},
            post.DrillingSource(c.cycle, c.peck, c.dwell), 2);
        post.Register("G-code", kPostTypePush, ReadExamplePost(KAVREL_TEST_DATA, c.example));
        ASSERT_TRUE(post.Post({drilling})) << ::testing::PrintToString(post.Lines());
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
        const std::string tools = post.folder / "tools.tbl";
        WriteWholeFile(tools, "T2 P2 D8 Z0 ;\n");
        const SInterpretedProgram played = InterpretProgram(post.output, tools);
        ASSERT_EQ(played.errors, "") << ReadWholeFile(post.output);
        const SGougeReport rapids =
            CheckRapids(played.moves, part, {{2, {ECheckCutterShape::kFlatEnd, 4, 0}}});
        EXPECT_TRUE(rapids.Passed()) << rapids.Describe() << "\n" << ReadWholeFile(post.output);
        // Both holes drilled to the bottom, each from above the plate.
        for (const double x : {0.0, 40.0}) {
            bool drilled = false;
            for (const SCanonMove& m : played.moves)
                drilled =
                    drilled || (m.kind == ECanonMoveKind::kFeed && std::abs(m.end.x - x) < kClose &&
                                std::abs(m.end.y) < kClose && std::abs(m.end.z + 10) < kClose);
            EXPECT_TRUE(drilled) << x << "\n" << ReadWholeFile(post.output);
        }
    }
}

// The shop job with a third toolpath: tool 120, slower, feeding at 15,000
// and 24,000 mm a minute, with mist; out of its cut at the end.
std::vector<CEntityKey> SoakJob(SGCodePost& post)
{
    std::vector<CEntityKey> job = ShopJob(post);
    CEntityDatabase& database = post.logged.database;
    job.push_back(post.Toolpath({CreateTestFrag(database, Line({0, 50, 20}, {0, 50, 0}), 5078),
                                 CreateTestFrag(database, Line({0, 50, 0}, {30, 50, 0}), 5076),
                                 CreateTestFrag(database, Line({30, 50, 0}, {30, 50, 20}), 5076)},
                                post.LinkingPlan(), 120, 3, 8000,
                                "[r: 5000, 15000, 24000, 24000]"));
    return job;
}

// The post past its defaults as a shop sets it, each way played back by
// rs274 against the program of the defaults: the same moves, tools, speeds
// and feeds but for the rounding of the shop's decimals and units, arcs
// that come as their chords where the shop's post has no arc of their kind,
// and the tools changed, offset and started as a machine needs.
TEST(GCodePost, SoakedPastItsDefaultsPlaysBackAsTheDefaultsProgram)
{
    const struct
    {
        const char* name;
        int units;
        std::vector<std::pair<std::string, std::string>> changes;  // of the post's text
        int decimals;                                              // of the program's lengths
        int rateDecimals;
    } cases[] = {
        {"inches", 1, {}, 5, 1},
        {"inches to 3 decimals, whole feeds",
         1,
         {{"int nInchDecimals = 5;", "int nInchDecimals = 3;"},
          {"int nRateDecimals = 1;", "int nRateDecimals = 0;"}},
         3,
         0},
        {"no arcs at all",
         0,
         {{"bool ppGotoHArc(", "bool NoHArc("},
          {"bool ppGotoHelix(", "bool NoHelix("},
          {"bool ppGotoVArc(", "bool NoVArc("}},
         4,
         1},
        {"arcs about Z only", 0, {{"bool ppGotoVArc(", "bool NoVArc("}}, 4, 1},
        {"vertical arcs only",
         0,
         {{"bool ppGotoHArc(", "bool NoHArc("}, {"bool ppGotoHelix(", "bool NoHelix("}},
         4,
         1},
        {"inches without arcs",
         1,
         {{"bool ppGotoHArc(", "bool NoHArc("},
          {"bool ppGotoHelix(", "bool NoHelix("},
          {"bool ppGotoVArc(", "bool NoVArc("}},
         5,
         1},
        {"line numbers past N99999",
         0,
         {{"bool bLineNumbers = false;", "bool bLineNumbers = true;"},
          {"int nLineStep = 10;", "int nLineStep = 9999;"}},
         4,
         1},
        {"comments cut to 24 characters",
         0,
         {{"int nCommentChars = 240;", "int nCommentChars = 24;"}},
         4,
         1},
        {"flood and mist swapped, coolant off by M9 M5",
         0,
         {{"string strCoolantFlood = \"M8\";", "string strCoolantFlood = \"M7\";"},
          {"string strCoolantMist = \"M7\";", "string strCoolantMist = \"M8\";"},
          {"string strCoolantOff = \"M9\";", "string strCoolantOff = \"M9 M5\";"}},
         4,
         1},
        {"two decimals of a mm", 0, {{"int nDecimals = 4;", "int nDecimals = 2;"}}, 2, 1},
    };
    SGCodePost reference;
    reference.Register("G-code", kPostTypePush, ReadExample());
    ASSERT_TRUE(reference.Post(SoakJob(reference))) << ::testing::PrintToString(reference.Lines());
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const std::string tools = reference.folder / "tools.tbl";
    WriteWholeFile(tools, "T1 P1 D10 Z0 ;\nT2 P2 D8 Z0 ;\nT120 P120 D6 Z0 ;\n");
    const SInterpretedProgram expected = InterpretProgram(reference.output, tools);
    ASSERT_EQ(expected.errors, "") << ReadWholeFile(reference.output);
    constexpr double kClear = 5;  // mm, above every cut of the job
    ASSERT_EQ(ToolChangeFaults(expected.output, expected.moves, kClear), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = ReadExample();
        for (const auto& [from, to] : c.changes) {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        SGCodePost post;
        post.Register("G-code", kPostTypePush, text);
        ASSERT_TRUE(post.Post(SoakJob(post), "G-code", c.units))
            << ::testing::PrintToString(post.Lines());
        const std::string program = ReadWholeFile(post.output);
        const SInterpretedProgram played = InterpretProgram(post.output, tools);
        ASSERT_EQ(played.errors, "") << program;
        EXPECT_EQ(ToolChangeFaults(played.output, played.moves, kClear), "") << program;
        // LinuxCNC reads no line of more than 251 characters.
        for (const std::string& block : TapeBlocks(post.output))
            EXPECT_LE(block.size(), 240u) << block;
        const double unit = c.units == 1 ? 25.4 : 1;
        // Half the last decimal of the program and of rs274's listing on
        // each axis; a chord's end off its arc by that on two of them.
        SMoveMatching matching;
        matching.apart =
            std::sqrt(2.0) * (0.5 * (std::pow(10, -c.decimals) + 1e-4) * unit + 1e-4) + 1e-9;
        matching.feedApart = 0.5 * std::pow(10, -c.rateDecimals) * unit + 0.05 + 1e-9;
        EXPECT_EQ(CanonMoveDifferences(expected.moves, played.moves, matching), "") << program;
    }
}

// A toolpath without a move posts a program that rs274 reads to its end:
// its modes, the retract and the end, with no tool changed and nothing
// cut.
TEST(GCodePost, AToolpathWithoutMovesPostsAProgramOfNone)
{
    SGCodePost post;
    post.Register("G-code", kPostTypePush, ReadExample());
    ASSERT_TRUE(post.Post({post.Toolpath({}, post.LinkingPlan(), 3)}))
        << ::testing::PrintToString(post.Lines());
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const std::string tools = post.folder / "tools.tbl";
    WriteWholeFile(tools, "T3 P3 D6 Z0 ;\n");
    const SInterpretedProgram played = InterpretProgram(post.output, tools);
    ASSERT_EQ(played.errors, "") << ReadWholeFile(post.output);
    ASSERT_EQ(played.moves.size(), 1u) << played.output;
    EXPECT_EQ(played.moves[0].kind, ECanonMoveKind::kTraverse);
    EXPECT_NEAR(played.moves[0].end.z, kRS274MachineZeroAbove, kClose);
    EXPECT_EQ(played.output.find("CHANGE_TOOL"), std::string::npos) << played.output;
    EXPECT_EQ(TapeBlocks(post.output).back(), "M30");
}

namespace {
// A block with its top at 0 whose side wall x = 0 tool 1, a flat end mill
// D10, finishes 5 deep along Y: from a rapid over the corner of the block,
// down at the ramp-down feed beside it and along the wall, where the
// toolpath ends with no retract of its own. Without its approach it starts
// beside the wall in the cut and leaves the block at feed up to 20.
CEntityKey WallFinish(SGCodePost& post, int tool, bool approach)
{
    CEntityDatabase& database = post.logged.database;
    if (!approach)
        return post.Toolpath(
            {CreateTestFrag(
                database, STestPass{{{-5, -10, -5}, {-5, 10, -5}, {-5, 10, 20}}, {0, 1, 2}, {}, {}},
                5076)},
            post.LinkingPlan(), tool);
    return post.Toolpath({CreateTestFrag(database, Line({-5, -30, 20}, {-5, -30, 2}), 5073),
                          CreateTestFrag(database, Line({-5, -30, 2}, {-5, -30, -5}), 5078),
                          CreateTestFrag(database, Line({-5, -30, -5}, {-5, 10, -5}), 5076)},
                         post.LinkingPlan(), tool);
}

// The wall finish of cut moves only, as CL data or a toolpath plan made by
// hand may give it: it never rises above its cut, and its plan gives the
// clearance plane where clearance is above 0.
CEntityKey WallCutsOnly(SGCodePost& post, int tool, double clearance = 0)
{
    CEntityKey linking = post.LinkingPlan();
    if (clearance > 0)
        post.EditPlan(linking, [&](CPlanBase& p) {
            p.DeclareRealParameter(6756, clearance, "true", "true", "");
        });
    return post.Toolpath(
        {CreateTestFrag(post.logged.database,
                        STestPass{{{-5, -10, -5}, {-5, 10, -5}}, {0, 1}, {}, {}}, 5076)},
        linking, tool);
}

// A cut well off the block, out of it at feed.
CEntityKey CutOffTheBlock(SGCodePost& post, int tool)
{
    CEntityDatabase& database = post.logged.database;
    return post.Toolpath(
        {CreateTestFrag(database, Line({-40, 0, 20}, {-40, 0, 2}), 5073),
         CreateTestFrag(database, Line({-40, 0, 2}, {-40, 0, -5}), 5078),
         CreateTestFrag(database,
                        STestPass{{{-40, 0, -5}, {-40, 20, -5}, {-40, 20, 20}}, {0, 1, 2}, {}, {}},
                        5076)},
        post.LinkingPlan(), tool, 2);
}
}  // namespace

// Toolpaths that end where they cut, against a finished wall, or start in
// the cut, at each joint of a program: the program's end, a tool change and
// the next toolpath of the same tool, with a toolpath of no moves between
// and a shop's retract that sets modes of its own; a toolpath of cut moves
// only, whose highest point is its cut, leaves it up to its plan's
// clearance plane or the highest rapid before it, and where neither is
// known the program and the log warn of it. rs274 plays each back:
// the tool leaves the wall at feed before any rapid and comes into the cut
// at feed, the spindle turns at every feed and stops only with the tool
// clear of the block, the cut off the block runs with its flood coolant
// and the wall finishes with none, and the program ends with M30.
TEST(GCodePost, AToolpathThatEndsOrStartsInItsCutLeavesAndEntersItAtFeed)
{
    enum class EPiece
    {
        kWall,                 // the wall finish of tool 1, ending in its cut
        kWallInTheCut,         // the same starting in its cut, with no approach
        kOffTheBlock,          // the cut off the block, with flood
        kOffTheBlock2,         // the same with tool 2
        kNoMoves,              // a toolpath of tool 2 without a move
        kCutsOnly,             // the wall finish of cut moves only, tool 1
        kCutsOnlyUnderAPlane,  // the same under its plan's clearance plane 10
    };
    const struct
    {
        const char* name;
        std::vector<EPiece> toolpaths;
        int units = 0;
        const char* retract = "G53 G0 Z0";
        bool noClearHeight = false;  // the program and the log warn that none is known
        // The shop's retract at feed where no clear height is known, and
        // whether the modes of the head follow it.
        const char* feedOut = "G53 G1 Z0";
        bool modesAfterFeedOut = false;
    } cases[] = {
        {"the program's end", {EPiece::kWall}},
        {"a tool change", {EPiece::kWall, EPiece::kOffTheBlock2}},
        {"the same tool's next toolpath", {EPiece::kWall, EPiece::kOffTheBlock}},
        {"the same tool's next toolpath in inches", {EPiece::kWall, EPiece::kOffTheBlock}, 1},
        {"the same tool's next toolpath after a shop's retract",
         {EPiece::kWall, EPiece::kOffTheBlock},
         0,
         "G91 G28 Z0"},
        {"a toolpath of no moves between", {EPiece::kWall, EPiece::kNoMoves, EPiece::kOffTheBlock}},
        {"no approach after a tool change", {EPiece::kOffTheBlock2, EPiece::kWallInTheCut}},
        {"no approach after the same tool", {EPiece::kOffTheBlock, EPiece::kWallInTheCut}},
        {"no approach, then the end in the cut",
         {EPiece::kOffTheBlock, EPiece::kWallInTheCut, EPiece::kWall}},
        {"cut moves only, up to the plan's clearance plane", {EPiece::kCutsOnlyUnderAPlane}},
        {"cut moves only, then the same tool",
         {EPiece::kCutsOnlyUnderAPlane, EPiece::kOffTheBlock}},
        {"cut moves only after a rapid of the same tool",
         {EPiece::kOffTheBlock, EPiece::kCutsOnly}},
        {"cut moves only after a rapid of another tool",
         {EPiece::kOffTheBlock2, EPiece::kCutsOnly}},
        {"cut moves only, no clear height known", {EPiece::kCutsOnly}, 0, "G53 G0 Z0", true},
        {"cut moves only, no clear height known, then the same tool",
         {EPiece::kCutsOnly, EPiece::kOffTheBlock},
         0,
         "G53 G0 Z0",
         true},
        {"cut moves only, no clear height known, out by a shop's incremental feed",
         {EPiece::kCutsOnly, EPiece::kOffTheBlock},
         0,
         "G53 G0 Z0",
         true,
         "G91 G1 Z30",
         true},
    };
    std::vector<SPartTriangle> block = BoxPart({0, -20, -20}, {40, 20, 0});
    const CheckToolTable cutters = {{1, {ECheckCutterShape::kFlatEnd, 5, 0}},
                                    {2, {ECheckCutterShape::kFlatEnd, 4, 0}}};
    constexpr double kClear = 5;  // mm above the block
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SGCodePost post;
        std::vector<CEntityKey> job;
        for (const EPiece piece : c.toolpaths)
            job.push_back(piece == EPiece::kWall           ? WallFinish(post, 1, true)
                          : piece == EPiece::kWallInTheCut ? WallFinish(post, 1, false)
                          : piece == EPiece::kOffTheBlock  ? CutOffTheBlock(post, 1)
                          : piece == EPiece::kOffTheBlock2 ? CutOffTheBlock(post, 2)
                          : piece == EPiece::kCutsOnly     ? WallCutsOnly(post, 1)
                          : piece == EPiece::kCutsOnlyUnderAPlane
                              ? WallCutsOnly(post, 1, 10)
                              : post.Toolpath({}, post.LinkingPlan(), 2));
        std::string text =
            PostWith("string strToolChangeRetract = \"G53 G0 Z0\";",
                     std::string("string strToolChangeRetract = \"") + c.retract + "\";");
        const std::string feedOut = "string strFeedOutRetract = \"G53 G1 Z0\";";
        text.replace(text.find(feedOut), feedOut.size(),
                     std::string("string strFeedOutRetract = \"") + c.feedOut + "\";");
        post.Register("G-code", kPostTypePush, text);
        ASSERT_TRUE(post.Post(job, "G-code", c.units)) << ::testing::PrintToString(post.Lines());
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
        const std::string tools = post.folder / "tools.tbl";
        WriteRS274ToolTable(tools, {{1, 10}, {2, 8}});
        const std::string program = ReadWholeFile(post.output);
        const SInterpretedProgram played = InterpretProgram(post.output, tools);
        ASSERT_EQ(played.errors, "") << program;
        EXPECT_EQ(ToolChangeFaults(played.output, played.moves, kClear), "") << program;
        const SGougeReport rapids = CheckRapids(played.moves, block, cutters);
        EXPECT_TRUE(rapids.Passed()) << rapids.Describe() << "\n" << program;
        // Flood where the cut off the block feeds (x -40), none at the wall.
        for (const SCanonMove& move : played.moves)
            if (move.kind != ECanonMoveKind::kTraverse) {
                EXPECT_EQ(move.flood, std::abs(move.end.x + 40) < kClose)
                    << ProgramPlace(move) << "\n"
                    << program;
            }
        EXPECT_EQ(TapeBlocks(post.output).back(), "M30");
        const std::vector<std::string> lines = post.Lines();
        const bool logged = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("warning: The toolpath ", 0) == 0 &&
                   line.find("ends in its cut") != std::string::npos;
        });
        EXPECT_EQ(logged, c.noClearHeight) << ::testing::PrintToString(lines);
        EXPECT_EQ(program.find("(Warning: ") != std::string::npos, c.noClearHeight) << program;
        // The program's own modes are written again only where the shop's
        // text may have changed them.
        if (c.noClearHeight) {
            const std::vector<std::string> tape = TapeBlocks(post.output);
            const auto out = std::find_if(tape.begin(), tape.end(), [&](const std::string& b) {
                return b.rfind(std::string(c.feedOut) + " F", 0) == 0;
            });
            ASSERT_NE(out, tape.end()) << program;
            ASSERT_NE(out + 1, tape.end()) << program;
            EXPECT_EQ(out[1] == "G17 G21 G40 G80 G90 G94", c.modesAfterFeedOut) << program;
        }
    }
}
