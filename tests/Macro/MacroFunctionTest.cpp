/*
 * Runs built-in and compiled macro functions directly and checks what they do to the value stack,
 * to their result and to their argument nodes. The built-in tests register a small table of
 * functions, lay out the stack of a call by hand and let the handlers leave the result pointer
 * they got in a global. The later tests compile macro source instead, then execute a function or
 * check the arguments of a call taken from the compiled tree.
 */
#include "Macro/MacroFunction.h"

#include <gtest/gtest.h>

#include <iterator>

#include "Core/ValueList.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/RuntimeContext.h"
#include "MacroTestSupport.h"
#include "Support/FailureText.h"

namespace {
// The result pointer the last handler received. Tests preset it to something other than what they
// expect, so a handler that never ran is noticed.
MList* g_handlerResult = nullptr;

// Doubles its one int argument into the result.
void Twice(CMacroRuntimeContext& context, MList* result)
{
    g_handlerResult = result;
    CMacroValueStack& stack = context.Stack();
    // Base is the first entry of the callee's own block, which here is the first parameter, not
    // the result or the caller's arguments below it.
    const IntList* argument = AsIntList(stack.Entry(stack.Base()).list);
    IntList* out = AsIntList(result);
    // A result list may come in with values, so it is emptied first: an argument of 21 leaves
    // exactly 42.
    out->Clear();
    out->Add(2 * argument->Elements().at(0));
}

void Nothing(CMacroRuntimeContext&, MList* result)
{
    g_handlerResult = result;
}

// Each row pairs a declaration in macro syntax with its native handler. The last has none on
// purpose, to reach the error for a missing handler.
const SystemFunctionEntry kRows[] = {
    {"int twice(const int& a);", Twice, nullptr},
    {"void nothing(const int& a, const realList& b);", Nothing, nullptr},
    {"real unwritten(real x);", nullptr, nullptr},
};

// The order of the members matters: the environment takes the address of the sink, and the context
// takes the environment, so each must be built after what it refers to.
struct SCallFixture
{
    CCollectingMacroSink sink;
    CMacroEnvironment environment{nullptr, &sink, kRows, std::size(kRows)};
    CMacroRuntimeContext context{environment};

    // The stack of a call: result entry, the arguments, then the callee's block
    // with one parameter entry per argument.
    void PushCall(MList* result, std::initializer_list<MList*> arguments)
    {
        CMacroValueStack& stack = context.Stack();
        // A void function has no result entry at all, so its arguments start the call.
        if (result)
            stack.PushList(result, false);
        for (MList* argument : arguments)
            stack.PushList(argument, false);
        // The mark must come between the two rounds of pushes, since it opens the callee's block.
        // For twice the stack reads result, argument, mark, parameter, where argument and
        // parameter are the same list.
        context.PushMark();
        for (MList* argument : arguments)
            stack.PushList(argument, false);
    }
};
}  // namespace

TEST(CMacroSystemFunction, HandlerGetsTheResultBelowArgumentsAndParameters)
{
    SCallFixture fixture;
    IntList result;
    IntList argument;
    argument.Add(21);
    fixture.PushCall(&result, {&argument});
    g_handlerResult = nullptr;
    CMacroFunction* twice = fixture.environment.FindFunctionByName("twice");
    ASSERT_NE(twice, nullptr);
    EXPECT_TRUE(twice->Execute(fixture.context));
    EXPECT_EQ(g_handlerResult, &result);
    EXPECT_EQ(result.Elements(), std::vector<int>{42});
}

TEST(CMacroSystemFunction, VoidBuiltinGetsNoResultList)
{
    SCallFixture fixture;
    IntList a;
    RealList b;
    fixture.PushCall(nullptr, {&a, &b});
    // Preset to a real list, so that null afterwards proves that the handler ran and was given no
    // result.
    g_handlerResult = &a;
    EXPECT_TRUE(fixture.environment.FindFunctionByName("nothing")->Execute(fixture.context));
    EXPECT_EQ(g_handlerResult, nullptr);
}

TEST(CMacroSystemFunction, BuiltinWithoutHandlerRaisesAClearError)
{
    SCallFixture fixture;
    RealList result;
    RealList x;
    fixture.PushCall(&result, {&x});
    // The line number in the message is masked as N, so edits to the source that throws do not
    // break the test.
    EXPECT_EQ(MaskedLine(
                  FailureText([&] {
                      fixture.environment.FindFunctionByName("unwritten")->Execute(fixture.context);
                  }),
                  "Macro\\MacroFunction"),
              "This built-in function has no native handler yet. [exception thrown from "
              "Macro\\MacroFunction, line N.]");
}

