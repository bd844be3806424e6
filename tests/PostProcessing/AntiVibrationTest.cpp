/*
 * Runs the post over small passes and checks which moves come out higher because the machining
 * plan asks for anti-vibration. A test builds a chain from the machining plan through a linking
 * plan, with wrapper plans where wanted, to the toolpath plan that is posted; Moves then runs the
 * walk and picks the recorded moves out of the log. The raise depends on the pass kind, the
 * machining plan's parameters and the kinds of plan in between.
 */
#include "PostProcessing/AntiVibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PushWalkFixture.h"
#include "Support/FailureText.h"
#include "Macro/MacroType.h"
#include "Tessellation/TessLinear.h"
#include "plans/Framework/PlanParameterDefinition.h"

namespace {
using Lines = std::vector<std::string>;

struct SAntiVibration : SPushWalk
{
    // A machining plan asking for anti-vibration, or not.
    CEntityKey Machining(const char* antiVibration, double stepup = 0.5)
    {
        // A null text leaves both the switch and the stepup undeclared, which is a different case
        // from a switch declared as false.
        const CEntityKey plan = Create(kTypeBareTestPlan);
        if (antiVibration)
            EditPlan(plan, [&](CPlanBase& p) {
                p.DeclareParameter(7774, {MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL}, kUnitPlain,
                                   antiVibration, "true", "true", "", 0);
                p.DeclareRealParameter(7776, stepup, "true", "true", "");
            });
        return plan;
    }

    // A frag over a pass of the kind.
    CEntityKey Frag(const STestPass& pass, std::int32_t passKind)
    {
        const CEntityKey toolpath = CreateTestToolpath(logged.database, pass);
        {
            CEntityHolderW<CTestToolpath> holder;
            holder.Attach(&logged.database, toolpath);
            holder->passes.front().passKind = passKind;
        }
        return CreateWholePassFrag(logged.database, toolpath, kTypeTessToolpathMill);
    }

    // A call runs the walk again while the log keeps its earlier lines, so a second call returns
    // the moves of both runs. The plan in posted must be set first. The return type is spelled out
    // because inside this struct Lines names the inherited function, not the alias.
    std::vector<std::string> Moves()
    {
        ResolveAndRun();
        std::vector<std::string> moves;
        for (const std::string& line : Lines())
            if (line.rfind("information: ", 0) == 0)
                moves.push_back(line.substr(13));
        return moves;
    }
    void ResolveAndRun() { EXPECT_TRUE(Run({posted})); }

    CEntityKey posted = kNoEntity;
};

const STestPass kLineAt10 = Line({0, 0, 10}, {5, 0, 10});
// The points are the start, centre and end of a quarter circle, which the expected moves show as
// radius 10 and sweep 90.
const STestPass kArcAt10{
    {{10, 0, 10}, {0, 0, 10}, {0, 10, 10}}, {0, kAnticlockwiseArc | 1, 2}, {}, {}};
}  // namespace

