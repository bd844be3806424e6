#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <string>
#include <vector>

#include "Core/ValueList.h"
#include "Macro/MacroValues.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroFunction.h"
#include "Macro/RunMacroFile.h"
#include "Macro/RuntimeContext.h"
#include "MacroTestSupport.h"
#include "Support/FailureText.h"
#include "Support/TreeWalkOnly.h"

namespace {
std::vector<std::string> g_printed;
std::atomic<bool> g_cancel{false};

void Record(CMacroRuntimeContext& context, MList*)
{
    CMacroValueStack& stack = context.Stack();
    g_printed.push_back(stack.Entry(stack.Base()).list->ToText());
}

// Adds one to its argument in place and answers the new value: a built-in
// that writes what it was given.
void Bump(CMacroRuntimeContext& context, MList* result)
{
    MList* argument = context.GetArgument(0);
    const std::int32_t value = context.GetIntArgument(0) + 1;
    SetSingleValue<IntList>(argument, value);
    if (result)
        SetSingleValue<IntList>(result, value);
}

// Asks the run to stop, as a host's cancel would.
void Tick(CMacroRuntimeContext&, MList*)
{
    g_cancel = true;
}

const SystemFunctionEntry kRows[] = {
    {"void print(const int& v);", Record, nullptr},
    {"void printBool(const bool& v);", Record, nullptr},
    {"void printString(const string& v);", Record, nullptr},
    {"void printInts(const intList& v);", Record, nullptr},
    {"void tick();", Tick, nullptr},
    {"int bump(int n);", Bump, nullptr},
    {"int bumpReference(int& n);", Bump, nullptr},
    {"void printStrings(const stringList& v);", Record, nullptr},
};

struct SRunFixture
{
    explicit SRunFixture(const std::string& source)
    {
        g_printed.clear();
        compiled = environment.CompileString(source, "t");
    }

    CCollectingMacroSink sink;
    CMacroEnvironment environment{nullptr, &sink, kRows, std::size(kRows)};
    bool compiled = false;
};
}  // namespace

TEST(CMacroRuntimeContext, ArithmeticAndComparisonValues)
{
    struct Case
    {
        const char* statement;
        const char* printed;
    };
    const Case cases[] = {
        {"print(-7 / 2);", "[i: -3]"},
        {"print(-7 % 2);", "[i: -1]"},
        {"print(7 % -2);", "[i: 1]"},
        {"print(1 / 2);", "[i: 0]"},
        {"print(2147483647 + 1);", "[i: -2147483648]"},
        {"printBool(true == 2);", "[b: true]"},
        {"printBool(2 == true);", "[b: false]"},
        {"printBool(\"ab\" < \"b\");", "[b: true]"},
        {"printBool(\"B\" < \"a\");", "[b: true]"},
        {"printBool(\"a\" == \"A\");", "[b: false]"},
        {"print(1.9);", "[i: 1]"},
        {"print(-1.9);", "[i: -1]"},
        {"printBool(0.0);", "[b: false]"},
        {"printString(\"a\" + \"b\");", "[s: ab]"},
        {"printBool(false && 1 / 0 == 1);", "[b: false]"},
        {"printBool(true || 1 / 0 == 1);", "[b: true]"},
        {"print(true ? 3 : 4);", "[i: 3]"},
        {"int i = 2; i += 3; print(i);", "[i: 5]"},
        {"intList l = [i: 1, 2]; l = l; printInts(l);", "[i: 1, 2]"},
        {"intList l = [i: 1]; l += l; printInts(l);", "[i: 1, 1]"},
        {"intList l; for (int i in [i: 1, 2, 3]) l += i * i; printInts(l);", "[i: 1, 4, 9]"},
        {"int i = 0; while (i < 5) i += 2; print(i);", "[i: 6]"},
        {"int i = 9; do i += 1; while (false); print(i);", "[i: 10]"},
    };
    InBothForms([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.statement);
            SRunFixture run(std::string("void f() { ") + c.statement + " }");
            ASSERT_TRUE(run.compiled);
            CMacroRuntimeContext context(run.environment);
            EXPECT_TRUE(context.CallFunction("f", nullptr, {}));
            EXPECT_EQ(g_printed, std::vector<std::string>{c.printed});
            EXPECT_EQ(context.Stack().EntryCount(), 0);
        }
    });
}