TEST(CMacroFunction, ExecuteLeavesTheStackAsItFoundIt)
{
    SMacroFixture fixture;
    ASSERT_TRUE(fixture.environment.CompileString(
        "void idle(int p) { }\nvoid fails(int p)\n{\n  int a;\n  a += 1;\n}", "test"));
    CMacroRuntimeContext context(fixture.environment);
    const std::int64_t before = context.Stack().EntryCount();
    EXPECT_TRUE(fixture.environment.FindFunctionByName("idle")->Execute(context));
    EXPECT_EQ(context.Stack().EntryCount(), before);

    // The local is never assigned: reading it raises at its statement, and
    // the function's marks and locals are gone when the error leaves it.
    EXPECT_EQ(
        FailureText([&] { fixture.environment.FindFunctionByName("fails")->Execute(context); }),
        "A runtime error occured while executing test, line 5. The variable \"a\" is read "
        "before it holds a value. Give it one before this line, in its declaration or by an "
        "assignment.");
    EXPECT_EQ(context.Stack().EntryCount(), before);
    // A base of 0 shows that no mark of the failed call is left open.
    EXPECT_EQ(context.Stack().Base(), 0);
}

TEST(CMacroFunction, CheckArgumentsConvertsWhereTheLanguageDoes)
{
    struct Case
    {
        const char* call;
        bool valid;
        const char* converted;  // the class of the first argument node afterwards
        std::vector<std::string> messages;
    };
    // g wants a real, so 1 and true get wrapped in a conversion while 1.5 already fits and stays a
    // literal. A wrong number of arguments, as in g(1, 2), fails without a message, unlike a wrong
    // type.
    const Case cases[] = {
        {"g(1)", true, "conversion", {}},
        {"g(1.5)", true, "literal", {}},
        {"g(true)", true, "conversion", {}},
        {"g(\"a\")",
         false,
         "literal",
         {"test(1): error: cannot convert from constant singlet string to singlet real"}},
        {"g([r: 1])",
         false,
         "list",
         {"test(1): error: cannot convert from constant real to singlet real",
          "test(1): error: A list (realList) stands where one value (real) is wanted. Take the "
          "element meant, as GetSinglet(list, 0) takes the first, or declare what receives it "
          "as realList."}},
        {"g(1, 2)", false, "literal", {}},
        // The compile's own check converted it already, with its warning.
        {"h(2.5)", true, "conversion", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        SMacroFixture fixture;
        // An initialiser whose check fails fails the compilation.
        EXPECT_EQ(fixture.environment.CompileString(
                      std::string("real g(real x); int h(const int& i); realList v = [r: ") +
                          c.call + "];",
                      "test"),
                  c.valid);
        // The initialiser is there even when its check failed, which lets the refused calls be
        // examined too.
        ASSERT_FALSE(fixture.environment.Initialisers().empty());
        const auto& list = dynamic_cast<const CMacroAssignmentNode&>(
            *(*fixture.environment.Initialisers().back())[0]);
        // The element check may have wrapped the call in a conversion to real.
        const CMacroNode* element =
            dynamic_cast<const CMacroLiteralListNode&>(list.Value()).Elements()[0].get();
        if (auto* conversion = dynamic_cast<const CMacroConversionNode*>(element))
            element = &conversion->Operand();
        // CheckArguments puts conversion nodes in place of arguments, so it needs the call
        // mutable, while the tree hands it out as const.
        auto& call = const_cast<CMacroFunctionCallNode&>(
            dynamic_cast<const CMacroFunctionCallNode&>(*element));
        CMacroFunction* function = fixture.environment.FindFunctionByName(call.Function()->name);
        // The compile has already reported on this call. Without the clear, its messages would mix
        // with those of the check below, such as the warning for h(2.5).
        fixture.sink.lines.clear();
        EXPECT_EQ(function->CheckArguments(fixture.environment, call.Arguments()), c.valid);
        // Fetched after the check, because the check may have replaced the node.
        const CMacroNode* first = call.Arguments()[0].get();
        const char* kind = dynamic_cast<const CMacroConversionNode*>(first)    ? "conversion"
                           : dynamic_cast<const CMacroLiteralListNode*>(first) ? "list"
                                                                               : "literal";
        EXPECT_STREQ(kind, c.converted);
        EXPECT_EQ(fixture.sink.lines, c.messages);
    }
}
