/*
 * Checks the macro functions that translate five-axis option values and choose defaults for them.
 * Functions of plain numbers are run as expressions from a table. Functions that take plans are
 * called from native code instead, with each argument packed into a list of its own, since a plan
 * key is handed over as an entity list.
 */
#include <gtest/gtest.h>

#include <string>

#include "BuiltinTestSupport.h"

TEST(FiveAxisOptionBuiltins, ValueMappings)
{
    // Values outside a mapping's range are part of the contract and fall back to a fixed result.
    // The tilt mapping takes 1 to 5 to 1, 4, 5, 7 and 9, while 0, 6 and -1 give 0. The fallback
    // differs by function: the link lead mapping gives 1 for 0 and 1, and the tilt avoidance
    // strategy gives 7 for 1 and 7. In the collision status rows, a 2 in either leading argument
    // gives false even when both flags are true.
    const SValueCase cases[] = {
        {"int", "Map3to5TiltToExternalTilt(1)", "[i: 1]"},
        {"int", "Map3to5TiltToExternalTilt(2)", "[i: 4]"},
        {"int", "Map3to5TiltToExternalTilt(3)", "[i: 5]"},
        {"int", "Map3to5TiltToExternalTilt(4)", "[i: 7]"},
        {"int", "Map3to5TiltToExternalTilt(5)", "[i: 9]"},
        {"int", "Map3to5TiltToExternalTilt(0)", "[i: 0]"},
        {"int", "Map3to5TiltToExternalTilt(6)", "[i: 0]"},
        {"int", "Map3to5TiltToExternalTilt(-1)", "[i: 0]"},
        {"int", "Map3to5LinkLeadToExternalLinkLead(2)", "[i: 3]"},
        {"int", "Map3to5LinkLeadToExternalLinkLead(3)", "[i: 4]"},
        {"int", "Map3to5LinkLeadToExternalLinkLead(4)", "[i: 6]"},
        {"int", "Map3to5LinkLeadToExternalLinkLead(0)", "[i: 1]"},
        {"int", "Map3to5LinkLeadToExternalLinkLead(1)", "[i: 1]"},
        {"int", "MapSwarfDirForOneWayToExternalDirForOneWay(1)", "[i: 3]"},
        {"int", "MapSwarfDirForOneWayToExternalDirForOneWay(0)", "[i: 2]"},
        {"int", "MapMorph2SideTiltDefTypeToExternalSideTiltDefType(0)", "[i: 0]"},
        {"int", "MapMorph2SideTiltDefTypeToExternalSideTiltDefType(-3)", "[i: 2]"},
        {"int", "Map3to5GougeAvoidanceToExternalSideRetractDir(0)", "[i: 0]"},
        {"int", "Map3to5GougeAvoidanceToExternalSideRetractDir(3)", "[i: 0]"},
        {"int", "Map3to5GougeAvoidanceToExternalSideRetractDir(7)", "[i: 0]"},
        {"int", "Map3to5GougeAvoidanceToExternalAvoidTiltStrategy(3)", "[i: 2]"},
        {"int", "Map3to5GougeAvoidanceToExternalAvoidTiltStrategy(5)", "[i: 1]"},
        {"int", "Map3to5GougeAvoidanceToExternalAvoidTiltStrategy(6)", "[i: 0]"},
        {"int", "Map3to5GougeAvoidanceToExternalAvoidTiltStrategy(7)", "[i: 7]"},
        {"int", "Map3to5GougeAvoidanceToExternalAvoidTiltStrategy(1)", "[i: 7]"},
        {"int", "Map3to5GougeAvoidanceToExternalCheckStrategy(1)", "[i: 0]"},
        {"int", "Map3to5GougeAvoidanceToExternalCheckStrategy(2)", "[i: 1]"},
        {"int", "Map3to5GougeAvoidanceToExternalCheckStrategy(7)", "[i: 4]"},
        {"int", "Map3to5GougeAvoidanceToExternalCheckStrategy(6)", "[i: 2]"},
        {"int", "Map3to5GougeAvoidanceToExternalCheckStrategy(0)", "[i: 2]"},
        {"int", "MapMorphPathPatternToExternalPathPattern(0)", "[i: 2]"},
        {"int", "MapMorphPathPatternToExternalPathPattern(1)", "[i: 3]"},
        {"int", "MapMorphPathPatternToExternalPathPattern(2)", "[i: 5]"},
        {"int", "MapMorphPathPatternToExternalPathPattern(3)", "[i: 6]"},
        {"int", "MapMorphPathPatternToExternalPathPattern(4)", "[i: 5]"},
        {"int", "MapLocalLinkStrategyToExternalLinkStrategy(0)", "[i: 0]"},
        {"int", "MapLocalLinkStrategyToExternalLinkStrategy(1)", "[i: 4]"},
        {"int", "MapLocalLinkStrategyToExternalLinkStrategy(2)", "[i: 3]"},
        {"int", "MapLocalLinkStrategyToExternalLinkStrategy(3)", "[i: 1]"},
        {"int", "MapLocalLinkStrategyToExternalLinkStrategy(4)", "[i: 5]"},
        {"int", "MapLocalLinkStrategyToExternalLinkStrategy(5)", "[i: 2]"},
        {"bool", "LinkStrategyIsRetractType(2)", "[b: false]"},
        {"bool", "LinkStrategyIsRetractType(3)", "[b: true]"},
        {"bool", "LinkStrategyIsRetractType(5)", "[b: true]"},
        {"bool", "LinkStrategyIsRetractType(6)", "[b: false]"},
        {"int", "SetDefault3to5DlgColl1GougeAvoidance(1, 0.0, -5.0)", "[i: 5]"},
        {"int", "SetDefault3to5DlgColl1GougeAvoidance(1, 0.0, 0.0)", "[i: 4]"},
        {"int", "SetDefault3to5DlgColl1GougeAvoidance(3, 10.0, 0.0)", "[i: 1]"},
        {"int", "SetDefault3to5DlgColl1GougeAvoidance(0, 10.0, 0.0)", "[i: 4]"},
        {"int", "SetDefault3to5DlgColl1GougeAvoidance(6, 10.0, 0.0)", "[i: 4]"},
        {"bool", "SetDefault5AxFreeColl1Status(0, 0, false, false)", "[b: false]"},
        {"bool", "SetDefault5AxFreeColl1Status(0, 0, false, true)", "[b: true]"},
        {"bool", "SetDefault5AxFreeColl1Status(2, 0, true, true)", "[b: false]"},
        {"bool", "SetDefault5AxFreeColl1Status(0, 2, true, true)", "[b: false]"},
        {"bool", "Is5AxFreeColl1StatusEnabled(1, 0)", "[b: true]"},
        {"bool", "Is5AxFreeColl1StatusEnabled(5, 0)", "[b: false]"},
        {"bool", "Is5AxFreeColl1StatusEnabled(1, 2)", "[b: false]"},
    };
    ExpectValues(cases);
}

