/*
 * Exercises two services of the macro runtime context: handing validation failures to the macro's
 * own DDV_Fail, and running a text as one expression with ExecuteCode. The first tests compile a
 * receiver that appends each message to the global list failures, then read that list back as
 * text. The later ones check that ExecuteCode leaves neither its temporary function nor a stack
 * entry behind, whether the text runs, fails to compile or raises an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "Builtins/BuiltinTestSupport.h"
#include "Macro/BuiltinMessages.h"
#include "Macro/CallingFrame.h"
#include "Macro/MacroFunction.h"

namespace {
// A validation report receiver of the kind plan evaluators compile.
constexpr const char* kFailureRecorder =
    "stringList failures;\nvoid DDV_Fail(const string& strError) { failures += strError; }\n";
}  // namespace

TEST(CMacroRuntimeContext, ValidationFailuresGoToTheMacrosReceiver)
{
    SBuiltinRun run(kFailureRecorder);
    ASSERT_TRUE(run.compiled);
    run.context->ReportValidationFailure("Too small");
    run.context->ReportRangeFailure(0.5, 10);
    // Only one number is given here, so the second placeholder stays in the message as %2. 1.0 / 3
    // is written with 15 significant digits.
    run.context->ReportValidationFailureReal(kMsgNumberOutOfRange, 1.0 / 3);
    run.context->ReportValidationFailureInts(kMsgNumberOutOfRange, 3, -4);
    EXPECT_EQ(run.context->FindGlobal("failures")->ToText(),
              "[s: Too small, Please enter a number between 0.5 and 10., "
              "Please enter a number between 0.333333333333333 and %2., "
              "Please enter a number between 3 and -4.]");
    EXPECT_EQ(run.context->Stack().EntryCount(), 0);
    EXPECT_TRUE(run.sink.lines.empty());
}

// Inside a parameter's check the number prompts name the parameter and its
// value; a value whose reading prompts in turn names nothing more, where a
// naming that named again would never end.
TEST(CMacroRuntimeContext, NumberPromptsNameTheParameterBeingChecked)
{
    SBuiltinRun run(kFailureRecorder);
    ASSERT_TRUE(run.compiled);
    // Counts how often a value is asked for. It is read when a number prompt is reported and not
    // when the scope is set up: twice for Stepdown and once for ToolFlatRadius, which makes the 3
    // expected below.
    int reads = 0;
    {
        const CCheckedParameterScope outer("Stepdown", [&] {
            ++reads;
            return CString("-2");
        });
        run.context->ReportRangeFailure(0.5, 10);
        {
            const CCheckedParameterScope inner("ToolFlatRadius", [&] {
                ++reads;
                // Reported while the inner value is being read, so it gets no parameter name. It
                // also reaches the list before the prompt that caused the reading, which is why
                // the 0 comes ahead of the 1 in the expected text.
                run.context->ReportValidationFailureReal(kMsgNumberOutOfRange, 0);
                return CString("-0.3");
            });
            run.context->ReportValidationFailureReal(kMsgNumberOutOfRange, 1);
        }
        // The inner scope has ended, so the prompt names Stepdown again.
        run.context->ReportValidationFailureReal(kMsgNumberOutOfRange, 2);
        // A text the check writes itself is left as it is.
        run.context->ReportValidationFailure("Too small");
    }
    // Outside both scopes a prompt names no parameter.
    run.context->ReportValidationFailureReal(kMsgNumberOutOfRange, 3);
    EXPECT_EQ(run.context->FindGlobal("failures")->ToText(),
              "[s: Please enter a number between 0.5 and 10 for parameter Stepdown (-2)., "
              "Please enter a number between 0 and %2., "
              "Please enter a number between 1 and %2 for parameter ToolFlatRadius (-0.3)., "
              "Please enter a number between 2 and %2 for parameter Stepdown (-2)., Too small, "
              "Please enter a number between 3 and %2.]");
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(run.context->Stack().EntryCount(), 0);
}

TEST(CMacroRuntimeContext, ValidationFailureWithoutAReceiverIsDropped)
{
    SBuiltinRun run("int unrelated;");
    run.context->ReportValidationFailure("Too small");
    // The missing receiver is not reported as an error either.
    EXPECT_TRUE(run.sink.lines.empty());
    EXPECT_EQ(run.context->Stack().EntryCount(), 0);
}

TEST(CMacroRuntimeContext, ExecuteCodeRunsOneExpressionAndRemovesItsFunction)
{
    SBuiltinRun run("real scale = 2;\nreal twice(real x) { return x * scale; }");
    ASSERT_TRUE(run.compiled);
    RealList result;
    // The text can use the macro's own functions and globals: twice(3.5) multiplies by the global
    // scale and gives 7.
    EXPECT_TRUE(run.context->ExecuteCode(&result, "twice(3.5)", "real"));
    EXPECT_EQ(result.ToText(), "[r: 7]");
    EXPECT_EQ(run.environment.FindFunctionByName("__Temp"), nullptr);

    // A text that does not compile is reported; nothing of it stays, and the
    // next text compiles under the same name.
    EXPECT_FALSE(run.context->ExecuteCode(&result, "2 *", "real"));
    EXPECT_FALSE(run.sink.lines.empty());
    EXPECT_EQ(run.environment.FindFunctionByName("__Temp"), nullptr);
    EXPECT_TRUE(run.context->ExecuteCode(&result, "scale + 1", "real"));
    // The list holds only the 3, so a run replaces the earlier result and does not append to it.
    EXPECT_EQ(result.ToText(), "[r: 3]");
    EXPECT_EQ(run.context->Stack().EntryCount(), 0);
}

TEST(CMacroRuntimeContext, ExecuteCodeRefusesTextsThatAreNotOneExpression)
{
    // The first two texts would close the body of the temporary function and define a second
    // function g if they were pasted in unchecked. The others have a bracket that is never closed
    // or never opened.
    const char* cases[] = {
        "1; } real g() { return 2", "1 } real g() { return 2; ", "(1", "1)", "[r: 1, 2]]",
    };
    for (const char* code : cases) {
        SCOPED_TRACE(code);
        // A new run for each text, so that the first line in the sink belongs to this text and a
        // leftover g could only come from it.
        SBuiltinRun run("int unrelated;");
        RealList result;
        EXPECT_FALSE(run.context->ExecuteCode(&result, code, "real"));
        ASSERT_FALSE(run.sink.lines.empty());
        EXPECT_EQ(run.sink.lines.front(), std::string("error: The code text is not "
                                                      "one expression: ") +
                                              code);
        EXPECT_EQ(run.environment.FindFunctionByName("g"), nullptr);
        EXPECT_EQ(run.environment.FindFunctionByName("__Temp"), nullptr);
    }
    // Separators inside strings and comments are part of the expression.
    SBuiltinRun run("int unrelated;");
    StringList text;
    // The string holds a semicolon and both braces, and the comment another semicolon; none of
    // them may count as the end of the expression.
    EXPECT_TRUE(run.context->ExecuteCode(&text, "\"a;}{\" /* ; */", "string"));
    EXPECT_EQ(text.ToText(), "[s: a;}{]");
}