TEST(CMacroRuntimeContext, RunTimeErrorsAtTheirLine)
{
    const std::string byZero = " Division by zero: the value right of / is 0. Give the divisor "
                               "another value, or test it before the division.";
    const std::string remainderByZero =
        " Modulus by zero: the divisor of the remainder is 0. Give it another value, or test it "
        "before taking the remainder.";
    const auto noValue = [](const std::string& name) {
        return " The variable \"" + name +
               "\" is read before it holds a value. Give it one before this line, in its "
               "declaration or by an assignment.";
    };
    struct SCase
    {
        const char* statement;
        std::string cause;  // after the place
    };
    const SCase cases[] = {
        {"int i = 1 / 0;", byZero},
        {"int i = 1 % 0;", remainderByZero},
        {"int z = 0; int i = 7 / z;", byZero},
        {"int z = 0; int i = 7 % z;", remainderByZero},
        {"real r = 1.0 / 0.0;", byZero},
        {"int i = -2147483647 - 1; i = i / -1;", ""},
        {"int i = -2147483647 - 1; i = i % -1;", ""},
        {"int i = 1e300;", ""},
        // An operand is read when its operator applies: the division to its
        // right fails first, not the unassigned variable.
        {"int i; i = i + 1 / 0;", byZero},
        {"int i; real r = i + 1.0 / 0.0;", byZero},
        // The variable read before it holds a value is named, whichever
        // operand of whichever operator it is.
        {"string s; s += \"b\";", noValue("s")},
        {"string s; string t = s + \"b\";", noValue("s")},
        {"string s; bool b = \"a\" < s;", noValue("s")},
        {"real rLength; real rWidth = 2; real rArea = rWidth * rLength;", noValue("rLength")},
    };
    InBothForms([&] {
        for (const SCase& c : cases) {
            SCOPED_TRACE(c.statement);
            SRunFixture run(std::string("void f()\n{\n  ") + c.statement + "\n}");
            ASSERT_TRUE(run.compiled);
            CMacroRuntimeContext context(run.environment);
            EXPECT_EQ(FailureText([&] { context.CallFunction("f", nullptr, {}); }),
                      "A runtime error occured while executing t, line 3." + c.cause);
            EXPECT_EQ(context.Stack().EntryCount(), 0);
            EXPECT_EQ(context.Stack().Base(), 0);
        }
    });
    SRunFixture unassigned("void f() { int i; i += 1; }");
    CMacroRuntimeContext context(unassigned.environment);
    EXPECT_EQ(FailureText([&] { context.CallFunction("f", nullptr, {}); }),
              "A runtime error occured while executing t, line 1." + noValue("i"));
}

// A variable operand is read when its operator applies, after the operands
// to its right ran; a computed operand, a conversion among them, holds the
// value it had when it ran.
TEST(CMacroRuntimeContext, OperandsReadWhenTheirOperatorApplies)
{
    struct Case
    {
        const char* statement;
        const char* printed;
    };
    const Case cases[] = {
        {"print(g + Bump());", "[i: 10]"},
        {"print(g * 1 + Bump());", "[i: 1]"},
        {"print(-g + Bump());", "[i: -1]"},
        {"print(g + BumpReal());", "[i: 1]"},
        {"printBool(g == Bump() + 10);", "[b: true]"},
        {"printBool(g < 5 && Bump() == 0 && g < 5);", "[b: false]"},
        {"g += Bump(); print(g);", "[i: 10]"},
        {"g = g + Bump(); print(g);", "[i: 10]"},
    };
    InBothForms([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.statement);
            SRunFixture run(std::string("int g = 1;\n"
                                        "int Bump() { g = 10; return 0; }\n"
                                        "real BumpReal() { g = 10; return 0.0; }\n"
                                        "void f() { ") +
                            c.statement + " }");
            ASSERT_TRUE(run.compiled);
            CMacroRuntimeContext context(run.environment);
            EXPECT_TRUE(context.CallFunction("f", nullptr, {}));
            EXPECT_EQ(g_printed, std::vector<std::string>{c.printed});
        }
    });
}

