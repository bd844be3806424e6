#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/NumberText.h"
#include "Macro/MacroType.h"
#include "PushWalkFixture.h"
#include "plans/Framework/PlanParameterDefinition.h"

namespace {
using Lines = std::vector<std::string>;

std::string Info(const std::string& text)
{
    return "information: " + text;
}

// Cycle handlers that log their lists: "Pts" the points, "Ints" the link counts.
const std::string kCycleHelpers =
    "string Pts(pointList p) { string s = \"\"; int i = 0;\n"
    "  while (i < size(p)) { if (i > 0) s = s + \" \"; s = s + Pt(GetSinglet(p, i)); i += 1; }\n"
    "  return \"[\" + s + \"]\"; }\n"
    "string Ints(intList l) { string s = \"\"; int i = 0;\n"
    "  while (i < size(l)) { if (i > 0) s = s + \",\"; s = s + IntToString(GetSinglet(l, i)); i "
    "+= 1; }\n"
    "  return \"[\" + s + \"]\"; }\n"
    "string Common(string name, int n, pointList p, intList l, real cl) {\n"
    "  return name + \" \" + IntToString(n) + \" \" + Pts(p) + \" \" + Ints(l) + \" \" + T(cl); "
    "}\n";

const std::map<std::string, std::string> kCycles = {
    {"spot",
     "bool ppCycleSpotDrilling(int n, pointList p, intList l, real cl) { Say(Common(\"spot\", n, "
     "p, l, cl)); return true; }\n"},
    {"dwell", "bool ppCycleSpotDrillingWithDwell(int n, pointList p, intList l, real cl, real d) { "
              "Say(Common(\"dwell\", n, p, l, cl) + \" \" + T(d)); return true; }\n"},
    {"tapping",
     "bool ppCycleTapping(int n, pointList p, intList l, real cl, real pitch, real d, int mode) "
     "{ Say(Common(\"tapping\", n, p, l, cl) + \" \" + T(pitch) + \" \" + IntToString(mode)); "
     "return true; }\n"},
    {"bore milling",
     "bool ppCycleBoreMilling(int n, pointList p, intList l, real cl, real peck, real d) { "
     "Say(Common(\"bore milling\", n, p, l, cl) + \" \" + T(peck) + \" \" + T(d)); return true; "
     "}\n"},
    {"false",
     "bool ppCycleSpotDrilling(int n, pointList p, intList l, real cl) { return false; }\n"},
};

struct SDrillingParameters
{
    std::int32_t type = 0;
    double clearance = 2;
    double dwell = 0;
    double peck = 4;
    double diameter = 20;
    std::string toolBody = "[r: 10, 30]";
    // The linking's clearance plane: a first hole whose top stands on it or
    // above it is clear, and needs no approach.
    double clearancePlane = 0;
};

struct SDrillingWalk : SPushWalk
{
    // A drilling plan under a drilling cycle linking plan, as the cycle
    // events read them.
    CEntityKey DrillingSource(const SDrillingParameters& p)
    {
        // Stands for the drilling cycle plan: the walk reads only these.
        const CEntityKey drilling = CreateStandIn(kTypeBareTestPlan);
        EditPlan(drilling, [&](CPlanBase& plan) {
            plan.DeclareIntegerParameter(7548, p.type, "true", "true", "", 0);
            plan.DeclareRealParameter(7555, p.clearance, "true", "true", "");
            plan.DeclareRealParameter(7557, p.dwell, "true", "true", "");
            plan.DeclareRealParameter(7543, p.peck, "true", "true", "");
            plan.DeclareRealParameter(7559, 1.25, "true", "true", "");
            plan.DeclareRealParameter(7558, 0.3, "true", "true", "");
            plan.DeclareRealParameter(7745, p.diameter, "true", "true", "");
            // The tool's values read before its body.
            plan.DeclareStringParameter(7262, "", "");
            plan.DeclareIntegerParameter(7263, -1, "true", "true", "", 0);
            plan.DeclareStringParameter(7146, "", "");
            for (const std::int32_t id : {7275, 6845, 6995, 7000})
                plan.DeclareRealParameter(id, 0, "true", "true", "");
            plan.DeclareParameter(7206, {0, MACRO_TYPE_REAL}, kUnitPlain, p.toolBody, "true",
                                  "true", "", 0);
        });
        const CEntityKey linking = PlanOver(5223, kMachiningPasses, drilling);
        EditPlan(linking, [&](CPlanBase& plan) {
            plan.FindParameter(6756)->defaultText =
                FormatReal(p.clearancePlane, 4, false, ".", true, false);
        });
        return linking;
    }

