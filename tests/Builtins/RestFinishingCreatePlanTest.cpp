/*
 * A macro creates a plan of type 5248 without inputs or parameter values, and the same macro then
 * reads four of its parameters by the returned key to check their defaults.
 */
#include <gtest/gtest.h>

#include <string>

#include "Builtins/PlanBuiltinsFixture.h"

namespace {
// A rest finishing plan made as a macro makes one, then its reference
// cutter read back through the evaluation builtins.
constexpr const char* kRestPlan =
    "entity make(const entity& none) {\n"
    "  return CreatePlan(5248, [s: ], [e: ], [s: ], [s: ], false);\n"
    "}\n"
    "real diameter(const entity& plan) { return EvaluateR(plan, 6747); }\n"
    "real corner(const entity& plan) { return EvaluateR(plan, 6745); }\n"
    "real shaft(const entity& plan) { return EvaluateR(plan, 6746); }\n"
    "bool ball(const entity& plan) { return EvaluateB(plan, 8162); }\n";

TEST(RestFinishingCreatePlan, NewPlanHasTheBallReferenceCutterOfDiameterTen)
{
    SPlanMacroFixture f;
    f.Compile(kRestPlan);
    ASSERT_TRUE(f.compiled) << (f.sink.lines.empty() ? "" : f.sink.lines.front());
    const std::string made = f.Call("make", "entity", kNoEntity);
    ASSERT_EQ(made.rfind("[e: ", 0), 0u) << made;
    // Cuts the key out of the list literal: "[e: 12]" has 7 characters, so 2 are taken from
    // position 4. The check before it stops a failure text from reaching stoull, which would
    // throw.
    const CEntityKey plan = std::stoull(made.substr(4, made.size() - 5));
    EXPECT_EQ(f.database.GetPlanCount(5248), 1u);
    EXPECT_EQ(f.Call("diameter", "real", plan), "[r: 10]");
    // Half the diameter of 10, as a full ball needs.
    EXPECT_EQ(f.Call("corner", "real", plan), "[r: 5]");
    EXPECT_EQ(f.Call("shaft", "real", plan), "[r: 5]");
    EXPECT_EQ(f.Call("ball", "bool", plan), "[b: true]");
}
}  // namespace
