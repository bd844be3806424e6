#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/Paths.h"
#include "Macro/MacroType.h"
#include "PostProcessing/PostProcessorPlan.h"
#include "GCodePostFixture.h"
#include "PushWalkFixture.h"
#include "RS274Interpreter.h"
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
}  // namespace

TEST(GCodePost, TapeFilePassesAnOutsideInterpreter)
{
    SGCodePost post;
    post.Register("G-code", kPostTypePush, ReadExample());
    CEntityDatabase& database = post.logged.database;

    // Milling: a rapid approach, a ramp down, then lines, arcs about Z in
    // both senses, a helix and a vertical half circle.
    const STestPass cut{{{10, 0, 0},
                         {20, 0, 0},
                         {20, 10, 0},
                         {30, 10, 0},
                         {40, 10, 0},
                         {40, 20, 0},
                         {30, 10, -2},
                         {35, 10, -2},
                         {40, 10, -2},
                         {40, 10, 10}},
                        {0, 1, kAnticlockwiseArc | 2, 3, kClockwiseArc | 4, 5,
                         kAnticlockwiseArc | 4, 6, kUpperVerticalArc | 7, 8, 9},
                        {},
                        {}};
    const CEntityKey milling =
        post.Toolpath({CreateTestFrag(database, Line({0, 0, 20}, {10, 0, 5}), 5073),
                       CreateTestFrag(database, Line({10, 0, 5}, {10, 0, 0}), 5078),
                       CreateTestFrag(database, cut, 5076)},
                      post.LinkingPlan(), 1);

    // Drilling: three holes joined by links of three segments.
    auto hole = [&](float x) {
        return CreateTestFrag(database, Line({x, 0, 0}, {x, 0, -10}), 5089);
    };
    auto link = [&](float from, float to) {
        const STestPass pass{
            {{from, 0, -10}, {from, 0, 5}, {to, 0, 5}, {to, 0, 0}}, {0, 1, 2, 3}, {}, {}};
        return CreateTestFrag(database, pass, 5076);
    };
    const STestPass approach{{{60, 0, 20}, {60, 0, 5}, {60, 0, 0}}, {0, 1, 2}, {}, {}};
    const CEntityKey drilling = post.Toolpath(
        {CreateTestFrag(database, approach, 5076), hole(60), link(60, 70), hole(70), link(70, 80),
         hole(80), CreateTestFrag(database, Line({80, 0, -10}, {80, 0, 20}), 5076)},
        post.DrillingSource(), 2);

    ASSERT_TRUE(post.Post({milling, drilling})) << ::testing::PrintToString(post.Lines());

    // The blocks a machinist reads: the modes, each tool with its length
    // offset and one spindle start, rates without trailing zeros, F only
    // where the feed changes, and the end.
    std::vector<std::string> blocks;
    {
        std::istringstream lines(ReadWholeFile(post.output));
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            blocks.push_back(line);
        }
    }
    const auto at = [&](const std::string& block) {
        return std::find(blocks.begin(), blocks.end(), block) - blocks.begin();
    };
    ASSERT_LT(at("G17 G21 G40 G49 G80 G90"), at("T1 M6"));
    EXPECT_EQ(at("G43 H1"), at("T1 M6") + 1);
    EXPECT_EQ(at("S12000 M3"), at("T1 M6") + 2);
    EXPECT_EQ(at("G43 H2"), at("T2 M6") + 1);
    EXPECT_LT(at("G1 X10 Y0 Z0 F300"), static_cast<std::ptrdiff_t>(blocks.size()));
    EXPECT_LT(at("G1 X20 Y0 Z0 F1000"), static_cast<std::ptrdiff_t>(blocks.size()));
    std::size_t feeds = 0;
    for (const std::string& block : blocks)
        feeds += block.find(" F1000") != std::string::npos;
    // Once by the milling, once by the drilling after its tool change.
    EXPECT_EQ(feeds, 2u);
    ASSERT_GE(blocks.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(blocks.end() - 3, blocks.end()),
              (std::vector<std::string>{"M5", "M9", "M30"}));

    const std::string tools = post.folder / "tools.tbl";
    WriteWholeFile(tools, "T1 P1 D10 Z0 ;\nT2 P2 D8 Z0 ;\n");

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
    EXPECT_EQ(next().name, "CHANGE_TOOL");
    ExpectMove(next(), "STRAIGHT_TRAVERSE", {0, 0, 20});
    ExpectMove(next(), "STRAIGHT_TRAVERSE", {10, 0, 5});
    ExpectMove(next(), "STRAIGHT_FEED", {10, 0, 0}, 300);
    ExpectMove(next(), "STRAIGHT_FEED", {20, 0, 0}, 1000);
    const Cxyz<double> first{20, 10, 0}, second{40, 10, 0};
    ExpectMove(next(), "ARC_FEED", {30, 10, 0}, 1000, &first, 1);
    ExpectMove(next(), "ARC_FEED", {40, 20, 0}, 1000, &second, -1);
    ExpectMove(next(), "ARC_FEED", {30, 10, -2}, 1000, &second, 1);
    // The vertical half circle over its centre, as chords on it.
    std::size_t chords = 0;
    while (i < moves.size() && moves[i].name == "STRAIGHT_FEED" && moves[i].values[2] > -2 + 1e-3) {
        const SCanonical& chord = moves[i++];
        EXPECT_NEAR(std::hypot(chord.values[0] - 35, chord.values[2] + 2), 5, kClose);
        EXPECT_NEAR(chord.values[1], 10, kClose);
        ++chords;
    }
    EXPECT_GT(chords, 10u);
    ExpectMove(next(), "STRAIGHT_FEED", {40, 10, -2}, 1000);
    ExpectMove(next(), "STRAIGHT_FEED", {40, 10, 10}, 1000);

    EXPECT_EQ(next().name, "CHANGE_TOOL");
    ExpectMove(next(), "STRAIGHT_TRAVERSE", {60, 0, 20});
    // The approach's positions after its first: the starts of its second
    // and third segments, as far as it has them.
    ExpectMove(next(), "STRAIGHT_TRAVERSE", {60, 0, 5});
    // Each hole: down to its bottom at the cycle's feed and back to R at
    // feed, out of the hole it drilled.
    for (const double x : {60.0, 70.0, 80.0}) {
        SCOPED_TRACE(x);
        while (i < moves.size() && moves[i].name == "STRAIGHT_TRAVERSE" &&
               !(std::abs(moves[i].values[0] - x) < kClose &&
                 std::abs(moves[i].values[2] - 2) < kClose))
            ++i;
        ExpectMove(next(), "STRAIGHT_TRAVERSE", {x, 0, 2});
        ExpectMove(next(), "STRAIGHT_FEED", {x, 0, -10}, 1000);
        ExpectMove(next(), "STRAIGHT_FEED", {x, 0, 2}, 1000);
    }
    // The interpreter may add a move to R where the cycle already stands.
    while (i < moves.size() && moves[i].name == "STRAIGHT_TRAVERSE" &&
           std::abs(moves[i].values[2] - 2) < kClose)
        ++i;
    ExpectMove(next(), "STRAIGHT_TRAVERSE", {80, 0, 20});
    EXPECT_EQ(i, moves.size());
}