    CEntityKey Hole(Cxyz<float> top, float depth = 10)
    {
        return CreateTestFrag(logged.database, Line(top, {top.x, top.y, top.z - depth}),
                              kTypeTessToolpathDrilling);
    }
    // Up, across and down to the next hole: three segments.
    CEntityKey Link(Cxyz<float> from, Cxyz<float> to, std::int32_t type = kTypeTessToolpathMill)
    {
        const STestPass pass{
            {from, {from.x, from.y, 5}, {to.x, to.y, 5}, to}, {0, 1, 2, 3}, {}, {}};
        return CreateTestFrag(logged.database, pass, type);
    }

    CEntityKey Frag(const STestPass& pass, std::int32_t type)
    {
        return CreateTestFrag(logged.database, pass, type);
    }
    // Down the hole and back up to its top, as the drilling toolpath goes.
    CEntityKey HoleAndBack(float x)
    {
        return Frag({{{x, 0, 0}, {x, 0, -10}, {x, 0, 0}}, {0, 1, 2}, {}, {}},
                    kTypeTessToolpathDrilling);
    }

    CEntityKey DrillingToolpath(const std::vector<CEntityKey>& frags,
                                const SDrillingParameters& parameters = {})
    {
        return ToolpathPlan(CreatePassesCollection(logged.database, frags),
                            DrillingSource(parameters));
    }
};

std::string Program(const std::vector<std::string>& cycles, const std::string& extra = "",
                    std::initializer_list<const char*> handlers = {"ppToolpathBegin",
                                                                   "ppToolpathEnd", "ppGoto"})
{
    std::string program = kCycleHelpers + extra;
    for (const std::string& cycle : cycles)
        program += kCycles.at(cycle);
    return RecordingPost(handlers, program);
}

// A post program that records the emulation's moves, helices and arcs.
std::string EmulationProgram(const std::vector<std::string>& cycles = {},
                             const std::string& extra = "")
{
    return Program(cycles, extra,
                   {"ppToolpathBegin", "ppToolpathEnd", "ppGoto", "ppSetFeedrate",
                    "ppGotoHelixBegin", "ppGotoHelixEnd", "ppGotoHArcBegin", "ppGotoHArcEnd"});
}
}  // namespace

TEST(DrillingWalk, OneHoleGetsTheCycleAndTheFinalMove)
{
    SDrillingWalk walk;
    ASSERT_TRUE(walk.Open(Program({"spot"})));
    EXPECT_TRUE(walk.Run({walk.DrillingToolpath({walk.Hole({0, 0, 0})})}));
    EXPECT_EQ(walk.Lines(), (Lines{Info("tp begin 0,0,0"), Info("spot 2 [0,0,0 0,0,-10] [0] 2"),
                                   Info("goto 0,0,-10 5000 0"), Info("tp end 0,0,-10")}));
}