// The defaults that count plans: entity arguments are passed in from native
// code, 0 for the null entity and 9 for a plan.
TEST(FiveAxisOptionBuiltins, DefaultsCountTheLeadingPlans)
{
    // One call: the plans come first in the argument order and the numbers after them.
    struct Case
    {
        const char* function;
        std::vector<CEntityKey> plans;
        std::vector<std::int32_t> ints;
        std::int32_t value;
    };
    // Which plan is missing matters, not just how many are given. For the path pattern, a null
    // first plan with three plans after it gives 0, and a null second plan gives 3. For the morph
    // tilt type, the first number decides how many plans are needed: with 0, two leading plans
    // give 1 and three give 4, while with 1 two are enough for 4.
    const Case cases[] = {
        {"SetDefault3to5TiltType", {9}, {2}, 0},
        {"SetDefault3to5TiltType", {0}, {0}, 1},
        {"SetDefault3to5TiltType", {9}, {0}, 4},
        {"SetDefaultMorphTiltType", {0, 9, 9}, {2, 0}, 1},
        {"SetDefaultMorphTiltType", {9, 9, 0}, {1, 0}, 4},
        {"SetDefaultMorphTiltType", {9, 9, 0}, {0, 0}, 1},
        {"SetDefaultMorphTiltType", {9, 9, 9}, {0, 0}, 4},
        {"SetDefaultMorphTiltType", {9, 0, 0}, {3, 0}, 4},
        {"SetDefaultMorphTiltType", {9, 9, 9}, {4, 0}, 1},
        {"SetDefaultMorphTiltType", {9, 9, 9}, {0, 2}, 0},
        {"SetDefaultMorphPathPattern", {0, 9, 9, 9}, {}, 0},
        {"SetDefaultMorphPathPattern", {9, 9, 0, 0}, {}, 2},
        {"SetDefaultMorphPathPattern", {9, 0, 9, 9}, {}, 3},
        {"SetDefaultMorphPathPattern", {0, 0, 9, 0}, {}, 1},
        {"SetDefaultMorphPathPattern", {0, 0, 0, 9}, {}, 2},
    };
    // The program calls nothing; it is compiled to obtain a context through which the built-in
    // functions can be called by name.
    SBuiltinRun run("int unrelated;");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Owns the argument lists for the length of the call, as the vector of plain pointers
        // below does not. MList is the common base that lets entity and integer lists stand side
        // by side.
        std::vector<std::unique_ptr<MList>> lists;
        // Every plan gets a list of its own holding one key, because a single list of all plans
        // would count as one argument.
        for (const CEntityKey plan : c.plans) {
            auto list = std::make_unique<EntityList>();
            list->Add(plan);
            lists.push_back(std::move(list));
        }
        for (const std::int32_t value : c.ints) {
            auto list = std::make_unique<IntList>();
            list->Add(value);
            lists.push_back(std::move(list));
        }
        std::vector<MList*> arguments;
        for (const auto& list : lists)
            arguments.push_back(list.get());
        IntList result;
        bool ran = false;
        // The arguments are passed as a braced list, whose length is fixed in the source, so each
        // number of arguments has its own call: 2 for one plan and one number, 4 for four plans, 5
        // for three plans and two numbers.
        switch (arguments.size()) {
        case 2:
            ran = run.context->CallFunction(c.function, &result, {arguments[0], arguments[1]});
            break;
        case 4:
            ran = run.context->CallFunction(
                c.function, &result, {arguments[0], arguments[1], arguments[2], arguments[3]});
            break;
        case 5:
            ran = run.context->CallFunction(
                c.function, &result,
                {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]});
            break;
        }
        // A case with another number of arguments matches no branch and leaves the flag false, so
        // it fails here instead of comparing an empty result.
        ASSERT_TRUE(ran);
        EXPECT_EQ(result.ToText(), "[i: " + std::to_string(c.value) + "]");
    }
}