TEST(CMacroRuntimeContext, ExecuteCodeErrorPassesAfterRemovingItsFunction)
{
    SBuiltinRun run("int unrelated;");
    IntList result;
    // Unlike a text that does not compile, a runtime error leaves ExecuteCode as an exception. The
    // checks after it show that the function and the stack entry are removed on that path too.
    EXPECT_EQ(FailureText([&] { run.context->ExecuteCode(&result, "1 / 0", "int"); }),
              "A runtime error occured while executing , line 1. Division by zero: the value "
              "right of / is 0. Give the divisor another value, or test it before the division.");
    EXPECT_EQ(run.environment.FindFunctionByName("__Temp"), nullptr);
    EXPECT_EQ(run.context->Stack().EntryCount(), 0);
}

TEST(CMacroRuntimeContext, ExecuteCodeLeavesTheMacrosOwnNamesAlone)
{
    // The macro already uses __Temp for a variable and __Temp1 for a function, so the temporary
    // function needs another name. Removing it afterwards must not take __Temp1 with it, and the
    // variable must keep its 2.
    SBuiltinRun run("real __Temp = 2;\nreal __Temp1() { return 3; }");
    ASSERT_TRUE(run.compiled);
    RealList result;
    EXPECT_TRUE(run.context->ExecuteCode(&result, "__Temp * __Temp1()", "real"));
    EXPECT_EQ(result.ToText(), "[r: 6]");
    EXPECT_NE(run.environment.FindFunctionByName("__Temp1"), nullptr);
    EXPECT_EQ(run.environment.FindFunctionByName("__Temp2"), nullptr);
    EXPECT_EQ(run.context->FindGlobal("__Temp")->ToText(), "[r: 2]");
}
