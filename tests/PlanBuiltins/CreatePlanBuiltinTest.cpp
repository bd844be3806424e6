/*
 * Compiles a small macro text and calls its functions by name to test the CreatePlan builtin.
 * Results come back as text such as "[e: 42]", from which the key is taken and passed to the next
 * call to read values from the new plan. Plan counts in the fixture's database show whether a
 * refused call created anything.
 */
#include <gtest/gtest.h>

#include "PlanBuiltins/PlanBuiltinsFixture.h"

namespace {
// The last three functions are deliberately unusual: compactMemory asks for a kind that is
// refused, unpaired gives two input names for one entity, and twoFunctions passes a text that ends
// its expression and begins another function.
constexpr const char* kCreators =
    "entity make(const entity& passes) {\n"
    "  return CreatePlan(9911, [s: \"MachiningPassesIn\"], passes, [s: \"ToolCutterDiameter\"],\n"
    "                    [s: \"12.5\"], false);\n"
    "}\n"
    "real diameter(const entity& plan) { return EvaluateR(plan, 7275); }\n"
    "int instance(const entity& plan) { return EvaluateI(plan, 7300); }\n"
    "entity passes(const entity& plan) { return EvaluateE(plan, 7088); }\n"
    "entity compactMemory(const entity& passes) {\n"
    "  return CreatePlan(5195, [s: ], [e: ], [s: ], [s: ], false);\n"
    "}\n"
    "entity unpaired(const entity& passes) {\n"
    "  return CreatePlan(9911, [s: \"MachiningPassesIn\", \"Other\"], passes, [s: ], [s: ], false);\n"
    "}\n"
    "entity twoFunctions(const entity& passes) {\n"
    "  return CreatePlan(9911, [s: ], [e: ], [s: \"ToolCutterDiameter\"],\n"
    "                    [s: \"1; } real Evil() { return 2\"], false);\n"
    "}\n";

// Compared as a whole with what Call returns, so the spelling has to stay exactly as it is.
constexpr const char* kRunTimeError = "A runtime error occured while executing , line 0.";

// Cuts off "[e: " and the closing bracket: "[e: 42]" has 7 characters, so 2 are taken from
// position 4. Callers check the prefix first, as stoull throws on an error message.
CEntityKey KeyOf(const std::string& literal)
{
    return std::stoull(literal.substr(4, literal.size() - 5));
}
}  // namespace

TEST(CreatePlanBuiltin, BuildsPlansFromTheTemplateWithInputsAndTexts)
{
    SPlanMacroFixture f;
    const CEntityKey passes = f.Create(kTypeBareTestPlan);
    f.Compile(kCreators);
    ASSERT_TRUE(f.compiled) << (f.sink.lines.empty() ? "" : f.sink.lines.front());
    const std::string first = f.Call("make", "entity", passes);
    const std::string second = f.Call("make", "entity", passes);
    // Searching backwards from position 0 can match nowhere but at the start, so this is a test
    // for the prefix.
    ASSERT_EQ(first.rfind("[e: ", 0), 0u) << first;
    ASSERT_EQ(second.rfind("[e: ", 0), 0u) << second;
    EXPECT_NE(first, second);
    EXPECT_EQ(f.Call("diameter", "real", KeyOf(first)), "[r: 12.5]");
    // Instance numbers count up with each plan made, here 1 and then 2.
    EXPECT_EQ(f.Call("instance", "int", KeyOf(first)), "[i: 1]");
    EXPECT_EQ(f.Call("instance", "int", KeyOf(second)), "[i: 2]");
    EXPECT_EQ(f.Call("passes", "entity", KeyOf(second)), "[e: " + std::to_string(passes) + "]");
    EXPECT_EQ(f.database.GetPlanCount(kTypeToolTestPlan), 2u);
}

TEST(CreatePlanBuiltin, RefusesKindAndLengthsBeforeCreatingAnything)
{
    SPlanMacroFixture f;
    const CEntityKey passes = f.Create(kTypeBareTestPlan);
    f.Compile(kCreators);
    ASSERT_TRUE(f.compiled);
    EXPECT_EQ(f.Call("compactMemory", "entity", passes), kRunTimeError);
    EXPECT_EQ(f.Call("unpaired", "entity", passes), kRunTimeError);
    // Zero plans of either kind show that the checks run before creation, not that a plan was made
    // and removed.
    EXPECT_EQ(f.database.GetPlanCount(5195), 0u);
    EXPECT_EQ(f.database.GetPlanCount(kTypeToolTestPlan), 0u);
}

TEST(CreatePlanBuiltin, TextThatIsMoreThanOneExpressionIsLeftOut)
{
    SPlanMacroFixture f;
    f.Compile(kCreators);
    ASSERT_TRUE(f.compiled);
    const std::string plan = f.Call("twoFunctions", "entity", kNoEntity);
    ASSERT_EQ(plan.rfind("[e: ", 0), 0u) << plan;
    // The plan is still created, but without the rejected text, so the diameter is 6 and neither
    // the 1 nor the 2 from that text.
    EXPECT_EQ(f.Call("diameter", "real", KeyOf(plan)), "[r: 6]");
    ASSERT_FALSE(f.sink.lines.empty());
    EXPECT_NE(f.sink.lines.back().find("The code text is not one expression"), std::string::npos);
}