TEST(CMacroRuntimeContext, ReferenceParametersAndLiterals)
{
    SRunFixture run("void grow(intList& l) { l += 7; }\n"
                    "void keep(intList l) { l += 7; }\n"
                    "void f() { grow([i: 1]); grow([i: 1]); intList a = [i: 1]; keep(a); "
                    "printInts(a); grow(a); printInts(a); }\n"
                    "void g() { int i = 3; printBool(i == 3); }");
    ASSERT_TRUE(run.compiled);
    CMacroRuntimeContext context(run.environment);
    EXPECT_TRUE(context.CallFunction("f", nullptr, {}));
    EXPECT_EQ(g_printed, (std::vector<std::string>{"[i: 1]", "[i: 1, 7]"}));
    IntList caller;
    caller.Add(1);
    EXPECT_TRUE(context.CallFunction("grow", nullptr, {&caller}));
    EXPECT_EQ(caller.ToText(), "[i: 1, 7]");
    // A list of another class than the parameter's is refused.
    RealList wrong;
    EXPECT_FALSE(context.CallFunction("grow", nullptr, {&wrong}));
    EXPECT_FALSE(context.CallFunction("grow", nullptr, {}));
    EXPECT_EQ(run.sink.lines.back(), "t(1): error: grow - function prototype mismatch.");
}

TEST(CMacroRuntimeContext, CancelStopsAnEndlessLoop)
{
    SRunFixture run("void f() { while (true) { tick(); } }\nvoid g() { do { } while (true); }");
    ASSERT_TRUE(run.compiled);
    CMacroRuntimeContext context(run.environment);
    context.SetCancelFlag(&g_cancel);
    g_cancel = false;
    EXPECT_FALSE(context.CallFunction("f", nullptr, {}));
    EXPECT_EQ(context.Stack().EntryCount(), 0);
    EXPECT_FALSE(context.CallFunction("g", nullptr, {}));
    g_cancel = false;
}

TEST(RunMacroFile, MainReturnsTheKeysItBuilt)
{
    const char* source =
        "int calls = 10;\n"
        "string label = \"x\" + \"y\";\n"
        "int fact(int n) { calls += 1; if (n <= 1) return 1; return n * fact(n - 1); }\n"
        "void append(entityList& out, entity e) { out += e; }\n"
        "entityList main(entity t, entityList inputs)\n"
        "{\n"
        "  entityList out;\n"
        "  append(out, t);\n"
        "  for (entity e in inputs) out += e;\n"
        "  int i = 0;\n"
        "  while (i < 2) i += 1;\n"
        "  do i += 1; while (i < 4);\n"
        "  if (fact(4) == 24 && calls == 14 && label == \"xy\" && i == 4) append(out, t);\n"
        "  return out;\n"
        "}\n";
    CTemporaryFolder folder;
    const std::string path = folder.WriteBytes("run.mco", source);
    CCollectingMacroSink sink;
    EntityList inputs;
    inputs.Add(5);
    inputs.Add(6);
    for (int pass = 0; pass < 2; ++pass) {
        EntityList result;
        EXPECT_TRUE(RunMacroFile(nullptr, path, "main", 9, inputs, result, &sink));
        EXPECT_EQ(result.ToText(), "[e: 9, 5, 6, 9]");
    }
    EXPECT_EQ(sink.lines, std::vector<std::string>{});

    EntityList result;
    EXPECT_FALSE(RunMacroFile(nullptr, path, "other", 9, inputs, result, &sink));
    EXPECT_EQ(sink.lines.back(), "error: The macro file " + path +
                                     " defines no function \"other\", which the host calls to run "
                                     "it. Define it as entityList other(const entity& "
                                     "ekBoundaryPlan, const entityList& elSelectedPlans).");
    const std::string wrongMain =
        folder.WriteBytes("wrong.mco", "void main(int t, entityList inputs) { }");
    EXPECT_FALSE(RunMacroFile(nullptr, wrongMain, "main", 9, inputs, result, &sink));
    EXPECT_EQ(sink.lines.back(),
              wrongMain + "(1): error: The function \"main\" takes other arguments or returns "
                          "another type than the host passes and takes back. Declare it as "
                          "entityList main(const entity& ekBoundaryPlan, const entityList& "
                          "elSelectedPlans).");
    const std::string broken =
        folder.WriteBytes("broken.mco", "void main(entity t, entityList inputs) {");
    EXPECT_FALSE(RunMacroFile(nullptr, broken, "main", 9, inputs, result, &sink));
}

