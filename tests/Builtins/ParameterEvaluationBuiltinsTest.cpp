/*
 * Reads plan parameters through small macro functions and compares the answers as list literals.
 * The fixture creates the plans, links a chain plan to its source with BindInput, compiles
 * kReaders and calls one reader with one key. Values are cached on the plan under the type first
 * asked for, so the order of the calls and the choice of plan matter.
 */
#include <gtest/gtest.h>

#include "Builtins/PlanBuiltinsFixture.h"

namespace {
constexpr const char* kReaders =
    "real r(const entity& p) { return EvaluateR(p, 7275); }\n"
    "real a(const entity& p) { return EvaluateA(p, 7275); }\n"
    "int i(const entity& p) { return EvaluateI(p, 7275); }\n"
    "string text(const entity& p) { return EvaluateS(p, 7015); }\n"
    "entity e(const entity& p) { return EvaluateE(p, 7088); }\n"
    "realList rl(const entity& p) { return EvaluateRL(p, 7275); }\n"
    "bool declared(const entity& p) { return IsParameter(p, 7275); }\n"
    "real deep(const entity& p) { return EvaluateRRecursively(p, 7275, -1); }\n"
    "int deepI(const entity& p) { return EvaluateIRecursively(p, 7300, -1); }\n"
    "real when(const entity& p) { return EvaluateConditionalRRecursively(p, 7276, 7275, -1); }\n";
}  // namespace

// The plain readers fall back to the zero or empty value of their type, while the recursive one
// returns the default it was passed, -1.
TEST(ParameterEvaluationBuiltins, NullPlanGivesTheDefaults)
{
    SPlanMacroFixture f;
    f.Compile(kReaders);
    ASSERT_TRUE(f.compiled);
    EXPECT_EQ(f.Call("r", "real", kNoEntity), "[r: 0]");
    EXPECT_EQ(f.Call("text", "string", kNoEntity), "[s: ]");
    EXPECT_EQ(f.Call("e", "entity", kNoEntity), "[e: 0]");
    EXPECT_EQ(f.Call("rl", "realList", kNoEntity), "[r: ]");
    EXPECT_EQ(f.Call("declared", "bool", kNoEntity), "[b: false]");
    EXPECT_EQ(f.Call("deep", "real", kNoEntity), "[r: -1]");
}

TEST(ParameterEvaluationBuiltins, ReadsThePlansValuesAndItsSourcePlans)
{
    SPlanMacroFixture f;
    const CEntityKey tool = f.Create(kTypeToolTestPlan);
    const CEntityKey otherTool = f.Create(kTypeToolTestPlan);
    const CEntityKey chain = f.Create(kTypeChainTestPlan);
    f.BindInput(chain, tool);
    f.Compile(kReaders);
    ASSERT_TRUE(f.compiled);
    EXPECT_EQ(f.Call("r", "real", tool), "[r: 6]");
    EXPECT_EQ(f.Call("a", "real", tool), "[r: 6]");
    EXPECT_EQ(f.Call("text", "string", tool), "[s: Test]");
    // A fresh tool plan is needed here: the first one has already been read as a real under 7275,
    // and asking it for a realList would clash with that cached value.
    EXPECT_EQ(f.Call("rl", "realList", otherTool), "[r: 6]");
    EXPECT_EQ(f.Call("declared", "bool", chain), "[b: false]");
    EXPECT_EQ(f.Call("e", "entity", chain), "[e: " + std::to_string(tool) + "]");
    // The chain plan does not declare 7275 itself, so the answer 6 has to come from the tool plan
    // bound as its input.
    EXPECT_EQ(f.Call("deep", "real", chain), "[r: 6]");
    EXPECT_EQ(f.Call("deepI", "int", chain), "[i: 0]");
    // The tool plan's condition (far plane 1) is true: its diameter answers.
    EXPECT_EQ(f.Call("when", "real", chain), "[r: 6]");
}

// The two plans are each other's input and neither holds the value, so the walk has to notice the
// loop and stop with -1 instead of running on.
TEST(ParameterEvaluationBuiltins, SourceChainThatComesBackEndsWithTheDefault)
{
    SPlanMacroFixture f;
    const CEntityKey first = f.Create(kTypeChainTestPlan);
    const CEntityKey second = f.Create(kTypeChainTestPlan);
    f.BindInput(first, second);
    f.BindInput(second, first);
    f.Compile(kReaders);
    ASSERT_TRUE(f.compiled);
    EXPECT_EQ(f.Call("deep", "real", first), "[r: -1]");
    EXPECT_EQ(f.Call("when", "real", first), "[r: -1]");
}

TEST(ParameterEvaluationBuiltins, ValueCachedUnderAnotherTypeIsTheRunTimeError)
{
    SPlanMacroFixture f;
    const CEntityKey tool = f.Create(kTypeToolTestPlan);
    f.Compile(kReaders);
    ASSERT_TRUE(f.compiled);
    // This call must come first, since it caches 7275 as a real; the int read after it then meets
    // the wrong type.
    EXPECT_EQ(f.Call("r", "real", tool), "[r: 6]");
    EXPECT_EQ(f.Call("i", "int", tool), "A runtime error occured while executing t, line 3.");
}