TEST(DrillingWalk, HolesJoinedByLinksOfThreeSegments)
{
    SDrillingWalk walk;
    ASSERT_TRUE(walk.Open(Program({"spot"}, "", {})));
    EXPECT_TRUE(walk.Run({walk.DrillingToolpath(
        {walk.Hole({0, 0, 0}), walk.Link({0, 0, -10}, {10, 0, 0}), walk.Hole({10, 0, 0}),
         walk.Link({10, 0, -10}, {20, 0, 0}), walk.Hole({20, 0, 0})})}));
    EXPECT_EQ(walk.Lines(),
              Lines{Info("spot 12 [0,0,0 0,0,-10 0,0,5 10,0,5 10,0,0 10,0,0 10,0,-10 10,0,5 "
                         "20,0,5 20,0,0 20,0,0 20,0,-10] [3,3,0] 2")});
}

TEST(DrillingWalk, LinkPositionsFollowTheirHole)
{
    SDrillingWalk walk;
    ASSERT_TRUE(walk.Open(Program({"spot"})));
    const std::vector<CEntityKey> frags = {
        // The approach at rapid: up and across, the drop onto the hole the
        // cycle's own.
        walk.Link({-10, 0, 0}, {0, 0, 0}, kTypeTessToolpathRapid),
        walk.Hole({0, 0, 0}),
        walk.Link({0, 0, 0}, {10, 0, 0}),
        walk.Hole({10, 0, 0}),
        // Two link frags between the same holes count as one gap.
        walk.Link({10, 0, 0}, {15, 0, 0}),
        walk.Link({15, 0, 0}, {20, 0, 0}),
        walk.Hole({20, 0, 0}),
    };
    EXPECT_TRUE(walk.Run({walk.DrillingToolpath(frags)}));
    EXPECT_EQ(
        walk.Lines(),
        (Lines{Info("tp begin -10,0,0"), Info("goto -10,0,5 5000 0"), Info("goto 0,0,5 5000 0"),
               Info("spot 15 [0,0,0 0,0,-10 0,0,5 10,0,5 10,0,0 10,0,0 10,0,-10 10,0,5 "
                    "15,0,5 15,0,0 15,0,5 20,0,5 20,0,0 20,0,0 20,0,-10] [3,6,0] 2"),
               Info("goto 20,0,-10 5000 0"), Info("tp end 20,0,-10")}));
}

