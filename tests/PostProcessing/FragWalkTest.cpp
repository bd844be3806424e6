/*
 * Runs small hand-made toolpaths through a post program that records its calls, and compares the
 * recorded lines with the expected moves. The list given to RecordingPost names the handlers the
 * post has, and so decides whether a move can go out as an arc, a whole frag or single gotos. Most
 * tests open a walk, create frags in its database, put them in posted toolpaths and call Run. The
 * tolerance tests call OutputArc on the macro instead, after Open and ResolveHandlers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/NumberText.h"
#include "PushWalkFixture.h"

namespace {
using Lines = std::vector<std::string>;

// Handler records are logged as information, so a warning from the walk itself, with its own
// prefix, cannot pass for one.
std::string Info(const std::string& text)
{
    return "information: " + text;
}

// As the post program writes a point: four decimals, trailing zeros dropped.
std::string FormatPoint(const Cxyz<double>& p)
{
    // For example, 10 * cos(359 degrees) = 9.99848 becomes 9.9985, while 10 stays 10.
    auto text = [](double v) { return std::string(FormatReal(v, 4, false, ".", true, false)); };
    return text(p.x) + "," + text(p.y) + "," + text(p.z);
}
}  // namespace

TEST(FragWalk, QuarterArcAboutZRaisesTheHorizontalArcInBothSenses)
{
    struct Case
    {
        std::uint64_t sense;
        const char* line;
    };
    // Both cases have the same start, centre and end, so only the sense bits differ. From 10,0,0
    // to 0,10,0 is 90 degrees anticlockwise but 270 clockwise, and the flag after the sweep is
    // true for clockwise.
    const Case cases[] = {
        {kAnticlockwiseArc, "harc 10,0,0 0,0,0 0,10,0 10 90 false 1"},
        {kClockwiseArc, "harc 10,0,0 0,0,0 0,10,0 10 270 true 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new walk for each case keeps the records of one case out of the next one's lines.
        SPushWalk walk;
        ASSERT_TRUE(walk.Open(RecordingPost({"ppToolpathBegin", "ppGotoHArc", "ppGoto"})));
        const CEntityKey toolpath = walk.PostedToolpath(
            {CreateTestFrag(walk.logged.database, QuarterArc(c.sense), kTypeTessToolpathMill)});
        EXPECT_TRUE(walk.Run({toolpath}));
        EXPECT_EQ(walk.Lines(), (Lines{Info("tp begin 10,0,0"), Info(c.line)}));
    }
}

TEST(FragWalk, FragsThatMissByAnyAmountGetOneJoiningMove)
{
    // With ppFrag the post takes each frag whole, so the join is the only goto. With ppFragBegin
    // the segments follow as gotos of their own.
    for (const bool withFrag : {false, true}) {
        SCOPED_TRACE(withFrag);
        SPushWalk walk;
        ASSERT_TRUE(walk.Open(withFrag ? RecordingPost({"ppGoto", "ppFrag"})
                                       : RecordingPost({"ppGoto", "ppFragBegin"})));
        CEntityDatabase& database = walk.logged.database;
        const CEntityKey first = CreateTestFrag(database, Line({0, 0, 0}, {1, 0, 0}), 5076);
        const CEntityKey meets = CreateTestFrag(database, Line({1, 0, 0}, {1, 1, 0}), 5076);
        const CEntityKey misses = CreateTestFrag(database, Line({1.001f, 1, 0}, {2, 1, 0}), 5076);
        EXPECT_TRUE(walk.Run({walk.PostedToolpath({first, meets, misses})}));
        const std::string join = Info("goto 1.001,1,0 1 0");
        if (withFrag)
            EXPECT_EQ(walk.Lines(), (Lines{Info("frag 0"), Info("frag 0"), join, Info("frag 0")}));
        else
            EXPECT_EQ(walk.Lines(), (Lines{Info("frag begin"), Info("goto 1,0,0 1 0"),
                                           Info("frag begin"), Info("goto 1,1,0 1 0"), join,
                                           Info("frag begin"), Info("goto 2,1,0 1 0")}));
    }
}

// The jump from 1,0,0 to 5,5,0 gives no goto: the second toolpath's start reaches the post only
// through ppToolpathBegin.
TEST(FragWalk, TwoToolpathsAreNeverJoined)
{
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(RecordingPost({"ppGoto", "ppToolpathBegin"})));
    CEntityDatabase& database = walk.logged.database;
    const CEntityKey one =
        walk.PostedToolpath({CreateTestFrag(database, Line({0, 0, 0}, {1, 0, 0}), 5076)});
    const CEntityKey two =
        walk.PostedToolpath({CreateTestFrag(database, Line({5, 5, 0}, {6, 5, 0}), 5076)});
    EXPECT_TRUE(walk.Run({one, two}));
    EXPECT_EQ(walk.Lines(), (Lines{Info("tp begin 0,0,0"), Info("goto 1,0,0 1 0"),
                                   Info("tp begin 5,5,0"), Info("goto 6,5,0 1 0")}));
}

TEST(FragWalk, ArcsAreCutIntoChordsWithinTheTolerance)
{
    // One degree short of a full turn, in radians. The arc must go the long way round, since one
    // degree would not need four chords.
    const double d359 = 359 * std::acos(-1.0) / 180;
    struct Case
    {
        const char* name;
        std::string globals;
        Cxyz<double> end;
        std::size_t chords;
    };
    // A chord over an angle a leaves the arc by r * (1 - cos(a / 2)). At radius 10 and tolerance
    // 0.01 that allows about 5.125 degrees, so a half turn needs 180 / 5.125 = 35.1, rounded up to
    // 36 chords. At tolerance 10 two chords would do for 359 degrees, yet four are expected, so
    // the tolerance alone does not set the count. An end equal to the start gives one move to that
    // point, not a full turn.
    const Case cases[] = {
        {"default tolerance", "", {-10, 0, 0}, 36},
        {"two values are no tolerance",
         "realList rArcLinearisationTolerance = [r: 1, 2];\n",
         {-10, 0, 0},
         36},
        {"tolerance as large as the radius",
         "real rArcLinearisationTolerance = 10;\n",
         {10 * std::cos(d359), 10 * std::sin(d359), 0},
         4},
        {"closed circle", "", {10, 0, 0}, 1},
        {"no tolerance is the default", "real rArcLinearisationTolerance = 0;\n", {-10, 0, 0}, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPushWalk walk;
        ASSERT_TRUE(walk.Open(RecordingPost({"ppGoto"}, c.globals)));
        ASSERT_TRUE(walk.Macro().ResolveHandlers());
        EXPECT_TRUE(walk.Macro().OutputArc({10, 0, 0}, {0, 0, 0}, c.end, 10, {0, 0, 1}, true, 1));
        EXPECT_EQ(walk.CountLines("goto "), c.chords);
        const Lines lines = walk.Lines();
        ASSERT_FALSE(lines.empty());
        // The last chord must land on the arc's given end, so that cutting the arc leaves no gap
        // before the next move.
        EXPECT_EQ(lines.back(), Info("goto " + FormatPoint(c.end) + " 1 0"));
    }
}

// The warning comes before the first chord, and the arc still goes out, in the 36 chords of the
// default tolerance.
TEST(FragWalk, AToleranceNotAbove0IsLoggedAndReplaced)
{
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(RecordingPost({"ppGoto"}, "real rArcLinearisationTolerance = -1;\n")));
    ASSERT_TRUE(walk.Macro().ResolveHandlers());
    EXPECT_TRUE(walk.Macro().OutputArc({10, 0, 0}, {0, 0, 0}, {-10, 0, 0}, 10, {0, 0, 1}, true, 1));
    EXPECT_EQ(walk.CountLines("goto "), 36u);
    EXPECT_EQ(walk.Lines().front(), "warning: The post program's \"rArcLinearisationTolerance\" -1 "
                                    "is not above 0; arcs are cut at 0.01.");
}

// The handler's answer decides what follows its call: false leaves the arc as done, true makes the
// walk send the same arc again as gotos. The harc record appears either way.
TEST(FragWalk, HorizontalArcAnsweringTrueIsAlsoOutputAsChords)
{
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        SPushWalk walk;
        ASSERT_TRUE(walk.Open(
            RecordingPost({"ppGotoHArc", "ppGoto"}, "real rArcLinearisationTolerance = 10;\n")));
        BoolList* flag = AsBoolList(walk.post->FindVariable("bHArcAnswer"));
        ASSERT_TRUE(flag);
        // A post variable holds a list of values, so the old one is cleared before the answer is
        // added.
        flag->Clear();
        flag->Add(answer);
        const CEntityKey toolpath = walk.PostedToolpath(
            {CreateTestFrag(walk.logged.database, QuarterArc(kAnticlockwiseArc), 5076)});
        EXPECT_TRUE(walk.Run({toolpath}));
        Lines expected{Info("harc 10,0,0 0,0,0 0,10,0 10 90 false 1")};
        // A quarter turn at a tolerance as large as the radius: two chords.
        if (answer)
            expected.insert(expected.end(),
                            {Info("goto 7.0711,7.0711,0 1 0"), Info("goto 0,10,0 1 0")});
        EXPECT_EQ(walk.Lines(), expected);
    }
}

// An arc takes two codes, its centre's index with the arc bits and then its end's index; a plain
// code is a straight move. After the start code 0, the seven others make three arcs and one line,
// the lone 5.
TEST(FragWalk, GeneralArcTakesEveryCircularSegmentWhole)
{
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(RecordingPost({"ppGeneralArc", "ppGoto"})));
    // A flat quarter, a climbing quarter and a vertical quarter.
    const STestPass pass{
        {{10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {-10, 0, 5}, {0, 0, 5}, {-10, 0, 15}},
        {0, kAnticlockwiseArc | 1, 2, kAnticlockwiseArc | 1, 3, 5, kUpperVerticalArc | 4, 3},
        {},
        {}};
    const CEntityKey toolpath =
        walk.PostedToolpath({CreateTestFrag(walk.logged.database, pass, 5076)});
    EXPECT_TRUE(walk.Run({toolpath}));
    EXPECT_EQ(walk.CountLines("arc "), 3u);
    EXPECT_EQ(walk.CountLines("goto "), 1u);
}

// Only the move that keeps its Z carries the code of the frag's type; the climbing move to 2,0,1
// carries 0 for all four types.
TEST(FragWalk, FlatMovesOfRampToolpathsCarryTheirCode)
{
    struct Case
    {
        std::int32_t type;
        const char* flat;
    };
    const Case cases[] = {{5077, "2"}, {5078, "1"}, {5076, "0"}, {5073, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SPushWalk walk;
        ASSERT_TRUE(walk.Open(RecordingPost({"ppGoto"})));
        const STestPass pass{{{0, 0, 0}, {1, 0, 0}, {2, 0, 1}}, {0, 1, 2}, {}, {}};
        EXPECT_TRUE(
            walk.Run({walk.PostedToolpath({CreateTestFrag(walk.logged.database, pass, c.type)})}));
        EXPECT_EQ(walk.Lines(),
                  (Lines{Info(std::string("goto 1,0,0 1 ") + c.flat), Info("goto 2,0,1 1 0")}));
    }
}

// The 90 given to PostedToolpath turns the flat arc out of the XY plane, so it goes to ppGotoVArc.
TEST(FragWalk, ToolRotatedAQuarterTurnAboutXMakesTheArcVertical)
{
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(RecordingPost({"ppGotoVArc", "ppGoto"})));
    const CEntityKey toolpath = walk.PostedToolpath(
        {CreateTestFrag(walk.logged.database, QuarterArc(kAnticlockwiseArc), 5076)}, 90);
    EXPECT_TRUE(walk.Run({toolpath}));
    const Lines lines = walk.Lines();
    // One line means that no chords were written beside the arc; it also guards the indexing
    // below.
    ASSERT_EQ(lines.size(), 1u);
    // The prefix "information: " is 13 characters and "varc " is 5, hence 18.
    EXPECT_EQ(lines[0].substr(0, 18), Info("varc "));
    EXPECT_NE(lines[0].find(" true "), std::string::npos) << lines[0];
}

// The two half circles share all three points, which lie on one line and so cannot tell over from
// under. The stored bits decide, and the result shows in the axis: the flag stays true while
// 0,-1,0 becomes 0,1,0.
TEST(FragWalk, VerticalArcsTakeTheirSenseFromTheirStoredForm)
{
    constexpr std::uint64_t kLowerVerticalArc = 0x7000000;
    struct Case
    {
        const char* name;
        STestPass pass;
        Lines lines;
    };
    const Case cases[] = {
        {"upper quarter",
         {{{10, 0, 0}, {0, 0, 0}, {0, 0, 10}}, {0, kUpperVerticalArc | 1, 2}, {}, {}},
         {Info("varc 10,0,0 0,0,0 0,0,10 90 true 0,-1,0")}},
        {"upper half circle",
         {{{10, 0, 0}, {0, 0, 0}, {-10, 0, 0}}, {0, kUpperVerticalArc | 1, 2}, {}, {}},
         {Info("varc 10,0,0 0,0,0 -10,0,0 180 true 0,-1,0")}},
        {"lower half circle",
         {{{10, 0, 0}, {0, 0, 0}, {-10, 0, 0}}, {0, kLowerVerticalArc | 1, 2}, {}, {}},
         {Info("varc 10,0,0 0,0,0 -10,0,0 180 true 0,1,0")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPushWalk walk;
        ASSERT_TRUE(walk.Open(RecordingPost({"ppGotoVArc", "ppGoto"})));
        EXPECT_TRUE(
            walk.Run({walk.PostedToolpath({CreateTestFrag(walk.logged.database, c.pass, 5076)})}));
        EXPECT_EQ(walk.Lines(), c.lines);
    }
    // From below the centre's height to above it: straight moves only.
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(RecordingPost({"ppGotoVArc", "ppGoto"})));
    const STestPass across{
        {{8, 0, -6}, {0, 0, 0}, {0, 0, 10}}, {0, kUpperVerticalArc | 1, 2}, {}, {}};
    EXPECT_TRUE(
        walk.Run({walk.PostedToolpath({CreateTestFrag(walk.logged.database, across, 5076)})}));
    // The start 8,0,-6 is 10 from the centre, as is the end, so this is a true arc that crosses
    // the centre's height at 10,0,0. It goes out as chords although the post has ppGotoVArc.
    EXPECT_EQ(walk.CountLines("varc"), 0u);
    EXPECT_GT(walk.CountLines("goto"), 10u);
    EXPECT_EQ(walk.Lines().back(), Info("goto 0,0,10 1 0"));
}

// A frag whose two points coincide writes no goto, but its position still counts for the
// toolpath's begin and end. The last one lies at 3,3,3 after a move to 4,3,3, and no joining move
// is written for it.
TEST(FragWalk, FragsWithoutSegmentsStartAndEndAtTheirRecordedPositions)
{
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(RecordingPost({"ppToolpathBegin", "ppToolpathEnd", "ppGoto"})));
    CEntityDatabase& database = walk.logged.database;
    const STestPass still{{{3, 3, 3}, {3, 3, 3}}, {0, 1}, {}, {}};
    const CEntityKey toolpath =
        walk.PostedToolpath({CreateTestFrag(database, still, 5076),
                             CreateTestFrag(database, Line({3, 3, 3}, {4, 3, 3}), 5076),
                             CreateTestFrag(database, still, 5076)});
    EXPECT_TRUE(walk.Run({toolpath}));
    EXPECT_EQ(walk.Lines(),
              (Lines{Info("tp begin 3,3,3"), Info("goto 4,3,3 1 0"), Info("tp end 3,3,3")}));
}

// In a double, 1 - 1e-300 / 10 is exactly 1, so a step angle taken from its arc cosine would be 0
// and the chord count without limit. The post counts its moves in nMoves instead of logging
// thousands of lines.
TEST(FragWalk, ToleranceFarBelowTheRadiusStillGivesABoundedRunOfChords)
{
    SPushWalk walk;
    ASSERT_TRUE(
        walk.Open(RecordingPost({}, "real rArcLinearisationTolerance = 1;\n"
                                    "int nMoves = 0;\n"
                                    "void ppGoto(point p, real f, int c) { nMoves += 1; }\n")));
    RealList* tolerance = AsRealList(walk.post->FindVariable("rArcLinearisationTolerance"));
    ASSERT_TRUE(tolerance);
    // Replaces the declared 1 before the handlers are resolved and the arc is cut.
    tolerance->Clear();
    tolerance->Add(1e-300);
    ASSERT_TRUE(walk.Macro().ResolveHandlers());
    EXPECT_TRUE(walk.Macro().OutputArc({10, 0, 0}, {0, 0, 0}, {0, 10, 0}, 10, {0, 0, 1}, true, 1));
    const IntList* moves = AsIntList(walk.post->FindVariable("nMoves"));
    ASSERT_TRUE(moves);
    EXPECT_GT(moves->Elements().front(), 1000);
    EXPECT_LT(moves->Elements().front(), 100000);
}
