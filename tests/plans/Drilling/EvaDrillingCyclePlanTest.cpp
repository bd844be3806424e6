/*
 * Runs the drilling cycle evaluator on small made-up scenes and checks the plunges, the holes left
 * out, the questions asked about gouges and the logged texts. Each scene is one or two level
 * squares, given as x range, y range and height, with hole tops placed in relation to them. The
 * fixture turns the tops into data plans, gathers those in a cycle plan and runs it; the tests
 * then read the result back from the same database. The cases of a table get a new database each,
 * so neither log lines nor entity keys carry over from one to the next.
 */
#include "plans/Drilling/EvaDrillingCyclePlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrillingCycleFixture.h"
#include "DrillingPlunges.h"
#include "Support/FailureText.h"
#include "plans/MachiningParameters/GroupPlanFixture.h"

namespace {
using Points = PlungePoints;

std::vector<Points> Plunges(SDrillingCycleDatabase& f, CEntityKey plan)
{
    return ReadPlunges(f.database, plan);
}

bool LoggedText(SDrillingCycleDatabase& f, const std::string& part)
{
    return Logged(f, part);
}

const Points kFourHoles = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
}  // namespace

TEST(EvaDrillingCyclePlan, EveryHoleIsOnePlungeFromTheClearanceToTheDepth)
{
    struct SCase
    {
        const char* name;
        std::vector<std::pair<std::int32_t, CString>> texts;
        double end;
    };
    // Without any texts the fixture's plans come to a depth of 20; the overshoot goes on top, 20 +
    // 0.5 = 20.5.
    const SCase cases[] = {
        {"depth 20", {}, -20},
        {"overshoot 0.5",
         {{MachParam::DrillingDepthOvershoot, "true"},
          {MachParam::DrillingDepthOvershootDistance, "0.5"}},
         -20.5},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SDrillingCycleDatabase f;
        const CEntityKey surfaces = f.Squares({{-25, 25, -25, 25, 0}});
        const CEntityKey plan = f.CyclePlan({f.DataPlan(kFourHoles)}, surfaces, c.texts);
        ASSERT_TRUE(f.Run(plan));
        const std::vector<Points> plunges = Plunges(f, plan);
        ASSERT_EQ(plunges.size(), 4u);
        // Each plunge starts 1 above the hole's top, the clearance. The drill passes through the
        // square at 0 without a gouge, because by default only the holder is checked.
        for (std::size_t i = 0; i < 4; ++i)
            ExpectPlunge(plunges[i], kFourHoles[i].x, kFourHoles[i].y, 1, c.end);
        EXPECT_TRUE(f.Removed(plan).empty());
    }
}

TEST(EvaDrillingCyclePlan, PartsOfTheCompositeHoleChooseTheDrilledSection)
{
    SDrillingCycleDatabase f;
    const CEntityKey surfaces = f.Squares({{-25, 25, -25, 25, 0}});
    // A counterbore: Ø10 for 1, then Ø6 for 19.
    const CEntityKey holes = f.HolesPlan({1, 19}, {10, 6}, {10, 6});
    const CEntityKey plan = f.CyclePlan({f.DataPlan({{5, 5, 0}}, holes)}, surfaces,
                                        {{kParamDrillingNumberParts, "2"},
                                         {kParamDrillingCycleStart, "1"},
                                         {kParamDrillingCycleEnd, "2"}});
    ASSERT_TRUE(f.Run(plan));
    const std::vector<Points> plunges = Plunges(f, plan);
    ASSERT_EQ(plunges.size(), 1u);
    // The section starts at -1, so the clearance of 1 puts the start at 0. No depth was given, and
    // the 19 of the second part ends the plunge at -20; a depth of 20 from -1 would have ended at
    // -21.
    ExpectPlunge(plunges[0], 5, 5, 0, -20);
}