TEST(DrillingWalk, CycleTypeAndDwellChooseTheHandler)
{
    struct Case
    {
        const char* name;
        SDrillingParameters parameters;
        const char* cycle;
        std::string line;
    };
    const Case cases[] = {
        {"spot", {0, 2, 0}, "spot", "spot 2 [0,0,0 0,0,-10] [0] 2"},
        {"spot with dwell", {0, 2, 0.5}, "dwell", "dwell 2 [0,0,0 0,0,-10] [0] 2 0.5"},
        {"tapping mode 2", {5, 2, 0}, "tapping", "tapping 2 [0,0,0 0,0,-10] [0] 2 1.25 2"},
        {"tapping mode 1", {4, 2, 0}, "tapping", "tapping 2 [0,0,0 0,0,-10] [0] 2 1.25 1"},
        {"bore milling handler",
         {8, 2, 0},
         "bore milling",
         "bore milling 2 [0,0,0 0,0,-10] [0] 2 4 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDrillingWalk walk;
        ASSERT_TRUE(walk.Open(Program({c.cycle}, "", {})));
        EXPECT_TRUE(walk.Run({walk.DrillingToolpath({walk.Hole({0, 0, 0})}, c.parameters)}));
        EXPECT_EQ(walk.Lines(), Lines{Info(c.line)});
    }
}

TEST(DrillingWalk, HolesNeverVanishWithoutAWord)
{
    struct Case
    {
        const char* name;
        SDrillingParameters parameters;
        std::vector<std::string> cycles;
        Lines lines;
        bool holes = true;  // the toolpath holds one hole, else none
    };
    const Case cases[] = {
        {"unknown cycle type", {9}, {"spot"}, {Info("tp begin 0,0,0")}},
        {"no hole at all",
         {0},
         {"spot"},
         {"error: A drilling toolpath holds no holes: its drilling plan left every hole out, as "
          "its warnings say. Change what they name, or leave the toolpath out of the post."},
         false},
        {"cycle answers false", {0}, {"false"}, {Info("tp begin 0,0,0")}},
        {"program without the cycle",
         {1},
         {"spot"},
         {Info("tp begin 0,0,0"),
          "error: Failed to load system function prototype. (ppCycleDeepDrilling)",
          "error: The post program has no \"ppCycleDeepDrilling\", which writes the cycles of "
          "DrillingCycleType 1: no NC program was written. Define it in the post program, or "
          "give the drilling cycle a DrillingCycleType that the post program writes."}},
        {"tool as wide as the hole",
         {8, 2, 0, 4, 10},
         {},
         {Info("tp begin 0,0,0"), "error: Bore milling cannot be emulated: the tool is not "
                                  "narrower than the hole (hole 10, tool 10)."}},
        {"tool without a body",
         {8, 2, 0, 4, 20, "[r: ]"},
         {},
         {Info("tp begin 0,0,0"),
          "error: Bore milling cannot be emulated: the drilling tool has no body definition."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDrillingWalk walk;
        ASSERT_TRUE(walk.Open(Program(c.cycles, "", {"ppToolpathBegin", "ppTapefileEnd"})));
        std::vector<CEntityKey> frags;
        if (c.holes)
            frags.push_back(walk.Hole({0, 0, 0}));
        EXPECT_FALSE(walk.Run({walk.DrillingToolpath(frags, c.parameters)}));
        EXPECT_EQ(walk.Lines(), c.lines);
    }
}

TEST(DrillingWalk, ToolpathHandlerTakesTheDrillingToolpathWhole)
{
    SDrillingWalk walk;
    ASSERT_TRUE(walk.Open(Program({"spot"}, "", {"ppToolpath", "ppToolpathBegin"})));
    EXPECT_TRUE(walk.Run({walk.DrillingToolpath({walk.Hole({0, 0, 0})})}));
    EXPECT_EQ(walk.Lines(), Lines{Info("toolpath")});
}

namespace {
// The lines of the emulation, helix and arc chords left out.
Lines EmulatedMoves(SDrillingWalk& walk)
{
    Lines moves;
    bool inArc = false;
    for (const std::string& line : walk.Lines()) {
        if (line.find(" begin ") != std::string::npos && line.find("tp begin") == std::string::npos)
            inArc = true;
        if (!inArc)
            moves.push_back(line.substr(13));
        else if (line.find(" begin ") != std::string::npos)
            moves.push_back(line.substr(13, line.find(" ", 13 + 7) - 13));
        if (line.find(" end") != std::string::npos && line.find("tp end") == std::string::npos)
            inArc = false;
    }
    return moves;
}
}  // namespace

TEST(DrillingWalk, BoreMillingIsEmulatedInHelicalTurns)
{
    struct Case
    {
        const char* name;
        SDrillingParameters parameters;
        std::string extra;
        std::vector<std::string> cycles;
        Lines approach;
        std::vector<double> turnHeights;  // where each quarter of the descent starts
    };
    const std::vector<double> pecks = {0, -1, -2, -3, -4, -5, -6, -7, -8, -8.5, -9, -9.5};
    // The hole's top, where the drilling toolpath starts it, already stands
    // the set-up clearance up: the tool rapids there and turns down from it,
    // whatever the clearance. It rapided to the clearance above that and
    // fed down through it first. The move out to the first turn's start is
    // fed: it puts the tool's side on the hole's wall.
    const Lines approach = {"feed 0", "goto 0,0,0 1 0", "feed 2", "goto 5,0,0 1 0"};
    const Case cases[] = {
        {"no bore-milling handler", {8, 2, 0, 4, 20}, "", {}, approach, pecks},
        {"emulation chosen",
         {8, 2, 0, 4, 20},
         "bool bEmulateBoreMilling = true;\n",
         {"bore milling"},
         approach,
         pecks},
        {"no clearance", {8, 0, 0, 4, 20}, "", {}, approach, pecks},
        {"no peck depth: one turn", {8, 2, 0, 0, 20}, "", {}, approach, {0, -2.5, -5, -7.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDrillingWalk walk;
        ASSERT_TRUE(walk.Open(EmulationProgram(c.cycles, c.extra)));
        EXPECT_TRUE(walk.Run({walk.DrillingToolpath({walk.Hole({0, 0, 0})}, c.parameters)}));
        Lines expected = {"tp begin 0,0,0"};
        expected.insert(expected.end(), c.approach.begin(), c.approach.end());
        expected.insert(expected.end(), c.turnHeights.size(), "helix begin");
        for (int q = 0; q < 4; ++q)
            expected.push_back("harc begin");
        expected.insert(expected.end(),
                        {"feed 2", "goto 0,0,-10 1 0", "goto 0,0,-10 5000 0", "tp end 0,0,-10"});
        EXPECT_EQ(EmulatedMoves(walk), expected);
        // The quarters descend evenly within each turn.
        std::vector<std::string> starts;
        for (const std::string& line : walk.Lines())
            if (line.rfind(Info("helix begin "), 0) == 0)
                starts.push_back(line.substr(Info("helix begin ").size()));
        ASSERT_EQ(starts.size(), c.turnHeights.size());
        const char* corners[] = {"5,0,", "0,5,", "-5,0,", "0,-5,"};
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const std::string z = FormatReal(c.turnHeights[i], 4, false, ".", true, false);
            EXPECT_EQ(starts[i].substr(0, starts[i].find(' ')), corners[i % 4] + z) << i;
        }
    }
}

// Onto the first hole along the approach, out of each hole as its frag
// leaves it and along the link between them, the emulation goes at rapid
// only where the toolpath's frags are rapids: the link feeds the last of
// each drop, and the first of each rise, where a rapid would not stand
// clear. It went at rapid along all of them, and from the bottom of each
namespace {
// The straight moves of the toolpath's bore-milling emulation, each after
// the feed it is set, and the walk's final move.
Lines BoreMillingMoves(SDrillingWalk& walk, const std::vector<CEntityKey>& frags)
{
    EXPECT_TRUE(walk.Run({walk.DrillingToolpath(frags, {8, 0, 0, 0, 20})}));
    Lines moves;
    for (const std::string& line : EmulatedMoves(walk))
        if (line.rfind("feed ", 0) == 0 || line.rfind("goto ", 0) == 0)
            moves.push_back(line);
    return moves;
}
}  // namespace

// hole straight up the link.
TEST(DrillingWalk, BoreMillingGoesAtRapidOnlyAlongRapidFrags)
{
    SDrillingWalk walk;
    ASSERT_TRUE(walk.Open(EmulationProgram()));
    const std::vector<CEntityKey> frags = {
        walk.Frag(Line({0, 0, 20}, {0, 0, 5}), kTypeTessToolpathRapid),
        walk.Frag(Line({0, 0, 5}, {0, 0, 0}), kTypeTessToolpathRampDown),
        walk.HoleAndBack(0),
        walk.Frag(Line({0, 0, 0}, {0, 0, 2}), kTypeTessToolpathRampUp),
        walk.Frag({{{0, 0, 2}, {0, 0, 5}, {30, 0, 5}, {30, 0, 2}}, {0, 1, 2, 3}, {}, {}},
                  kTypeTessToolpathRapid),
        walk.Frag(Line({30, 0, 2}, {30, 0, 0}), kTypeTessToolpathRampDown),
        walk.HoleAndBack(30),
    };
    const Lines moves = BoreMillingMoves(walk, frags);
    const Lines expected = {
        // The approach.
        "feed 0", "goto 0,0,5 1 0", "feed 2", "goto 0,0,0 1 0",
        // The first hole: out to the turns, in to the axis at the bottom
        // and up to its top.
        "feed 2", "goto 5,0,0 1 0", "feed 2", "goto 0,0,-10 1 0", "feed 2", "goto 0,0,0 1 0",
        // The link.
        "feed 2", "goto 0,0,2 1 0", "feed 0", "goto 0,0,5 1 0", "feed 0", "goto 30,0,5 1 0",
        "feed 0", "goto 30,0,2 1 0", "feed 2", "goto 30,0,0 1 0",
        // The second hole, and the walk's move to where the toolpath ends.
        "feed 2", "goto 35,0,0 1 0", "feed 2", "goto 30,0,-10 1 0", "feed 2", "goto 30,0,0 1 0",
        "goto 30,0,0 5000 0"};
    EXPECT_EQ(moves, expected);
}

// Onto the first hole the tool goes as the engine's frags go: at rapid only
// along rapid frags, through every point of each, and fed onto the top where
// no approach reaches it, the drop onto the top left to the cycle from where
// its rapid stops. The walk went to the second and third points of each frag
// at rapid, whatever the frag, and rapided onto a top that no approach
// reached; it left a drop whose last the engine feeds to the cycle from its
// top, and the cycle's R, from the points after the first hole alone, stood
// on the hole's top.
TEST(DrillingWalk, TheApproachGoesAsItsFragsGo)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<STestPass, std::int32_t>> approach;
        double clearancePlane;
        Lines moves;  // between the toolpath's begin and the cycle
    };
    const Case cases[] = {
        {"a fed approach over the part",
         {{Line({-20, 0, 20}, {-20, 0, 10}), kTypeTessToolpathRapid},
          {{{{-20, 0, 10}, {-10, 0, 10}, {-10, 0, 5}, {0, 0, 5}}, {0, 1, 2, 3}, {}, {}},
           kTypeTessToolpathMill},
          {Line({0, 0, 5}, {0, 0, 0}), kTypeTessToolpathRampDown}},
         0,
         {"goto -20,0,10 5000 0", "feed 2", "goto -10,0,10 1 0", "feed 2", "goto -10,0,5 1 0",
          "feed 2", "goto 0,0,5 1 0", "feed 0"}},
        {"a rapid over the part, the drop's last fed",
         {{{{{-20, 0, 20}, {-20, 0, 10}, {-10, 0, 10}, {0, 0, 10}, {0, 0, 5}},
            {0, 1, 2, 3, 4},
            {},
            {}},
           kTypeTessToolpathRapid},
          {Line({0, 0, 5}, {0, 0, 0}), kTypeTessToolpathRampDown}},
         0,
         {"goto -20,0,10 5000 0", "goto -10,0,10 5000 0", "goto 0,0,10 5000 0",
          "goto 0,0,5 5000 0"}},
        {"no approach, the top below the clearance plane",
         {},
         20,
         {"feed 2", "goto 0,0,0 1 0", "feed 0"}},
        {"no approach, the top on the clearance plane", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDrillingWalk walk;
        ASSERT_TRUE(
            walk.Open(Program({"spot"}, "", {"ppToolpathBegin", "ppGoto", "ppSetFeedrate"})));
        std::vector<CEntityKey> frags;
        for (const auto& [pass, type] : c.approach)
            frags.push_back(walk.Frag(pass, type));
        frags.push_back(walk.Hole({0, 0, 0}));
        SDrillingParameters parameters;
        parameters.clearancePlane = c.clearancePlane;
        EXPECT_TRUE(walk.Run({walk.DrillingToolpath(frags, parameters)}));
        // Between the toolpath's begin and the walk's final move.
        const Lines lines = walk.Lines();
        ASSERT_GE(lines.size(), 2u);
        const Lines moves(lines.begin() + 1, lines.end() - 1);
        Lines expected;
        for (const std::string& move : c.moves)
            expected.push_back(Info(move));
        expected.push_back(Info("spot 2 [0,0,0 0,0,-10] [0] 2"));
        EXPECT_EQ(moves, expected);
    }
}

// A toolpath the drilling cycles cannot write fails its post saying why:
// cuts of another strategy linked as drilling cycles, and moves the engine
// feeds for a post program that cannot be told to feed. The walk wrote the
// first as rapids through a few of their points, the second at rapid.
TEST(DrillingWalk, WhatTheCyclesCannotWriteFailsThePost)
{
    struct Case
    {
        const char* name;
        std::int32_t approach;  // the toolpath kind of the frag before the hole
        bool hole;
        std::string error;
    };
    const Case cases[] = {
        {"cuts of another strategy", kTypeTessToolpathMill, false,
         "error: A drilling cycle linking plan's toolpath holds no drilling cycle: it links passes "
         "of another strategy, whose cuts the drilling cycles cannot write. No NC program was "
         "written. Give the linking a drilling cycle plan's passes, or link these with their own "
         "strategy's linking."},
        {"a fed approach, no ppSetFeedrate", kTypeTessToolpathMill, true,
         "error: The post program has no \"ppSetFeedrate\", by which a drilling toolpath feeds "
         "the moves onto its first hole that the engine feeds, or that it has no approach for: no "
         "NC program was written. Define it in the post program."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDrillingWalk walk;
        ASSERT_TRUE(walk.Open(Program({"spot"}, "", {"ppGoto"})));
        std::vector<CEntityKey> frags = {walk.Link({-10, 0, 0}, {0, 0, 0}, c.approach)};
        if (c.hole)
            frags.push_back(walk.Hole({0, 0, 0}));
        EXPECT_FALSE(walk.Run({walk.DrillingToolpath(frags)}));
        const Lines lines = walk.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.error);
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("goto"), std::string::npos) << line;
    }
}

// The linker that breaks a toolpath retracts over one hole and starts the
// next approach over the next, its first frag starting away from where the
// retract ends: the emulation goes there first, as the frag's own start
// is, and only then down. It went from the retract's end straight down to
// the next frag's end, on a slant, through whatever stands between the
// holes.
TEST(DrillingWalk, BoreMillingCrossesABreakAsTheEngineDoes)
{
    SDrillingWalk walk;
    ASSERT_TRUE(walk.Open(EmulationProgram()));
    const std::vector<CEntityKey> frags = {
        walk.Frag(Line({0, 0, 20}, {0, 0, 0}), kTypeTessToolpathRapid),
        walk.HoleAndBack(0),
        walk.Frag(Line({0, 0, 0}, {0, 0, 2}), kTypeTessToolpathRampUp),
        walk.Frag(Line({0, 0, 2}, {0, 0, 20}), kTypeTessToolpathRapidBreak),
        walk.Frag(Line({30, 0, 20}, {30, 0, 2}), kTypeTessToolpathRapid),
        walk.Frag(Line({30, 0, 2}, {30, 0, 0}), kTypeTessToolpathRampDown),
        walk.HoleAndBack(30),
    };
    // The moves from the first hole's top, which the tool leaves its bottom
    // for, to the second's.
    const Lines moves = BoreMillingMoves(walk, frags);
    const auto bottom = std::find(moves.begin(), moves.end(), "goto 0,0,-10 1 0");
    ASSERT_GE(moves.end() - bottom, 3);
    const auto next = std::find(bottom, moves.end(), "goto 30,0,0 1 0");
    ASSERT_NE(next, moves.end());
    const Lines link(bottom + 3, next + 1);
    // Up at feed, the break's retract fed as well, across at rapid to over
    // the next hole, and down.
    const Lines expected = {"feed 2", "goto 0,0,2 1 0",   "feed 2", "goto 0,0,20 1 0",
                            "feed 0", "goto 30,0,20 1 0", "feed 0", "goto 30,0,2 1 0",
                            "feed 2", "goto 30,0,0 1 0"};
    EXPECT_EQ(link, expected);
}