TEST(AntiVibration, OuterPassesAreRaisedByTheStepup)
{
    struct Case
    {
        const char* name;
        const char* antiVibration;
        std::int32_t passKind;
        Lines moves;
    };
    // With the stepup of 0.5 a raised height of 10 becomes 10.5. In the first case only the line
    // is raised, as the arc lies on kind 0. In the second the arc's start, centre and end rise
    // together, so its radius and sweep stay the same.
    const Case cases[] = {
        {"outer pass",
         "true",
         30,
         {"goto 5,0,10.5 1 0", "harc 10,0,10 0,0,10 0,10,10 10 90 false 1"}},
        {"outer arc pass",
         "true",
         31,
         {"goto 5,0,10.5 1 0", "harc 10,0,10.5 0,0,10.5 0,10,10.5 10 90 false 1"}},
        {"other pass", "true", 0, {"goto 5,0,10 1 0", "harc 10,0,10 0,0,10 0,10,10 10 90 false 1"}},
        {"not asked for",
         "false",
         30,
         {"goto 5,0,10 1 0", "harc 10,0,10 0,0,10 0,10,10 10 90 false 1"}},
        {"not declared",
         nullptr,
         30,
         {"goto 5,0,10 1 0", "harc 10,0,10 0,0,10 0,10,10 10 90 false 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SAntiVibration walk;
        ASSERT_TRUE(walk.Open(RecordingPost({"ppGoto", "ppGotoHArc"})));
        // The arc's frag lies on a pass of the case's kind only when the
        // case asks for 31; the line's on 30 in every raised case.
        const std::int32_t lineKind = c.passKind == 31 ? 30 : c.passKind;
        const CEntityKey line = walk.Frag(kLineAt10, lineKind);
        const CEntityKey arc = walk.Frag(kArcAt10, c.passKind == 31 ? 31 : 0);
        walk.posted = walk.ToolpathPlan(CreatePassesCollection(walk.logged.database, {line, arc}),
                                        walk.LinkingPlan(walk.Machining(c.antiVibration)));
        Lines moves = walk.Moves();
        // The joining move to the arc's start is not what is looked at here.
        moves.erase(
            std::remove_if(moves.begin(), moves.end(),
                           [](const std::string& m) { return m.rfind("goto 10,", 0) == 0; }),
            moves.end());
        EXPECT_EQ(moves, c.moves);
    }
}

TEST(AntiVibration, WrapperPlansAreLookedThroughAndSomeKindsNeverRaised)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::int32_t, std::int32_t>> wrappers;  // outermost last
        const char* move;
    };
    const Case cases[] = {
        {"sister tooling over a transform", {{5198, 6806}, {5207, 6966}}, "goto 5,0,10.5 1 0"},
        {"loaded toolpaths", {{5214, 6832}}, "goto 5,0,10 1 0"},
        {"checked toolpath", {{5247, 6966}}, "goto 5,0,10 1 0"},
        {"five-axis plan", {{5233, 6832}}, "goto 5,0,10 1 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SAntiVibration walk;
        ASSERT_TRUE(walk.Open(RecordingPost({"ppGoto"})));
        CEntityKey source = walk.LinkingPlan(walk.Machining("true"));
        // A pair holds a plan type and the parameter through which that plan names its source. The
        // plan just made becomes the source of the next, so the first pair lies directly on the
        // linking plan.
        for (const auto& [type, input] : c.wrappers)
            source = walk.PlanOver(type, input, source);
        walk.posted = walk.ToolpathPlan(
            CreatePassesCollection(walk.logged.database, {walk.Frag(kLineAt10, 30)}), source);
        EXPECT_EQ(walk.Moves(), Lines{c.move});
    }
}

TEST(AntiVibration, StoredToolpathKeepsItsHeights)
{
    SAntiVibration walk;
    ASSERT_TRUE(walk.Open(RecordingPost({"ppGoto"})));
    const CEntityKey frag = walk.Frag(kLineAt10, 30);
    walk.posted = walk.ToolpathPlan(CreatePassesCollection(walk.logged.database, {frag}),
                                    walk.LinkingPlan(walk.Machining("true")));
    EXPECT_EQ(walk.Moves(), Lines{"goto 5,0,10.5 1 0"});
    // The list holds both runs. The second gives 10.5 again and not 11, so the raise does not
    // build up from run to run.
    EXPECT_EQ(walk.Moves(), (Lines{"goto 5,0,10.5 1 0", "goto 5,0,10.5 1 0"}));
    CToolpathBuffer buffer(&walk.logged.database,
                           CreatePassesCollection(walk.logged.database, {frag}));
    // A buffer loaded from the same frag after both runs still has the height 10.
    EXPECT_EQ(buffer.frags.front().segments.front().end.z, 10);
}

TEST(AntiVibration, WrapperChainThatLoopsFailsTheWalkInsteadOfHanging)
{
    SAntiVibration walk;
    ASSERT_TRUE(walk.Open(RecordingPost({"ppGoto"})));
    const CEntityKey meta = walk.CreateStandIn(5158);
    // The plan names itself as its source, so following the chain would have no natural end.
    walk.DeclareKey(meta, 6841, meta);
    walk.posted = walk.ToolpathPlan(
        CreatePassesCollection(walk.logged.database, {walk.Frag(kLineAt10, 30)}), meta);
    // Searching from position 0, rfind can match only at the start, so the failure text has to
    // begin with this sentence.
    EXPECT_EQ(
        FailureText([&] { walk.Run({walk.posted}); }).rfind("Record is not of expected type.", 0),
        0u);
}