TEST(EvaDrillingCyclePlan, HolderGougeChoices)
{
    struct SCase
    {
        const char* name;
        bool installed;
        EDrillingGougeAnswer answer;
        bool result;
        std::size_t plunges;
        bool removed;
    };
    // With no chooser installed the answer column is not used and the hole is left out. Omitting
    // or keeping still completes the cycle; cancelling fails it and leaves no passes, not even for
    // the hole that was clear.
    const SCase cases[] = {
        {"the library omits", false, EDrillingGougeAnswer::kOmitHole, true, 1, true},
        {"keep", true, EDrillingGougeAnswer::kKeepHole, true, 2, false},
        {"cancel", true, EDrillingGougeAnswer::kCancel, false, 0, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SDrillingCycleDatabase f;
        // A wall 25 high beside the first hole: the holder, 40 above the
        // tip, comes down onto it before the drill reaches 20 deep.
        const CEntityKey surfaces = f.Squares({{-25, 25, -25, 25, 0}, {12, 20, -4, 4, 25}});
        // At a depth of 20 the tip is at -20 and the holder at 20, which is below the wall's 25;
        // it meets the wall once the tip is at -15. The wall starts 7 from the first hole's axis,
        // beyond the drill's reach but not the holder's. The second hole is far from it and stays
        // clear.
        const CEntityKey plan = f.CyclePlan({f.DataPlan({{5, 0, 0}, {-20, -20, 0}})}, surfaces);
        // The choice is in force from its construction, so it is built only for the cases that
        // install one, and it lives until the end of the case, past the run.
        std::optional<CScriptedGougeChoice> choice;
        if (c.installed)
            choice.emplace(c.answer);
        EXPECT_EQ(f.Run(plan), c.result);
        EXPECT_EQ(f.Read(plan).passes.size(), c.plunges);
        const std::vector<CEntityKey> removed = f.Removed(plan);
        if (c.removed) {
            ASSERT_EQ(removed.size(), 1u);
            EXPECT_EQ(removed[0], f.holes[0]);
            EXPECT_TRUE(LoggedText(f, "A gouge by the HOLDER has been detected:"));
            // The hole's label reads as a position, one blank after each comma.
            EXPECT_TRUE(LoggedText(f, "\n\nHole: (5, 0, 0)"));
            // The gouge names a place; the line after it, what to change.
            EXPECT_TRUE(LoggedText(f, "The hole at (5, 0, 0) is left out of the cycle: the "
                                      "holder, 40 above the drill's tip, meets the part at ("));
            EXPECT_TRUE(LoggedText(f, "Give a drill of a longer body (ToolBodyLength) or a "
                                      "holder that clears the part"));
        } else {
            EXPECT_TRUE(removed.empty());
        }
        if (choice) {
            // One question for the one gouging hole; the clear hole raises none. rfind with
            // position 0 can match only at the beginning, so it tests what the text starts with.
            ASSERT_EQ(choice->texts.size(), 1u);
            EXPECT_EQ(choice->captions[0], "Detected Gouges");
            EXPECT_EQ(choice->texts[0].rfind(
                          "A gouge by the HOLDER has been detected:\n\nPosition: (", 0),
                      0u);
        }
    }
}

TEST(EvaDrillingCyclePlan, ToolContactWithinTheAllowanceIsNoCollision)
{
    struct SCase
    {
        const char* depth;
        bool collision;
    };
    // The floor is at -10, so 10.001 goes 0.001 into it and still counts as contact, while 10.0011
    // is a collision.
    for (const SCase& c : {SCase{"10.001", false}, SCase{"10.0011", true}}) {
        SCOPED_TRACE(c.depth);
        SDrillingCycleDatabase f;
        // Only the floor 10 below the hole's top: the tool rests on it.
        const CEntityKey surfaces = f.Squares({{-25, 25, -25, 25, -10}});
        // Protection 2 brings the tool itself into the check; the default looks at the holder
        // only.
        const CEntityKey plan = f.CyclePlan(
            {f.DataPlan({{0, 0, 0}})}, surfaces,
            {{kParamDrillingGougeProtection, "2"}, {kParamCycleDrillingDepth, c.depth}});
        CScriptedGougeChoice choice(EDrillingGougeAnswer::kOmitHole);
        EXPECT_TRUE(f.Run(plan));
        EXPECT_EQ(choice.texts.size(), c.collision ? 1u : 0u);
        if (c.collision) {
            EXPECT_EQ(choice.texts[0].rfind("A gouge by the TOOL has been detected:", 0), 0u);
        }
        EXPECT_EQ(f.Removed(plan).size(), c.collision ? 1u : 0u);
    }
}

TEST(EvaDrillingCyclePlan, DrillingToDepthStopsWhereTheToolTouches)
{
    struct SCase
    {
        const char* name;
        const char* peck;
        bool kept;
        const char* logged;
    };
    // The floor lets the drill go 10 deep. A peck of exactly 10 still fits, while 10.5 is more
    // than can be reached and costs the hole. The logged column is read only for the case that is
    // not kept.
    const SCase cases[] = {
        {"reachable equal to the peck", "10", true, nullptr},
        {"reachable below the peck", "10.5", false,
         "Depth is smaller than the specified peck depth."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SDrillingCycleDatabase f;
        const CEntityKey surfaces = f.Squares({{-25, 25, -25, 25, -10}});
        // The second hole lies over nothing: with no depth given it has no
        // bottom.
        const CEntityKey plan = f.CyclePlan({f.DataPlan({{0, 0, 0}, {40, 40, 0}})}, surfaces,
                                            {{kParamDrillingGougeProtection, "2"},
                                             {kParamDrillingToDepth, "true"},
                                             {kParamDrillingCycleType, "1"},
                                             {kParamDrillingPeckDepth, c.peck}});
        // Holes left out do not fail the cycle, not even when none remain, as in the second case.
        EXPECT_TRUE(f.Run(plan));
        const std::vector<Points> plunges = Plunges(f, plan);
        std::vector<CEntityKey> expectedRemoved;
        if (c.kept) {
            ASSERT_EQ(plunges.size(), 1u);
            ExpectPlunge(plunges[0], 0, 0, 1, -10);
        } else {
            EXPECT_TRUE(plunges.empty());
            EXPECT_TRUE(LoggedText(f, c.logged));
            expectedRemoved.push_back(f.holes[0]);
        }
        expectedRemoved.push_back(f.holes[1]);
        EXPECT_TRUE(LoggedText(f, "nothing is touched below the hole at (40, 40, 0)"));
        EXPECT_EQ(f.Removed(plan), expectedRemoved);
    }
}

TEST(EvaDrillingCyclePlan, ADrillWithoutHolderStopsWhereItsRimMeetsAStep)
{
    SDrillingCycleDatabase f;
    // The floor 10 down and a step 4 down whose edge runs along x = 2: the
    // drill, reduced to a radius just below 3, reaches over the edge from
    // an axis less than that away and stops on the step.
    const CEntityKey surfaces = f.Squares({{-25, 25, -25, 25, -10}, {2, 20, -10, 10, -4}});
    // The edge is at x = 2. From -0.9 it is 2.9 away, within the radius of nearly 3, so the drill
    // stops at -4; from -1.1 it is 3.1 away and the drill goes on to -10. The other two stand
    // wholly over the step and wholly over the floor.
    const Points tops = {{-0.9, 0, 0}, {-1.1, 0, 0}, {10, 0, 0}, {-15, 5, 0}};
    // An empty holder is accepted when drilling to depth here, because protection 2 leaves the
    // tool to be checked. With the default protection the same choice is refused.
    const CEntityKey plan = f.CyclePlan({f.DataPlan(tops)}, surfaces,
                                        {{kParamDrillingGougeProtection, "2"},
                                         {kParamDrillingToDepth, "true"},
                                         {ToolParam::ToolHolderDefinition, "[r: ]"},
                                         {ToolParam::ToolShankDiameter, "6"}});
    ASSERT_TRUE(f.Run(plan));
    const std::vector<Points> plunges = Plunges(f, plan);
    ASSERT_EQ(plunges.size(), 4u);
    const double ends[] = {-4, -10, -4, -10};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectPlunge(plunges[i], tops[i].x, tops[i].y, 1, ends[i]);
    }
    EXPECT_TRUE(f.Removed(plan).empty());
}

TEST(EvaDrillingCyclePlan, ANegativeDepthLeavesOutThatHoleOnly)
{
    SDrillingCycleDatabase f;
    const CEntityKey surfaces = f.Squares({{-25, 25, -25, 25, 0}});
    // Drilled from the plane at 10 to 5 below it: the hole standing at 30
    // would end above its start.
    const CEntityKey plan =
        f.CyclePlan({f.DataPlan({{0, 0, 0}, {5, 5, 30}, {-5, -5, 0}})}, surfaces,
                    {{kParamDrillingFromPlane, "true"},
                     {kParamDrillingPlaneDistance, "10"},
                     {kParamCycleDrillingDepth, "5"},
                     {kParamDrillingGougeProtection, "0"}});
    EXPECT_TRUE(f.Run(plan));
    const std::vector<Points> plunges = Plunges(f, plan);
    ASSERT_EQ(plunges.size(), 2u);
    // The plunge starts at the plane plus the clearance, 10 + 1 = 11, but the depth of 5 counts
    // from the hole's own top and ends at -5. For the hole at 30 that end is 25, above the plane,
    // so it is left out and the others go on.
    ExpectPlunge(plunges[0], 0, 0, 11, -5);
    ExpectPlunge(plunges[1], -5, -5, 11, -5);
    EXPECT_EQ(f.Removed(plan), (std::vector<CEntityKey>{f.holes[1]}));
    EXPECT_TRUE(LoggedText(f, "ends above its start"));
}

// A hole left out for ending above its start says what its depth came to
// and what to change, where it once said only that it was left out: a
// depth given below 0, or a plane below the hole's top.
TEST(EvaDrillingCyclePlan, AHoleEndingAboveItsStartSaysItsDepthAndWhatToChange)
{
    struct SCase
    {
        const char* what;
        std::vector<std::pair<std::int32_t, std::string>> parameters;
        const char* at;  // where the hole starts
        const char* depth;
    };
    // The reported depth is the start minus the end, without the clearance. In the first case the
    // end is 5 above the top of 30, so 30 - 35 = -5. In the second the start is the plane at 10
    // and the end 30 - 5 = 25, so 10 - 25 = -15.
    const SCase cases[] = {
        {"a depth below 0", {{kParamCycleDrillingDepth, "-5"}}, "(5, 5, 30)", "-5"},
        {"a plane below the hole",
         {{kParamDrillingFromPlane, "true"},
          {kParamDrillingPlaneDistance, "10"},
          {kParamCycleDrillingDepth, "5"}},
         "(5, 5, 10)",
         "-15"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SDrillingCycleDatabase f;
        const CEntityKey surfaces = f.Squares({{-25, 25, -25, 25, 0}});
        auto parameters = c.parameters;
        parameters.emplace_back(kParamDrillingGougeProtection, "0");
        const CEntityKey plan = f.CyclePlan({f.DataPlan({{5, 5, 30}})}, surfaces, parameters);
        f.Run(plan);
        EXPECT_TRUE(LoggedText(f, "The hole at " + std::string(c.at) +
                                      " ends above its start and is left out of the cycle. Its "
                                      "depth comes to " +
                                      c.depth +
                                      ": give DrillingDepth a depth above 0, or, drilling from a "
                                      "plane (DrillingFromPlane), a DrillingPlaneDistance that "
                                      "puts the plane above the hole."));
    }
}

TEST(EvaDrillingCyclePlan, NoHolesAndMixedAxes)
{
    SDrillingCycleDatabase f;
    const CEntityKey surfaces = f.Squares({{-25, 25, -25, 25, 0}});
    // The tool rotations are set: their defaults read the first member.
    const CEntityKey empty = f.CyclePlan({}, surfaces,
                                         {{MachParam::ToolARotation, "0"},
                                          {MachParam::ToolBRotation, "0"},
                                          {MachParam::ToolCRotation, "0"}});
    EXPECT_TRUE(f.Run(empty));
    EXPECT_TRUE(f.Read(empty).passes.empty());
    EXPECT_TRUE(LoggedText(f, "The cycle has no drilling data"));

    // Turned by 90 about A, this plan drills along another axis than the one beside it. Unlike a
    // single bad hole, that refuses the whole cycle, so no passes are written for either plan.
    const CEntityKey tilted = f.DataPlan({{1, 1, 0}}, kNoEntity, {{kParamDisplayARotation, "90"}});
    const CEntityKey mixed = f.CyclePlan({f.DataPlan({{0, 0, 0}}), tilted}, surfaces);
    EXPECT_FALSE(f.Run(mixed));
    EXPECT_TRUE(f.Read(mixed).passes.empty());
    EXPECT_TRUE(LoggedText(f, "drills along another tool axis"));
}

TEST(EvaDrillingCyclePlan, DrillingToDepthWithoutAHolderToCheckIsRefused)
{
    SDrillingCycleDatabase f;
    const CEntityKey surfaces = f.Squares({{-25, 25, -25, 25, 0}});
    const CEntityKey plan =
        f.CyclePlan({f.DataPlan({{0, 0, 0}})}, surfaces,
                    {{ToolParam::ToolHolderDefinition, "[r: ]"}, {kParamDrillingToDepth, "true"}});
    // By default the holder alone decides how deep the drill may go. With an empty holder nothing
    // could stop it, so the plan is refused without making a pass.
    EXPECT_FALSE(f.Run(plan));
    EXPECT_TRUE(f.Read(plan).passes.empty());
    EXPECT_TRUE(LoggedText(f, "A holder definition is required when drilling to depth\nwith "
                              "gouge protection set to holder only"));

    // Without the drilling to depth, no holder means no check: the hole is
    // drilled as computed.
    const CEntityKey unchecked = f.CyclePlan({f.DataPlan({{0, 0, 0}})}, surfaces,
                                             {{ToolParam::ToolHolderDefinition, "[r: ]"}});
    EXPECT_TRUE(f.Run(unchecked));
    const std::vector<Points> plunges = Plunges(f, unchecked);
    ASSERT_EQ(plunges.size(), 1u);
    ExpectPlunge(plunges[0], 0, 0, 1, -20);
}

TEST(EvaDrillingCyclePlan, APlanOfPlansThatListsItselfFailsTheCycle)
{
    SDrillingCycleDatabase f;
    const CEntityKey surfaces = f.Squares({{-25, 25, -25, 25, 0}});
    const CEntityKey plan = f.CyclePlan({f.DataPlan(kFourHoles)}, surfaces);
    CEntityKey planOfPlans = kNoEntity;
    CEntityKey collection = kNoEntity;
    {
        // The fixture returns only the cycle, so the way in is through its inputs: the cycle's
        // record gives the plan of plans, and that plan's first input gives the collection of its
        // members.
        CEntityHolderR<CPlanBase> cycle(&f.database, plan);
        for (const CPlanIORecord& input : cycle->Inputs())
            if (input.parameterId == static_cast<std::uint32_t>(kParamCycleDrillingPlansIn))
                planOfPlans = input.key;
        CEntityHolderR<CPlanBase> folder(&f.database, planOfPlans);
        collection = folder->Inputs().front().key;
    }
    {
        CEntityHolderW<CEntityCollection> plans;
        plans.Attach(&f.database, collection);
        // Now the list holds its own owner beside the data plan, so following plans of plans would
        // never end.
        plans->AddKey(planOfPlans);
    }
    EXPECT_EQ(
        FailureText([&] {
            f.Run(plan);
        }).rfind("A plan of plans lists itself, directly or through another plan of plans.", 0),
        0u);
    EXPECT_TRUE(LoggedText(f, "lists itself"));
}