// A file whose scan passed over a mistake parses, but not as written: its
// "main" is not called, so a run does not end as if nothing were wrong.
TEST(RunMacroFile, AFileWhoseScanToldAnErrorIsNotRun)
{
    const std::string main = "entityList main(entity t, entityList inputs)\n{\n  entityList out;\n"
                             "  out += t;\n  return out;\n}\n";
    struct SCase
    {
        const char* what;
        std::string source;
        const char* told;
    };
    const SCase cases[] = {
        {"an include not found", "include \"missing.mco\"\n" + main,
         "(1): error: Failed to open include file missing.mco. No file of that name is in the "
         "folders includes are looked for in, "},
        {"a comment without its end", main + "/* left open\n",
         "(8): error: End of file found in comment: the comment opened with /* on line 7 has no "
         "*/. Close it with */ where it should end."},
        {"an invalid escape", "string s = \"C:\\Users\";\n" + main,
         "(1): error: Invalid escape character. \\U"},
        // What follows the lone quote is nothing, so the file parses.
        {"a string without its end", "string s = \"a\"; \"\n" + main,
         "(1): error: The string opened with \" on line 1 has no closing \" on its line"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CTemporaryFolder folder;
        const std::string path = folder.WriteBytes("scan.mco", c.source);
        EntityList inputs;
        EntityList result;
        CCollectingMacroSink sink;
        EXPECT_FALSE(RunMacroFile(nullptr, path, "main", 9, inputs, result, &sink));
        EXPECT_TRUE(result.IsEmpty());
        ASSERT_FALSE(sink.lines.empty());
        EXPECT_EQ(sink.lines.front().rfind(path + c.told, 0), 0u) << sink.lines.front();
    }
}

TEST(RunMacroFile, ARunTimeErrorReachesTheCaller)
{
    CTemporaryFolder folder;
    const std::string path = folder.WriteBytes(
        "fail.mco", "void main(entity t, entityList inputs)\n{\n  int i = 1 / 0;\n}\n");
    EntityList inputs;
    EntityList result;
    CCollectingMacroSink sink;
    EXPECT_EQ(FailureText([&] { RunMacroFile(nullptr, path, "main", 0, inputs, result, &sink); }),
              "A runtime error occured while executing " + path +
                  ", line 3. Division by zero: the value right of / is 0. Give the divisor another "
                  "value, or test it before the division.");
}

// Calls nested past the limit fail as a run-time error, leaving the stack
// as it was, instead of exhausting the native stack; calls within it run.
// Each activation reads its own parameters and locals, also where the same
// function runs nested in itself, is called at other heights of the stack
// (inside an expression, after other temporaries) and binds a reference to
// a local of its caller.
TEST(CMacroRuntimeContext, VariablesAreThoseOfTheirOwnActivation)
{
    SRunFixture run("void inc(int& r) { r = r + 1; }\n"
                    "int sum(int n) {\n"
                    "  if (n == 0) return 0;\n"
                    "  int a = n;\n"
                    "  { int b = a * 10; inc(b); a = b + sum(n - 1); }\n"
                    "  return a;\n"
                    "}\n"
                    "void f() { print(sum(3)); print(1 + 2 * sum(2)); "
                    "print(sum(1) + sum(2) * 100 + sum(0)); }");
    ASSERT_TRUE(run.compiled);
    CMacroRuntimeContext context(run.environment);
    EXPECT_TRUE(context.CallFunction("f", nullptr, {}));
    // sum(1) = 11, sum(2) = 21 + 11, sum(3) = 31 + 32.
    EXPECT_EQ(g_printed, (std::vector<std::string>{"[i: 63]", "[i: 65]", "[i: 3211]"}));
    IntList result;
    IntList three;
    three.Add(3);
    EXPECT_TRUE(context.CallFunction("sum", &result, {&three}));
    EXPECT_EQ(result.ToText(), "[i: 63]");
    EXPECT_EQ(context.Stack().EntryCount(), 0);
}

TEST(CMacroRuntimeContext, CallNestingIsLimited)
{
    SRunFixture run("int down(int n) { return n > 0 ? down(n - 1) + 1 : 0; }\n"
                    "int loop() { return loop(); }");
    ASSERT_TRUE(run.compiled);
    CMacroRuntimeContext context(run.environment);
    IntList depth;
    IntList within;
    within.Add(CMacroRuntimeContext::kMaxCallDepth - 2);
    EXPECT_TRUE(context.CallFunction("down", &depth, {&within}));
    EXPECT_EQ(depth.Elements().front(), CMacroRuntimeContext::kMaxCallDepth - 2);
    IntList endless;
    EXPECT_FALSE(FailureText([&] { context.CallFunction("loop", &endless, {}); }).empty());
    EXPECT_EQ(context.Stack().EntryCount(), 0);
    EXPECT_TRUE(context.CallFunction("down", &depth, {&within})) << "the count unwound";
}

// A call finds the function its name stands for when it runs: one defined
// after the caller, one defined again after a removal, and, where a
// parameter bears the function's name, the parameter; a local of that name
// is a redefinition, and its function never runs. The temporary functions
// of ExecuteCode come and go around the user's.
TEST(CMacroRuntimeContext, CallsReachTheFunctionTheirNameStandsFor)
{
    SRunFixture run("int F();\n"
                    "int Later() { return F(); }\n"
                    "int F() { return 1; }\n"
                    "int Twice() { return F() + F(); }\n"
                    "int Shadowed() { int F = 5; return F; }\n"
                    "int Parameter(int F) { return F + 1; }\n");
    ASSERT_TRUE(run.compiled) << ::testing::PrintToString(run.sink.lines);
    CMacroRuntimeContext context(run.environment);
    const auto call = [&](const char* name, std::initializer_list<MList*> arguments = {}) {
        IntList result;
        if (!context.CallFunction(name, &result, arguments) || result.Size() != 1)
            return -1;
        return result.Elements().front();
    };
    EXPECT_EQ(call("Later"), 1);
    EXPECT_EQ(call("Twice"), 2);
    EXPECT_EQ(call("Shadowed"), -1);
    EXPECT_EQ(run.sink.lines.back(), "t(5): error: Function Shadowed could not be compiled.");
    IntList four;
    four.Add(4);
    EXPECT_EQ(call("Parameter", {&four}), 5);

    ASSERT_TRUE(run.environment.RemoveFunction("F"));
    EXPECT_EQ(FailureText([&] { call("Later"); }),
              "A runtime error occured while executing t, line 2.");
    ASSERT_TRUE(run.environment.CompileString("int F() { return 7; }", "u"));
    EXPECT_EQ(call("Later"), 7);
    EXPECT_EQ(call("Twice"), 14);

    IntList nested;
    ASSERT_TRUE(context.ExecuteCode(&nested, "Twice() + 1", "int"));
    EXPECT_EQ(nested.Elements().front(), 15);
    ASSERT_TRUE(run.environment.CompileString("int Outer() { int n = 0; return n; }", "v"));
    EXPECT_EQ(call("Outer"), 0);
}

// What calls, returns and blocks hand over between their lists: each case's
// function f prints what it sees, or fails with the message given.
TEST(CMacroRuntimeContext, CallsAndBlocksKeepWhatEachListHolds)
{
    struct Case
    {
        const char* source;
        std::vector<std::string> printed;
        const char* failure;  // null when f runs to its end
    };
    const Case cases[] = {
        // A built-in that writes a value parameter writes its own copy; one
        // that writes a reference writes the caller's variable, but never a
        // literal.
        {"void f() { int n = 5; print(bump(n)); print(n); print(bump(n + 1)); print(bump(5)); "
         "print(bump(5)); }",
         {"[i: 6]", "[i: 5]", "[i: 7]", "[i: 6]", "[i: 6]"},
         nullptr},
        {"void f() { int n = 5; bumpReference(n); print(n); print(bumpReference(5)); "
         "print(bumpReference(5)); print(5); }",
         {"[i: 6]", "[i: 6]", "[i: 6]", "[i: 5]"},
         nullptr},
        // A returned local, a local given a computed value and a computed
        // argument each take over a list; the next call starts from empty.
        {"stringList gather(string s) { stringList l; l += s; return l; }\n"
         "string tagged(string s) { string t = s + \"!\"; return t; }\n"
         "void f() { printStrings(gather(\"a\")); printStrings(gather(tagged(\"b\"))); "
         "string u = tagged(\"c\"); printString(u); printString(tagged(u)); printString(u); }",
         {"[s: a]", "[s: b!]", "[s: c!]", "[s: c!!]", "[s: c!]"},
         nullptr},
        {"string kept(string& s) { return s; }\n"
         "void f() { string u = \"x\"; printString(kept(u)); printString(u); }",
         {"[s: x]", "[s: x]"},
         nullptr},
        // A block's locals go when it closes: the next block's locals take
        // their places empty, and a loop's body starts each pass afresh.
        {"void f() { int i = 0; while (i < 2) { { intList b; b += i; printInts(b); } "
         "{ intList c; c += 9; printInts(c); } i = i + 1; } }",
         {"[i: 0]", "[i: 9]", "[i: 1]", "[i: 9]"},
         nullptr},
        // Run-time errors keep the file and line of the node that raised them,
        // in a built-in's argument or in a function called.
        {"void f()\n{\n  print(1 / 0);\n}",
         {},
         "A runtime error occured while executing t, line 3. Division by zero: the value right of "
         "/ is 0. Give the divisor another value, or test it before the division."},
        {"int g(int x)\n{\n  return x / 0;\n}\nvoid f() { print(g(1)); }",
         {},
         "A runtime error occured while executing t, line 3. Division by zero: the value right of "
         "/ is 0. Give the divisor another value, or test it before the division. Called from t, "
         "line 5."},
        {"int down(int n) { return down(n + 1); }\nvoid f() { print(down(0)); }",
         {},
         "A runtime error occured while executing t, line 1. Called from t, line 1. Called "
         "from t, line 2."},
    };
    InBothForms([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.source);
            SRunFixture run(c.source);
            ASSERT_TRUE(run.compiled);
            CMacroRuntimeContext context(run.environment);
            if (c.failure)
                EXPECT_EQ(FailureText([&] { context.CallFunction("f", nullptr, {}); }), c.failure);
            else
                EXPECT_TRUE(context.CallFunction("f", nullptr, {}));
            EXPECT_EQ(g_printed, c.printed);
            EXPECT_EQ(context.Stack().EntryCount(), 0);
            EXPECT_EQ(context.Stack().Base(), 0);
        }
    });
}
