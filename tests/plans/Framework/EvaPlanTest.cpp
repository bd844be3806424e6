/*
 * Pins down how EvaPlan reads, caches and validates the parameters of a plan, down to the wording
 * of the error lines. A test creates a plan in an SPlanFixture, declares parameters or replaces
 * their default texts through Edit, and constructs an EvaPlan on the result. It then calls a
 * getter, or ValidateParameters, and compares the value or the fixture's logged lines. The log
 * grows for as long as the fixture lives, so a test that validates twice has to count from where
 * the first run ended. Values are cached in the evaluator under the type of their first read,
 * which is why several tests construct a second, fresh evaluator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/MathConstants.h"
#include "Database/DatabaseFactory.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/RuntimeContext.h"
#include "PlanTestSupport.h"
#include "Support/FailureText.h"
#include "plans/Drilling/DetectHolesPlan.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

namespace {
// An untouched kTypeToolTestPlan fails validation with this line, since its BitmapFarplane is 1 by
// default and its check wants more than 100.
const char* const kFarplaneFailure =
    "error: Please enter a number greater than 100 for parameter BitmapFarplane (1).\n";

// The error lines of validating a bare test plan declared by declare, which
// must fail.
template <class F> std::vector<std::string> FailedValidationLines(F declare)
{
    // Made anew on each call, so the lines returned belong to this one plan and hold nothing from
    // an earlier case.
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeBareTestPlan);
    fixture.Edit(key, declare);
    EvaPlan evaluator(fixture.database, key);
    // A non-fatal check, because the fatal ones of GoogleTest return without a value and cannot be
    // used in a function that returns the lines.
    EXPECT_FALSE(evaluator.ValidateParameters());
    return fixture.ErrorLines();
}
}  // namespace

TEST(EvaPlan, ReadsDefaultsAndEvaluatorExpressions)
{
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeToolTestPlan);
    EvaPlan evaluator(fixture.database, key);
    EXPECT_EQ(evaluator.GetRealParameter(kToolCutterDiameter), 6.0);
    EXPECT_EQ(evaluator.GetStringParameter(kParamCaption), "Test");
    EXPECT_EQ(evaluator.GetStringParameter(kParamDefaultEntityLabel), "Test 1");
    EXPECT_EQ(evaluator.GetIntParameter(kParamPlanInstance), 0);

    // Replaces the text in this evaluator only. It is evaluated as an expression, 2 * 3.5 = 7, and
    // the value read before is given up.
    ASSERT_TRUE(evaluator.SetParameterExpression(kToolCutterDiameter, "2 * 3.5"));
    EXPECT_EQ(evaluator.GetRealParameter(kToolCutterDiameter), 7.0);
    // The value is cached as a real by now, and asking for a cached value as another type throws
    // instead of converting it.
    EXPECT_THROW(evaluator.GetIntParameter(kToolCutterDiameter), std::bad_cast);

    EvaPlan fresh(fixture.database, key);
    EXPECT_EQ(fresh.GetRealParameter(kToolCutterDiameter), 6.0) << "the plan keeps its text";
    EXPECT_TRUE(fixture.ErrorLines().empty());
}

TEST(EvaPlan, ValidationLogsTheFirstFailingParameterOnly)
{
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeToolTestPlan);
    {
        // The block ends this evaluator before the plan is edited; the one below is constructed on
        // the changed text.
        EvaPlan evaluator(fixture.database, key);
        EXPECT_FALSE(evaluator.ValidateParameters());
        // A failed DDV_ check logs three lines in this order: the built-in's own request, the
        // record with the parameter's id, text, check and value, and the advice on what to change.
        EXPECT_EQ(fixture.ErrorLines(),
                  (std::vector<std::string>{
                      kFarplaneFailure,
                      "error: Validation of parameter BitmapFarplane (7276) failed. Function is 1. "
                      "Validation function is DDV_MinRealEx(BitmapFarplane(), 100). Current "
                      "evaluation is 1\n",
                      "error: BitmapFarplane is 1, which its check refuses, so the plan was not "
                      "run. Give BitmapFarplane a value that the check's own line above asks for; "
                      "one given in the plan's parameters may instead be left out, for the plan's "
                      "own value.\n"}));
    }
    fixture.Edit(
        key, [](CPlanBase& plan) { plan.FindParameter(kToolCutterDiameter)->defaultText = "-1"; });
    // The log still holds the first run's lines, so the second run's are counted from here.
    const std::size_t before = fixture.ErrorLines().size();
    EvaPlan evaluator(fixture.database, key);
    EXPECT_FALSE(evaluator.ValidateParameters());
    const auto lines = fixture.ErrorLines();
    // Three lines mean that one parameter was reported. BitmapFarplane is still 1 and would have
    // added its own lines had validation gone on. The assertion is fatal since the lines are
    // indexed below.
    ASSERT_EQ(lines.size(), before + 3) << "the far plane after it is not validated";
    EXPECT_EQ(
        lines[before],
        "error: Please enter a number greater than 0 for parameter ToolCutterDiameter (-1).\n");
    EXPECT_EQ(lines[before + 1],
              "error: Validation of parameter ToolCutterDiameter (7275) failed. Function is -1. "
              "Validation function is DDV_MinDistanceEx(ToolCutterDiameter(), 0). Current "
              "evaluation is -1\n");
    // Searching backwards from position 0 can match at the very start only, so this tests the
    // beginning of the line and leaves the rest open.
    EXPECT_EQ(
        lines[before + 2].rfind("error: ToolCutterDiameter is -1, which its check refuses", 0), 0u);
}

TEST(EvaPlan, PlanWhoseParametersAllPassValidates)
{
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeToolTestPlan);
    // The other parameters of this kind pass with their defaults, so lifting this one from 1 to
    // 200, above the bound of 100, is enough.
    fixture.Edit(key,
                 [](CPlanBase& plan) { plan.FindParameter(kBitmapFarplane)->defaultText = "200"; });
    EvaPlan evaluator(fixture.database, key);
    EXPECT_TRUE(evaluator.ValidateParameters());
    EXPECT_TRUE(fixture.ErrorLines().empty());
}

TEST(EvaPlan, ParameterThatDoesNotCompileFailsValidationAlone)
{
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeBareTestPlan);
    fixture.Edit(key, [](CPlanBase& plan) {
        // %1 stands for the parameter itself; the expected lines show the check as ToolThickness()
        // > 0.
        plan.DeclareDistanceParameter(kToolThickness, 0, "%1 > 0", "true", "");
        plan.FindParameter(kToolThickness)->defaultText = "1 +";
        // Declared after the parameter that does not compile, to show that one bad text does not
        // take the functions of later parameters with it.
        plan.DeclareDistanceParameter(kToolCutterDiameter, 6, "true", "true", "");
    });
    EvaPlan evaluator(fixture.database, key);
    EXPECT_EQ(evaluator.GetRealParameter(kToolCutterDiameter), 6.0)
        << "a later parameter keeps its functions";
    EXPECT_FALSE(evaluator.ValidateParameters());
    // Without a value the check cannot be reported with a number, so the second line says
    // "unknown." and the third asks for an expression of the right type.
    EXPECT_EQ(fixture.ErrorLines(),
              (std::vector<std::string>{
                  "error: The functions of parameter ToolThickness (6851) could not be compiled; "
                  "its expression is 1 +: syntax error at the end of the text.\n",
                  "error: Validation of parameter ToolThickness (6851) failed. Function is 1 +. "
                  "Validation function is ToolThickness() > 0. Current evaluation is unknown.\n",
                  "error: ToolThickness has no value: its text 1 + gives none (the error above "
                  "that quotes the text says why), so the plan was not run. Give ToolThickness an "
                  "expression of its type, real: a number without quotes, a string quoted once "
                  "more.\n"}));
}

// The line of a text that does not compile says why, as the compiler would
// have said it of a macro's own line; a bare word where a string is wanted
// is the quoting a macro forgot.
TEST(EvaPlan, ParameterThatDoesNotCompileIsToldWhy)
{
    // Three ways for a text not to compile: a string where a real is wanted, a name that is not
    // defined, and a path without quotes that is parsed as an expression. The hint about quoting
    // is expected for the last, whose parameter is a string.
    const struct
    {
        std::int32_t id;
        const char* text;
        const char* told;  // the first error line
    } cases[] = {
        {kToolThickness, "\"thick\"",
         "error: The functions of parameter ToolThickness (6851) could not be compiled; its "
         "expression is \"thick\": cannot convert from constant singlet string to singlet "
         "real.\n"},
        {kToolThickness, "Thickness() * 2",
         "error: The functions of parameter ToolThickness (6851) could not be compiled; its "
         "expression is Thickness() * 2: Thickness - identifier not defined.\n"},
        {kParamStrategy, "parts/insert.igs",
         "error: The functions of parameter Strategy (7015) could not be compiled; its "
         "expression is parts/insert.igs: syntax error : igs; a string value is "
         "quoted once more, as in \"\\\"part.igs\\\"\".\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<std::string> lines = FailedValidationLines([&](CPlanBase& plan) {
            // Declared in all three cases, although the last one changes Strategy instead, which
            // the bare test plan already has.
            plan.DeclareDistanceParameter(kToolThickness, 0, "true", "true", "");
            plan.FindParameter(c.id)->defaultText = c.text;
        });
        // Guards the call of front() below, which needs at least one line.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.told);
    }
}

// A derived default that fails names no value the user gave: the failure
// goes on to the parameters it was computed from.
TEST(EvaPlan, FailingDerivedParameterNamesWhatItIsComputedFrom)
{
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeBareTestPlan);
    fixture.Edit(key, [](CPlanBase& plan) {
        plan.DeclareDistanceParameter(kToolThickness, 0, "%1 > 0", "true", "");
        // Comes to 6 / 2 - 3 = 0, and the check wants strictly more than 0, so the value at the
        // limit is refused.
        plan.FindParameter(kToolThickness)->defaultText = "ToolCutterDiameter() / 2 - 3";
        // Declared after the parameter that reads it; the order of declaration does not limit what
        // an expression can refer to.
        plan.DeclareDistanceParameter(kToolCutterDiameter, 6, "true", "true", "");
    });
    EvaPlan evaluator(fixture.database, key);
    EXPECT_FALSE(evaluator.ValidateParameters());
    // A plain comparison has no request line of its own as the DDV_ built-ins have, so there are
    // two lines and not three.
    EXPECT_EQ(fixture.ErrorLines(),
              (std::vector<std::string>{
                  "error: Validation of parameter ToolThickness (6851) failed. Function is "
                  "ToolCutterDiameter() / 2 - 3. Validation function is ToolThickness() > 0. "
                  "Current evaluation is 0\n",
                  "error: ToolThickness is computed from ToolCutterDiameter = 6. Give "
                  "ToolThickness a value of its own, or change the parameters it is computed "
                  "from.\n"}));
}

// A check whose range has its ends the wrong way round refuses every value:
// the failure names what the ends are computed from, not the value's own
// inputs. Ends in order keep the value's.
TEST(EvaPlan, RangeWithCrossedEndsNamesWhatTheEndsComeFrom)
{
    struct SCase
    {
        const char* check;
        std::vector<std::string> lines;
    };
    // ToolThickness is 6 / 6 = 1 in both cases. The range from 6 to 4 holds no number at all, so
    // the advice turns to its ends. The range from 6 to 10 is sound and merely misses 1, so the
    // advice stays with the value and what it is computed from.
    const SCase cases[] = {
        {"DDV_MinMaxDistance(%1, ToolCutterDiameter(), 4)",
         {"error: No number passes the range from 6 to 4, whose low end is above its high end for "
          "parameter ToolThickness (1).\n",
          "error: Validation of parameter ToolThickness (6851) failed. Function is "
          "ToolCutterDiameter() / 6. Validation function is DDV_MinMaxDistance(ToolThickness(), "
          "ToolCutterDiameter(), 4). Current evaluation is 1\n",
          "error: No value of ToolThickness can pass its check: the range it must lie in has its "
          "low end above its high end. The ends are computed from ToolCutterDiameter = 6: change "
          "those until the low end is at most the high end.\n"}},
        {"DDV_MinMaxDistance(%1, ToolCutterDiameter(), 10)",
         {"error: Please enter a number between 6 and 10 for parameter ToolThickness (1).\n",
          "error: Validation of parameter ToolThickness (6851) failed. Function is "
          "ToolCutterDiameter() / 6. Validation function is DDV_MinMaxDistance(ToolThickness(), "
          "ToolCutterDiameter(), 10). Current evaluation is 1\n",
          "error: ToolThickness is computed from ToolCutterDiameter = 6. Give ToolThickness a "
          "value of its own, or change the parameters it is computed from.\n"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.check);
        SPlanFixture fixture;
        const CEntityKey key = fixture.Create(kTypeBareTestPlan);
        fixture.Edit(key, [&](CPlanBase& plan) {
            plan.DeclareDistanceParameter(kToolThickness, 0, c.check, "true", "");
            plan.FindParameter(kToolThickness)->defaultText = "ToolCutterDiameter() / 6";
            plan.DeclareDistanceParameter(kToolCutterDiameter, 6, "true", "true", "");
        });
        EvaPlan evaluator(fixture.database, key);
        EXPECT_FALSE(evaluator.ValidateParameters());
        EXPECT_EQ(fixture.ErrorLines(), c.lines);
    }
}

// A value of the user's own that fails a check which is another parameter,
// as the rest finishing's reference tool fails unless it is a ball nose:
// the failure says what the check computes, from which values, the failed
// one's among them. Once it named only the check, and the user was left to
// guess what it wanted.
TEST(EvaPlan, ValueFailingACheckOfAnotherParameterNamesWhatTheCheckReads)
{
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeBareTestPlan);
    fixture.Edit(key, [](CPlanBase& plan) {
        plan.DeclareDistanceParameter(kToolCutterDiameter, 6, "true", "true", "");
        // With a diameter of 6 and a thickness of 4 this is 6 > 8, so it is false. Its own check
        // is "true", so this parameter does not fail itself and the failure is reported for
        // ToolThickness.
        plan.DeclareParameter(kMetaIndices, {MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL}, kUnitPlain,
                              "ToolCutterDiameter() > 2 * ToolThickness()", "true", "true", "", 0);
        // The check does not mention %1. It reaches the thickness only through MetaIndices, and
        // the message has to follow it one step further to name both numbers.
        plan.DeclareDistanceParameter(kToolThickness, 4, "MetaIndices()", "true", "");
    });
    EvaPlan evaluator(fixture.database, key);
    EXPECT_FALSE(evaluator.ValidateParameters());
    EXPECT_EQ(fixture.ErrorLines(),
              (std::vector<std::string>{
                  "error: Validation of parameter ToolThickness (6851) failed. Function is 4. "
                  "Validation function is MetaIndices(). Current evaluation is 4\n",
                  "error: ToolThickness fails its check MetaIndices(), which reads MetaIndices = "
                  "false, computed as ToolCutterDiameter() > 2 * ToolThickness() from "
                  "ToolCutterDiameter = 6, ToolThickness = 4. Change those values until the check "
                  "holds.\n"}));
}

// A check of the value against another parameter is failed by the pair:
// the failure names both with their values, the other's computation where
// it has one. It once named the other alone, as if the value the user set
// were not in it.
TEST(EvaPlan, ValueFailingACheckAgainstAnotherNamesBothAndTheirValues)
{
    struct SCase
    {
        const char* diameter;
        const char* told;
    };
    // The thickness is 8 in both cases, against a diameter of 6 in the first and of 8 - 3 = 5 in
    // the second, so the check fails both times. The second case also expects the diameter's own
    // computation to be spelled out.
    const SCase cases[] = {
        {"6", "ToolThickness = 8; ToolCutterDiameter = 6"},
        {"ToolThickness() - 3",
         "ToolThickness = 8; ToolCutterDiameter = 5, computed as ToolThickness() - 3 from "
         "ToolThickness = 8"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.diameter);
        SPlanFixture fixture;
        const CEntityKey key = fixture.Create(kTypeBareTestPlan);
        fixture.Edit(key, [&](CPlanBase& plan) {
            plan.DeclareDistanceParameter(kToolCutterDiameter, 6, "true", "true", "");
            // Replaces the 6 just declared, so the text of the case decides the diameter.
            plan.FindParameter(kToolCutterDiameter)->defaultText = c.diameter;
            plan.DeclareDistanceParameter(kToolThickness, 8,
                                          "ToolThickness() < ToolCutterDiameter()", "true", "");
        });
        EvaPlan evaluator(fixture.database, key);
        EXPECT_FALSE(evaluator.ValidateParameters());
        const std::vector<std::string> lines = fixture.ErrorLines();
        // A fatal check, since the second line is read by index below.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], "error: ToolThickness fails its check ToolThickness() < "
                            "ToolCutterDiameter(), which reads " +
                                std::string(c.told) +
                                ". Change those values until the check holds.\n");
    }
}

// A text that gives no value, as a word where a number goes, is what to
// change whatever its check reads: the failure says so and what the type
// takes. A check of true once left the user with the compiler's line
// alone, and one against another parameter read the value as "unknown.".
TEST(EvaPlan, TextThatGivesNoValueIsToldAsWhatToChangeWhateverItsCheck)
{
    // A constant, a comparison with another parameter, a built-in bounded by another parameter and
    // one bounded by a number: the last line must be the same for the four of them.
    for (const char* check :
         {"true", "%1 < ToolCutterDiameter()", "DDV_MinDistance(%1, ToolCutterDiameter())",
          "DDV_MinDistance(%1, 0)"}) {
        SCOPED_TRACE(check);
        const std::vector<std::string> lines = FailedValidationLines([&](CPlanBase& plan) {
            plan.DeclareDistanceParameter(kToolCutterDiameter, 6, "true", "true", "");
            plan.DeclareDistanceParameter(kToolThickness, 4, check, "true", "");
            // A bare word that names nothing defined, so the text gives no value for the check to
            // work on.
            plan.FindParameter(kToolThickness)->defaultText = "abc";
        });
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(),
                  "error: ToolThickness has no value: its text abc gives none (the error above "
                  "that quotes the text says why), so the plan was not run. Give ToolThickness "
                  "an expression of its type, real: a number without quotes, a string quoted "
                  "once more.\n");
        // Values that a check reads are listed with semicolons between them. This pattern would
        // mean that the placeholder for a missing value had been listed as if it were one.
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("unknown.;"), std::string::npos) << line;
    }
}

// A text that computes no number, or one too large to hold, is refused
// naming the text, whatever its check: a check of true let an angle of
// log(-1) through, a bound named the value "nan", and a tolerance of 1e400
// failed the plan later as bad input data.
TEST(EvaPlan, TextThatComputesNoFiniteNumberIsRefusedNamingIt)
{
    // The first three compute no real number: the log of a negative number, the arc cosine of 2
    // and the square root of -8. The last two lie beyond the largest double, about 1.8e308, on
    // either side.
    for (const char* text : {"log(-1)", "acos(2)", "pow(-8, 0.5)", "1e400", "-1e400"}) {
        // 1e400 read as infinity would meet the bound of 0, so the refusal cannot be left to the
        // check.
        for (const char* check : {"true", "DDV_MinDistanceEx(%1, 0)"}) {
            SCOPED_TRACE(std::string(text) + " " + check);
            const std::vector<std::string> lines = FailedValidationLines([&](CPlanBase& plan) {
                plan.DeclareDistanceParameter(kToolThickness, 4, check, "true", "");
                plan.FindParameter(kToolThickness)->defaultText = text;
            });
            // The whole log is one line. The text is refused before its check is reported on, so
            // neither the built-in's request nor the validation record appears.
            EXPECT_EQ(lines, (std::vector<std::string>{
                                 "error: ToolThickness has no number for its value: its text " +
                                 std::string(text) +
                                 " computes none (as the log of a negative number does) or one "
                                 "too large to hold, so the plan was not run. Give ToolThickness "
                                 "a number, or an expression that computes one.\n"}));
        }
    }
}

// A bound of the DDV_ built-ins read from another parameter, as a top at
// least the bottom, is failed by the pair as well: the failure names both
// with their values, where it once gave the bound's number alone and told
// the user to change the value, not which other parameter the number is.
// A bound of a number is still the value's alone to meet.
TEST(EvaPlan, BuiltInBoundFromAnotherParameterNamesBothAndTheirValues)
{
    struct SCase
    {
        const char* check;
        const char* diameter;
        const char* first;  // the check's own line
        const char* told;   // the line after the failure
    };
    // The thickness is 4 throughout. It fails against 6, then against 4 + 3 = 7, then against the
    // range from 0 to 6 / 2 = 3, and last against the plain number 5. The last case reads no other
    // parameter, so its advice concerns the value alone. The Ex form excludes the bound itself,
    // hence "greater than" without "or equal to".
    const SCase cases[] = {
        {"DDV_MinDistance(%1, ToolCutterDiameter())", "6",
         "error: Please enter a number greater than or equal to 6 for parameter ToolThickness "
         "(4).\n",
         "error: ToolThickness fails its check DDV_MinDistance(ToolThickness(), "
         "ToolCutterDiameter()), which reads ToolThickness = 4; ToolCutterDiameter = 6. Change "
         "those values until the check holds.\n"},
        {"DDV_MinDistanceEx(%1, ToolCutterDiameter())", "ToolThickness() + 3",
         "error: Please enter a number greater than 7 for parameter ToolThickness (4).\n",
         "error: ToolThickness fails its check DDV_MinDistanceEx(ToolThickness(), "
         "ToolCutterDiameter()), which reads ToolThickness = 4; ToolCutterDiameter = 7, computed "
         "as ToolThickness() + 3 from ToolThickness = 4. Change those values until the check "
         "holds.\n"},
        {"DDV_MinMaxDistance(%1, 0, ToolCutterDiameter() / 2)", "6",
         "error: Please enter a number between 0 and 3 for parameter ToolThickness (4).\n",
         "error: ToolThickness fails its check DDV_MinMaxDistance(ToolThickness(), 0, "
         "ToolCutterDiameter() / 2), which reads ToolThickness = 4; ToolCutterDiameter = 6. "
         "Change those values until the check holds.\n"},
        {"DDV_MinDistance(%1, 5)", "6",
         "error: Please enter a number greater than or equal to 5 for parameter ToolThickness "
         "(4).\n",
         "error: ToolThickness is 4, which its check refuses, so the plan was not run. Give "
         "ToolThickness a value that the check's own line above asks for; one given in the "
         "plan's parameters may instead be left out, for the plan's own value.\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.check);
        const std::vector<std::string> lines = FailedValidationLines([&](CPlanBase& plan) {
            plan.DeclareDistanceParameter(kToolCutterDiameter, 6, "true", "true", "");
            plan.FindParameter(kToolCutterDiameter)->defaultText = c.diameter;
            plan.DeclareDistanceParameter(kToolThickness, 4, c.check, "true", "");
        });
        // These checks are DDV_ built-ins, so their own request comes first and the advice is the
        // third line.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], c.first);
        // Only the start of the middle line is compared; it goes on with the text, the check and
        // the value.
        EXPECT_EQ(lines[1].rfind("error: Validation of parameter ToolThickness (6851) failed.", 0),
                  0u);
        EXPECT_EQ(lines[2], c.told);
    }
}

// The same on a plan kind's own check: a hole depth's maximum under its
// minimum.
TEST(EvaPlan, HoleDepthsOutOfOrderNameBothDepths)
{
    SPlanFixture fixture;
    CEntityKey key = kNoEntity;
    ASSERT_TRUE(fixture.database.CreateEntity(kTypeDetectHolesPlan, key));
    const CEntityKey kindTemplate = fixture.database.GetDefaultPlan(kTypeDetectHolesPlan);
    // The kind's default plan serves as the source of its parameters, so the check under test is
    // the one the kind itself declares.
    fixture.Edit(key, [&](CPlanBase& plan) {
        // The copy comes first, so the texts set below are laid over the template's. The holder is
        // a temporary that lives until the call has returned, which keeps the template open while
        // it is copied.
        plan.CopyParametersFrom(*CEntityHolderR<CPlanBase>(&fixture.database, kindTemplate));
        plan.FindParameter(kParamDetectByDepth)->defaultText = "true";
        // A minimum of 5 over a maximum of 3 makes the maximum's check 3 >= 5, which fails.
        plan.FindParameter(kParamDetectDepthMinimum)->defaultText = "5";
        plan.FindParameter(kParamDetectDepthMaximum)->defaultText = "3";
    });
    EvaPlan evaluator(fixture.database, key);
    EXPECT_FALSE(evaluator.ValidateParameters());
    const std::vector<std::string> lines = fixture.ErrorLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "error: DetectDepthMaximum fails its check DetectDepthMaximum() >= "
                        "DetectDepthMinimum(), which reads DetectDepthMaximum = 3; "
                        "DetectDepthMinimum = 5. Change those values until the check holds.\n");
}

// A flag whose check is the flag itself or its negation takes that one value
// in the kind, as a linking that enters by vertical leads refuses ramps:
// the failure says which value, and that leaving the flag out gives it. It
// once named the check alone, which reads nothing the user could change.
// A check that reads another parameter as well says which value passes
// with what that one holds: the flag is still the one the user set. A
// choice says the values it takes by what each means; it once said nothing
// after the failed check.
TEST(EvaPlan, FlagFixedByItsKindSaysTheOneValueItTakes)
{
    constexpr std::int32_t kLinkOrderingType = 7630;
    struct SCase
    {
        std::int32_t id;
        const char* value;
        const char* check;
        const char* told;  // the line after the failure
    };
    // The value of each case fails its check. In the third, !true is false and 6 > 8 is false too,
    // so the flag could stay true if the diameter were larger, and the message offers both ways
    // out. For the choice, == 1 leaves one value and != 0 leaves two, which are listed with their
    // meanings. Kind 9912 is the bare test plan the helper creates.
    const SCase cases[] = {
        {kMetaIndices, "true", "!%1",
         "error: MetaIndices can only be false in a plan of kind 9912: the kind has no other way "
         "of working, so the plan was not run. Leave MetaIndices out, or give it false.\n"},
        {kMetaIndices, "false", "%1",
         "error: MetaIndices can only be true in a plan of kind 9912: the kind has no other way of "
         "working, so the plan was not run. Leave MetaIndices out, or give it true.\n"},
        {kMetaIndices, "true", "!%1 || ToolCutterDiameter() > 8",
         "error: MetaIndices is true, and a plan of kind 9912 takes only false for it while its "
         "check !MetaIndices() || ToolCutterDiameter() > 8 reads ToolCutterDiameter = 6, so the "
         "plan was not run. Give MetaIndices false, or change what the check reads.\n"},
        {kLinkOrderingType, "2", "%1 == 1",
         "error: LinkOrderingType can only be 1 (Adjacent ordering) in a plan of kind 9912: the "
         "kind has no other way of working, so the plan was not run. Leave LinkOrderingType out, "
         "or give it 1.\n"},
        {kLinkOrderingType, "0", "%1 != 0",
         "error: LinkOrderingType can only be 1 (Adjacent ordering) or 2 (Pocket ordering) in a "
         "plan of kind 9912: the kind has no other way of working, so the plan was not run. Leave "
         "LinkOrderingType out, or give it 1 or 2.\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.check);
        const std::vector<std::string> lines = FailedValidationLines([&](CPlanBase& plan) {
            plan.DeclareDistanceParameter(kToolCutterDiameter, 6, "true", "true", "");
            // The flag is declared as a bool and the choice as a plain integer. The declaration
            // gives no names for the integer's values, so those in the message go with the id.
            const bool flag = c.id == kMetaIndices;
            plan.DeclareParameter(c.id,
                                  {MACRO_FLAG_SINGLET, flag ? MACRO_TYPE_BOOL : MACRO_TYPE_INT},
                                  kUnitPlain, c.value, c.check, "true", "", 0);
        });
        // None of these checks is a DDV_ built-in, so no request line precedes the validation
        // record.
        ASSERT_EQ(lines.size(), 2u);
        const std::string name = c.id == kMetaIndices ? "MetaIndices" : "LinkOrderingType";
        EXPECT_EQ(lines[0].rfind("error: Validation of parameter " + name + " (" +
                                     std::to_string(c.id) + ") failed.",
                                 0),
                  0u);
        EXPECT_EQ(lines[1], c.told);
    }
}

// A check that reads the value alone and no bound of the DDV_ built-ins, as
// a linking that takes no horizontal leads holds their radius to 0, says the
// value is the user's to change. It once said nothing after the failed check.
TEST(EvaPlan, ValueRefusedByACheckOfItselfAloneIsTheOneToChange)
{
    const std::vector<std::string> lines = FailedValidationLines([](CPlanBase& plan) {
        // The comparison is 1 == 0.0, which fails. Unlike the integer choice of the test above, a
        // real held to a number by == gets the general advice and not the one value it can take.
        plan.DeclareDistanceParameter(kToolThickness, 1, "%1 == 0.0", "true", "");
    });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "error: Validation of parameter ToolThickness (6851) failed. Function "
                         "is 1. Validation function is ToolThickness() == 0.0. Current "
                         "evaluation is 1\n",
                         "error: ToolThickness is 1, which its check refuses, so the plan was not "
                         "run. Give ToolThickness a value that the check's own line above asks "
                         "for; one given in the plan's parameters may instead be left out, for "
                         "the plan's own value.\n"}));
}

TEST(EvaPlan, CacheKeepsTheFirstValueOfEachId)
{
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeToolTestPlan);
    fixture.Edit(key, [](CPlanBase& plan) {
        // Declared without the singlet flag, so it is a list, and its text gives a list with no
        // elements.
        plan.DeclareParameter(kMetaIndices, {0, MACRO_TYPE_INT}, kUnitPlain, "[i: ]", "true",
                              "true", "", 0);
        plan.DeclareAngleParameter(kToolThickness, 90, "true", "true", "");
    });
    EvaPlan evaluator(fixture.database, key);

    // The getter converts from degrees: 90 becomes a quarter of a full turn, in radians.
    EXPECT_NEAR(evaluator.GetAngleParameter(kToolThickness), TwoPi / 4, 1e-15);
    EXPECT_EQ(evaluator.GetRealParameter(kToolThickness), 90.0) << "cached in degrees";

    int single = 5;
    // An empty list has no single value to give, so the call answers false and leaves the caller's
    // variable as it was.
    EXPECT_FALSE(evaluator.TryGetIntParameter(kMetaIndices, single));
    EXPECT_EQ(single, 5);
    IntList list;
    list.Add(3);
    // True although the list is empty, since the evaluation itself succeeded. The 3 put in
    // beforehand shows that the caller's list is replaced and not appended to.
    EXPECT_TRUE(evaluator.GetIntListParameter(kMetaIndices, list));
    EXPECT_TRUE(list.IsEmpty());
    // The same call merely answered false a few lines above. The list read in between has cached
    // the value as a list, and a read of another type now throws.
    EXPECT_THROW(evaluator.TryGetIntParameter(kMetaIndices, single), std::bad_cast)
        << "the empty list is cached";

    EXPECT_TRUE(evaluator.CacheRealParameter(kBitmapFarplane, 42));
    // Answers true as well, but the value cached first stays: the next read gives 42.
    EXPECT_TRUE(evaluator.CacheRealParameter(kBitmapFarplane, 43));
    EXPECT_EQ(evaluator.GetRealParameter(kBitmapFarplane), 42.0);
    EXPECT_THROW(evaluator.GetBoolParameter(kBitmapFarplane), std::bad_cast);

    // The id is not one the plan can set, so the call fails. It empties the cache all the same,
    // and the next read takes the plan's own 1 and not the 42 put in by hand.
    EXPECT_FALSE(evaluator.SetParameterExpression(6781, "1"));
    EXPECT_EQ(evaluator.GetRealParameter(kBitmapFarplane), 1.0) << "the cache was emptied";
    EXPECT_EQ(evaluator.GetRealParameter(8000), 0.0) << "an undeclared id reads zero";
    double value = -1;
    // The zero given for an undeclared id is not put in the cache, so a later lookup does not
    // mistake it for a value of the plan.
    EXPECT_FALSE(evaluator.FindCachedRealParameter(8000, value));
}

TEST(EvaPlan, IntegerParameterReadAsRealIsConverted)
{
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeToolTestPlan);
    EvaPlan evaluator(fixture.database, key);
    // This read caches the value as an integer, and the real read after it throws.
    EXPECT_EQ(evaluator.GetIntParameter(kParamPlanInstance), 0);
    EXPECT_THROW(evaluator.GetRealParameter(kParamPlanInstance), std::bad_cast);
    // The conversion from integer to real happens only when the real read comes first, so it takes
    // an evaluator with an empty cache.
    EvaPlan fresh(fixture.database, key);
    EXPECT_EQ(fresh.GetRealParameter(kParamPlanInstance), 0.0);
    double value = -1;
    // The converted value is cached as a real, so further real reads find it there.
    EXPECT_TRUE(fresh.FindCachedRealParameter(kParamPlanInstance, value));
}

TEST(EvaPlan, InputGlobalsHoldTheBoundKeys)
{
    SPlanFixture fixture;
    const CEntityKey passes = fixture.Create(kTypeBareTestPlan);
    const CEntityKey key = fixture.Create(kTypeToolTestPlan);
    // Bound before the evaluator is constructed, which then has the key ready as the value of the
    // parameter. The first input of this kind is MachiningPassesIn.
    fixture.Edit(key, [&](CPlanBase& plan) { plan.Inputs()[0].key = passes; });
    EvaPlan evaluator(fixture.database, key);
    CEntityKey read = kNoEntity;
    ASSERT_TRUE(evaluator.TryGetEntityKeyParameter(kMachiningPassesIn, read));
    EXPECT_EQ(read, passes);

    // The diameter is a parameter and not an input, so nothing is bound. Unlike a failed
    // SetParameterExpression, this failure leaves the cache alone.
    EXPECT_FALSE(evaluator.SetInputEntities(kToolCutterDiameter, passes));
    EXPECT_TRUE(evaluator.FindCachedEntityKey(kMachiningPassesIn, read)) << "cache kept";
    // The plan's own key serves merely as a second key that differs from the first.
    ASSERT_TRUE(evaluator.SetInputEntities(kMachiningPassesIn, key));
    // A successful change drops the cached key; without that the next read would still give the
    // old one.
    EXPECT_FALSE(evaluator.FindCachedEntityKey(kMachiningPassesIn, read));
    EXPECT_TRUE(evaluator.TryGetEntityKeyParameter(kMachiningPassesIn, read));
    EXPECT_EQ(read, key);
    CString text;
    // Binding the null key is allowed and counts as a success. The input then has a value text of
    // its own, "<null>".
    ASSERT_TRUE(evaluator.SetInputEntities(kMachiningPassesIn, kNoEntity));
    EXPECT_TRUE(evaluator.GetParameterValueText(kMachiningPassesIn, text));
    EXPECT_EQ(text, "<null>");
}

TEST(EvaPlan, ValueTextsByType)
{
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeBareTestPlan);
    fixture.Edit(key, [](CPlanBase& plan) {
        // More digits than the value text shows: it is expected rounded, as 6.1235.
        plan.DeclareDistanceParameter(kToolCutterDiameter, 6.123456789, "true", "true", "");
        plan.DeclareParameter(kMetaIndices, {0, MACRO_TYPE_REAL}, kUnitDistance, "[r: 1.5, 2]",
                              "true", "true", "", 0);
        // An expression whose text differs from its value: the value text has to be the result,
        // true, and not "1 < 2".
        plan.DeclareParameter(kToolThickness, {MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL}, kUnitPlain,
                              "1 < 2", "true", "true", "", 0);
        plan.DeclareAngleParameter(kBitmapFarplane, 45, "true", "true", "");
    });
    EvaPlan evaluator(fixture.database, key);
    struct Case
    {
        std::int32_t id;
        const char* text;
    };
    // An angle is shown in degrees, as declared, and a string without quotes. The last two ids are
    // not declared above, because the bare test plan brings them with it.
    const Case cases[] = {
        {kToolCutterDiameter, "6.1235"}, {kMetaIndices, "[r: 1.5, 2]"}, {kToolThickness, "true"},
        {kBitmapFarplane, "45"},         {kParamPlanInstance, "0"},     {kParamStrategy, "Test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CString text;
        ASSERT_TRUE(evaluator.GetParameterValueText(c.id, text));
        EXPECT_EQ(text, c.text);
    }
    CString text;
    // An undeclared id is reported as having no text, where the real getter would answer zero.
    EXPECT_FALSE(evaluator.GetParameterValueText(8000, text));
}

TEST(EvaPlan, SourcePlansAnswerUndeclaredIdsThroughTwoLevels)
{
    SPlanFixture fixture;
    const CEntityKey tool = fixture.Create(kTypeToolTestPlan);
    const CEntityKey select = fixture.Create(5212);
    const CEntityKey meta = fixture.Create(5158);
    // Sets up a chain from meta to select and from select to tool, in which just the last plan
    // declares the diameter.
    fixture.Edit(select, [&](CPlanBase& plan) { BindOrDeclareInput(plan, kSourcePlan, tool); });
    fixture.Edit(meta, [&](CPlanBase& plan) { BindOrDeclareInput(plan, kSourcePlan, select); });

    EvaPlan evaluator(fixture.database, meta);
    EXPECT_EQ(evaluator.GetRealParameter(kToolCutterDiameter), 6.0);
    // The value came through the source plans, but the question about declaration concerns the
    // plan itself and is still answered with no.
    EXPECT_FALSE(evaluator.IsParameterDeclared(kToolCutterDiameter));
    RealList list;
    // Found nowhere along the chain, so the search comes to its end and answers false.
    EXPECT_FALSE(evaluator.EvaluateParameter(8000, list));

    EvaPlan plain(fixture.database, tool);
    EXPECT_FALSE(plain.EvaluateParameter(8000, list)) << "no source plans";
}

TEST(EvaPlan, SourcePlansThatNameEachOtherEndTheSearch)
{
    SPlanFixture fixture;
    const CEntityKey first = fixture.Create(5212);
    const CEntityKey second = fixture.Create(5212);
    // Neither plan declares the diameter and each names the other as its source. Following the
    // sources without noticing the return would never end; the expected answer is an ordinary
    // false.
    fixture.Edit(first, [&](CPlanBase& plan) { BindOrDeclareInput(plan, kSourcePlan, second); });
    fixture.Edit(second, [&](CPlanBase& plan) { BindOrDeclareInput(plan, kSourcePlan, first); });
    EvaPlan evaluator(fixture.database, first);
    RealList list;
    EXPECT_FALSE(evaluator.EvaluateParameter(kToolCutterDiameter, list));
}

TEST(EvaPlan, ParameterProgramsRefuseBuiltinsThatReachOutside)
{
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeBareTestPlan);
    fixture.Edit(key, [](CPlanBase& plan) {
        // The declared types match the getters called below, so a type mismatch cannot be what
        // makes the reads fail.
        plan.DeclareParameter(kToolThickness, {MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL}, kUnitPlain,
                              "DeleteFile(\"/tmp/kavrel-never\")", "true", "true", "", 0);
        plan.DeclareParameter(kMetaIndices, {MACRO_FLAG_SINGLET, MACRO_TYPE_REAL}, kUnitPlain,
                              "ExecuteR(\"1\")", "true", "true", "", 0);
    });
    // Constructed outside FailureText, so the test also requires that construction does not throw.
    // The refusal comes when the value is asked for.
    EvaPlan evaluator(fixture.database, key);
    EXPECT_EQ(FailureText([&] { evaluator.GetBoolParameter(kToolThickness); }),
              "Plan parameters may not call DeleteFile: it writes files, starts programs, changes "
              "settings, runs text as code or shows dialogs.");
    // A second parameter read through the same evaluator gets its own refusal, naming its own
    // built-in, so the first failure does not spoil the evaluator for later reads.
    EXPECT_EQ(FailureText([&] { evaluator.GetRealParameter(kMetaIndices); }),
              "Plan parameters may not call ExecuteR: it writes files, starts programs, changes "
              "settings, runs text as code or shows dialogs.");
}

TEST(EvaPlan, NullKeyMakesNoEvaluator)
{
    SPlanFixture fixture;
    // The constructor throws on the null key, so no evaluator exists that later calls would have
    // to check.
    EXPECT_EQ(
        FailureText([&] { EvaPlan evaluator(fixture.database, kNoEntity); }),
        "Record is not of expected type. [exception thrown from templates\\TypedDtbObjectPtrR, "
        "line 64.]");
}

TEST(EvaPlan, OutputsAreCommittedWhateverEvaluateAnswers)
{
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeBareTestPlan);
    const CEntityKey output = fixture.Create(kTypeBareTestPlan);
    fixture.Edit(key,
                 [&](CPlanBase& plan) { plan.BindOutput(kMachiningPasses, output, false, ""); });
    EvaPlan evaluator(fixture.database, key);
    // A plain EvaPlan answers false here. The output is committed all the same, so a caller cannot
    // take a committed output as a sign that the evaluation succeeded.
    EXPECT_FALSE(evaluator.EvaluateAndCommit(nullptr));
    EXPECT_TRUE(fixture.database.GetEntityStore().IsCommitted(output));
}

TEST(EvaPlan, ProjectUserVariablesReachParameterTexts)
{
    SPlanFixture fixture;
    // A copy, so the new variable takes effect only once the settings are handed back to the
    // database. That is done before the evaluator is constructed.
    CProjectSettings settings = fixture.database.GetProjectSettings();
    // Variable 3 holds the text "25"; sv(3) in a parameter's text gives its value.
    settings.SetUserVariables({{3, {"25", "diameter"}}});
    fixture.database.SetProjectSettings(settings);
    const CEntityKey key = fixture.Create(kTypeToolTestPlan);
    fixture.Edit(key, [](CPlanBase& plan) {
        plan.FindParameter(kToolCutterDiameter)->defaultText = "sv(3)";
        // Contains "sv(3)" as the tail of a longer name, to show that the variable is recognised
        // by its whole name and not wherever the letters occur.
        plan.FindParameter(kBitmapFarplane)->defaultText = "xsv(3)";
    });
    EvaPlan evaluator(fixture.database, key);
    EXPECT_EQ(evaluator.GetRealParameter(kToolCutterDiameter), 25.0);
    // A text set on the evaluator reaches the variables just as the plan's own texts do: 25 / 5 =
    // 5.
    ASSERT_TRUE(evaluator.SetParameterExpression(kToolCutterDiameter, "sv(3) / 5"));
    EXPECT_EQ(evaluator.GetRealParameter(kToolCutterDiameter), 5.0);
    RealList untouched;
    // As xsv names nothing that is defined, the text gives no value, while the diameter above is
    // still read without trouble.
    EXPECT_FALSE(evaluator.EvaluateParameter(kBitmapFarplane, untouched))
        << "xsv(3) is left as it is";
}
