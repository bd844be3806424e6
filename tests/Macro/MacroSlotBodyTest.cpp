#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "Core/ValueList.h"
#include "Macro/MacroFunction.h"
#include "Macro/MacroSlotBody.h"
#include "Macro/RuntimeContext.h"
#include "MacroTestSupport.h"
#include "Support/FailureText.h"

namespace {
#define kDivisionByZero                                                                            \
    " Division by zero: the value right of / is 0. Give the divisor another value, or test it "    \
    "before the division."
#define kModulusByZero                                                                             \
    " Modulus by zero: the divisor of the remainder is 0. Give it another value, or test it "      \
    "before taking the remainder."
// What a read of a variable that holds no value adds to the place.
#define kNoValue(name)                                                                             \
    " The variable \"" name "\" is read before it holds a value. Give it one before this "         \
    "line, in its declaration or by an assignment."
// What a call of f answers: its result list as text, or the error's text.
// An int result list holds 7 before the call, so that a function that ends
// without a return shows it.
std::string Outcome(SMacroFixture& fixture, char type, std::initializer_list<MList*> arguments)
{
    CMacroRuntimeContext context(fixture.environment);
    IntList ints;
    ints.Add(7);
    RealList reals;
    BoolList bools;
    StringList strings;
    MList* result = type == 'i'   ? static_cast<MList*>(&ints)
                    : type == 'r' ? static_cast<MList*>(&reals)
                    : type == 's' ? static_cast<MList*>(&strings)
                                  : &bools;
    std::string text;
    const std::string failure = FailureText([&] {
        text = context.CallFunction("f", result, arguments) ? result->ToText() : "<false>";
    });
    EXPECT_EQ(context.Stack().EntryCount(), 0);
    EXPECT_EQ(context.Stack().Base(), 0);
    return failure == "<no exception>" ? text : failure;
}

struct SSlotCase
{
    const char* type;  // the return type
    const char* body;  // the statements, from line 3 of the source on
    const char* outcome;
};

// Each body runs as it stands, which takes the slot form, and again with a
// sorted list local, which keeps the function to the tree walk: both must answer
// what the language answers.
const SSlotCase kCases[] = {
    {"int", "int i = 0; int n = 0; while (i < 100) { n = n + i % 7; i = i + 1; } return n;",
     "[i: 295]"},
    {"int", "int i = 9; do i += 1; while (i < 5); return i;", "[i: 10]"},
    {"int", "int i = 2147483647; i = i + 1; return i;", "[i: -2147483648]"},
    {"int", "int i = 2147483647; i += 1; return i;", "[i: -2147483648]"},
    {"int", "int i = -2147483647 - 1; return -i;", "[i: -2147483648]"},
    {"int", "int i = 65536; return i * i + 3;", "[i: 3]"},
    {"int", "return -7 / 2 + 10 * (7 % -2) + 100 * (-7 % 2);", "[i: -93]"},
    {"real", "int i = 7; real r = 1; return r * i / 2;", "[r: 3.5]"},
    {"int", "real r = -7.9; int i = r; return i + 7.9;", "[i: 0]"},
    {"bool", "real r = 0.0; bool b = r; bool c = 2; return b || !c;", "[b: false]"},
    {"real", "bool b = true; real r = b; r += 0.25; return r;", "[r: 1.25]"},
    {"bool", "bool b = false && 1 / 0 == 1; return b || true || 1 % 0 == 0;", "[b: true]"},
    {"bool", "return 1.5 <= 1.5 && 2 > 1 && true != false && !(3 >= 4);", "[b: true]"},
    {"int", "int i = 3; return i > 2 ? i * 2 : i;", "[i: 6]"},
    // A value never assigned is none: returned or copied it stays none,
    // read by an operator it is the error at its statement, which names it.
    {"int", "int i; return i;", "[i: ]"},
    {"int", "int i; int j = i; real r = j; int k = true ? i : 1; return k;", "[i: ]"},
    {"int",
     "int k = 0; int r = 0; while (k < 2) { int x; if (k == 0) x = 5; else r = x; "
     "k += 1; } return r;",
     "[i: ]"},
    {"int", "int i; return i + 1;",
     "A runtime error occured while executing t, line 3." kNoValue("i")},
    {"int", "int i; i += 1; return i;",
     "A runtime error occured while executing t, line 3." kNoValue("i")},
    {"real", "real r; real s = 1;\ns += r; return s;",
     "A runtime error occured while executing t, line 4." kNoValue("r")},
    {"int", "bool b; if (b) return 1; return 0;",
     "A runtime error occured while executing t, line 3." kNoValue("b")},
    {"int", "int i = 1; int j;\nwhile (i < 3) i = i * j;",
     "A runtime error occured while executing t, line 4." kNoValue("j")},
    {"int", "int nFirst; int nSecond; return nFirst < nSecond ? 1 : -nSecond;",
     "A runtime error occured while executing t, line 3." kNoValue("nFirst")},
    {"real", "real r; return -r;",
     "A runtime error occured while executing t, line 3." kNoValue("r")},
    {"int", "int i = 0; while (true) {\n  i = i + 1;\n  if (i == 3) return i / 0;\n}",
     "A runtime error occured while executing t, line 5." kDivisionByZero},
    {"int", "int i; i = i + 1 % 0;",
     "A runtime error occured while executing t, line 3." kModulusByZero},
    {"int", "int i = -2147483647 - 1;\nreturn i / -1;",
     "A runtime error occured while executing t, line 4."},
    {"int", "int i = -2147483647 - 1;\nreturn i % -1;",
     "A runtime error occured while executing t, line 4."},
    {"real", "real r = 1.0;\n\nr = r / 0.0; return r;",
     "A runtime error occured while executing t, line 5." kDivisionByZero},
    {"int", "real r = 1e300;\nint i = r;", "A runtime error occured while executing t, line 4."},
    {"int", "int i = 1;", "[i: 7]"},  // no return: the caller's list stays
};
}  // namespace

TEST(CMacroSlotBody, AnswersAsTheTreeWalk)
{
    for (const SSlotCase& c : kCases) {
        for (const bool slots : {true, false}) {
            SCOPED_TRACE(std::string(c.body) + (slots ? " (slots)" : " (tree)"));
            SMacroFixture fixture;
            const std::string source = std::string(c.type) + " f()\n{\n" +
                                       (slots ? "" : "sorted intList tree; ") + c.body + "\n}\n";
            ASSERT_TRUE(fixture.environment.CompileString(source, "t"))
                << ::testing::PrintToString(fixture.sink.lines);
            const CMacroFunction* function = fixture.environment.FindFunctionByName("f");
            ASSERT_TRUE(function && function->IsCompiled());
            EXPECT_EQ(function->SlotBody() != nullptr, slots);
            EXPECT_EQ(Outcome(fixture, c.type[0], {}), c.outcome);
        }
    }
}

// The constructs of the post programs: strings, points and entities kept in
// lists, globals, and calls of functions and built-ins. Every function of a
// source is written with "@" where its body starts: each case runs with the
// mark dropped, which takes the slot form for every function, and again
// with the mark a sorted list local, which keeps every function to the tree
// walk.
struct SWideCase
{
    const char* type;  // of f
    const char* source;
    const char* outcome;
};

const SWideCase kWideCases[] = {
    // Strings kept from call to call: longer and shorter than before, and
    // a local that is empty again at each entry.
    {"string",
     "string Pad(string s, int n) {@ string t = s; while (StringLength(t) < n) t = t + \".\";"
     " return t; }\n"
     "string f() {@ string a = Pad(\"ab\", 5); string b = Pad(\"abcdefghijklmnopqrstuvwxyz\", 3);"
     " return a + \"|\" + b + \"|\" + Pad(\"\", 2) + \"|\" + Pad(\"x\", 0); }",
     "[s: ab...|abcdefghijklmnopqrstuvwxyz|..|x]"},
    // A body too long to be taken into its caller runs as a call of its own.
    {"string",
     "string Long(string s, int n) {@ string t = s; int i = 0; while (i < n) { t = t + s;"
     " i = i + 1; } if (n == 0) return \"none\"; return t; }\n"
     "string f() {@ return Long(\"ab\", 2) + Long(\"x\", 0) + Long(\"yz\", 1); }",
     "[s: abababnoneyzyz]"},
    {"string",
     "string Last(bool b) {@ string s; if (b) s = \"a value longer than a short string\";"
     " return s; }\n"
     "string f() {@ int i = 0; while (i < 3) { string s = Last(i == 0); if (i == 2) return s;"
     " i = i + 1; } return \"?\"; }",
     "[s: ]"},
    {"string",
     "string None(bool b) {@ if (b) return \"x\"; }\n"
     "string f() {@ string s = None(true) + None(true); return s + None(false); }",
     "A runtime error occured while executing t, line 2."},
    {"int", "int f() {@ string s; return StringLength(s); }",
     "A runtime error occured while executing t, line 1."},
    // Numbers formatted into a call's value, which a slot keeps from call to
    // call: longer and shorter texts, halves, a value that rounds to -0, and
    // a decimal symbol read from the very string the value goes to.
    {"string",
     "string N(real r, int d) {@ return RealToString(r, d, false, \".\", true, false); }\n"
     "string f() {@ string s = \",\"; s = RealToString(1.25, 2, false, s, false, false);"
     " return N(-1234567.891, 1) + \"|\" + N(2.5, 0) + \"|\" + N(0.125, 2) + \"|\" +"
     " N(-0.00004, 4) + \"|\" + N(1e20, 2) + \"|\" + N(-0.5, 0) + \"|\" + s + \"|\" +"
     " RealToString(-3, 1, true, \"<>\", false, true) + DistanceToString(5e-5, 4, true,"
     " \".\", true, false); }",
     "[s: -1234567.9|2|0.12|0|100000000000000000000|0|1,25|-3<>0+0.0001]"},
    // Points as parameters, results and built-in arguments.
    {"real",
     "point Shift(point p, real d) {@ real x = GetXPosition(p) + d;"
     " return MakePoint(x, GetYPosition(p), GetZPosition(p)); }\n"
     "real f() {@ point p = MakePoint(1, 2, 3); point q = Shift(p, 0.5); q = Shift(q, 0.25);"
     " return GetXPosition(q) * 10 + GetXPosition(p) + GetZPosition(q) / 4; }",
     "[r: 19.25]"},
    // Globals: read when their operator applies, written in place, shadowed
    // by a parameter of the same name.
    {"int",
     "int g = 1;\nint Bump() {@ g = 10; return 0; }\n"
     "int f() {@ int a = g + Bump(); g = 1; bool b = g == Bump() + 10; g = 1;"
     " int c = g * 1 + Bump(); return a * 100 + c * 10 + b; }",
     "[i: 1011]"},
    {"string",
     "string gs = \"global\";\nint gi;\n"
     "string Echo(string gs) {@ gs = gs + \"!\"; return gs; }\n"
     "string f() {@ string a = Echo(\"local\"); gi = StringLength(gs); return a + gs + "
     "IntToString(gi); }",
     "[s: local!global6]"},
    {"int", "int gi;\nint f() {@ return gi + 1; }",
     "A runtime error occured while executing t, line 2." kNoValue("gi")},
    {"bool", "bool f() {@\nstring s; string t = \"a\";\nreturn t == s; }",
     "A runtime error occured while executing t, line 3." kNoValue("s")},
    {"string", "string f() {@\nstring s;\nreturn \"a\" + s + \"b\"; }",
     "A runtime error occured while executing t, line 3." kNoValue("s")},
    // By value a callee's writes stay its own; by reference they reach the
    // caller's variable, also one kept in a value slot.
    {"string",
     "int Bump(int n, string s) {@ n = n + 1; s = s + \"x\"; return n + StringLength(s); }\n"
     "void Inc(int& n, string& s) { n = n + 1; s = s + \"y\"; }\n"
     "string f() {@ int n = 1; string s = \"ab\"; int k = Bump(n, s); Inc(n, s); Inc(n, s);"
     " return IntToString(n) + s + IntToString(k); }",
     "[s: 3abyy5]"},
    // An argument that is a variable is read when the callee binds it: a
    // later argument that changes it has run by then.
    {"int",
     "int Set(int& n) { n = 10; return 0; }\nint Sum(int a, int b) {@ return a + b; }\n"
     "int f() {@ int x = 1; int y = Sum(x, Set(x)); x = 1; return y * 100 + x + Set(x); }",
     "[i: 1001]"},
    // A computed value or a function's own variable goes where it is
    // returned or passed without a copy: texts longer and shorter than the
    // place they go to, taken in or called, and the variable still read
    // afterwards holds its own value.
    {"string",
     "string Word(int n) {@ string s = \"a text longer than a short one \" + IntToString(n);"
     " if (n % 2 == 1) s = IntToString(n); return s; }\n"
     "string Twice(string s) {@ s = s + s; return s; }\n"
     "string TwiceCalled(string s) {@ int k = 0; k = k + 1; k = k + 1; s = s + s; return s; }\n"
     "string f() {@ int i = 0; string out = \"\"; while (i < 4) { string w = Word(i);"
     " out = out + Twice(Word(i) + \"|\") + TwiceCalled(w + \"/\") + w + \";\"; i = i + 1; }"
     " return out; }",
     "[s: a text longer than a short one 0|a text longer than a short one 0|"
     "a text longer than a short one 0/a text longer than a short one 0/"
     "a text longer than a short one 0;1|1|1/1/1;a text longer than a short one 2|"
     "a text longer than a short one 2|a text longer than a short one 2/"
     "a text longer than a short one 2/a text longer than a short one 2;3|3|3/3/3;]"},
    {"string",
     "string Same(string s) {@ return s; }\n"
     "string f() {@ string out = \"\"; int i = 0; while (i < 2) { string a = \"x\";"
     " if (i == 1) a = \"a first text longer than a short one\"; string b = Same(a);"
     " out = out + a + \"|\" + b + \"|\" + Same(b + \"!\") + \";\"; i = i + 1; }"
     " return out + Same(Same(\"y\")); }",
     "[s: x|x|x!;a first text longer than a short one|a first text longer than a short one|"
     "a first text longer than a short one!;y]"},
    // A literal or a global returned keeps its value for the next use.
    {"string",
     "string gLong = \"a global text longer than a short one\";\n"
     "string Lit(bool b) {@ if (b) return \"a literal text longer than a short one\"; return "
     "\"s\"; }\n"
     "string Glob(bool b) {@ if (b) return gLong; return \"t\"; }\n"
     "string f() {@ string out = \"\"; int i = 0; while (i < 3) {"
     " out = out + Lit(i > 0) + Glob(i > 0) + \"|\"; i = i + 1; } return out + gLong; }",
     "[s: st|a literal text longer than a short onea global text longer than a short one|"
     "a literal text longer than a short onea global text longer than a short one|"
     "a global text longer than a short one]"},
    // Computed values given to a built-in's value parameters.
    {"string",
     "string f() {@ string s = \"abcdefgh\"; return Left(s, StringLength(\"ab\") + 1) + \"|\" +"
     " Mid(s + \"ij\", 1 + 1, StringLength(\"xyz\")) + \"|\" + IntToString(Find(s, \"e\", 2 * 1)); "
     "}",
     "[s: abc|cde|4]"},
    // Errors name the line of the function they happen in; the depth limit
    // names the function.
    {"int", "int Div(int a, int b) {@\nreturn a / b;\n}\nint f() {@\nreturn Div(1, 0);\n}",
     "A runtime error occured while executing t, line 2." kDivisionByZero
     " Called from t, line 5."},
    {"string",
     "string Rec(string s) {@ return Rec(s + \"a\"); }\nstring f() {@ return Rec(\"\"); }",
     "A runtime error occured while executing t, line 1. Called from t, line 1. Called from t, "
     "line 2."},
    {"int",
     "int Deep(int n) {@ if (n == 0) return 0; return Deep(n - 1) + 1; }\n"
     "int f() {@ return Deep(900); }",
     "[i: 900]"},
};

TEST(CMacroSlotBody, WiderFormAnswersAsTheTreeWalk)
{
    for (const SWideCase& c : kWideCases) {
        for (const bool slots : {true, false}) {
            SCOPED_TRACE(std::string(c.source) + (slots ? " (slots)" : " (tree)"));
            SMacroFixture fixture;
            std::string source;
            for (const char* at = c.source; *at; ++at)
                source += *at == '@' ? (slots ? "" : "sorted intList tree; ") : std::string(1, *at);
            ASSERT_TRUE(fixture.environment.CompileString(source, "t"))
                << ::testing::PrintToString(fixture.sink.lines);
            ASSERT_TRUE(fixture.sink.lines.empty()) << ::testing::PrintToString(fixture.sink.lines);
            const CMacroFunction* function = fixture.environment.FindFunctionByName("f");
            ASSERT_TRUE(function && function->IsCompiled());
            EXPECT_EQ(function->SlotBody() != nullptr, slots);
            EXPECT_EQ(Outcome(fixture, c.type[0], {}), c.outcome);
        }
    }
}

// Native code that calls a function again with the same lists gets each
// call's own value, and its argument lists stay as they were.
TEST(CMacroSlotBody, NativeCallsKeepTheirListsApart)
{
    for (const bool slots : {true, false}) {
        SCOPED_TRACE(slots ? "slots" : "tree");
        SMacroFixture fixture;
        const std::string mark = slots ? "" : "sorted intList tree; ";
        ASSERT_TRUE(fixture.environment.CompileString(
            "string g(string s) {" + mark +
                " string t = s + \" and a tail longer than a short text\"; return t; }",
            "t"));
        EXPECT_EQ(fixture.environment.FindFunctionByName("g")->SlotBody() != nullptr, slots);
        CMacroRuntimeContext context(fixture.environment);
        StringList argument;
        argument.Add("first");
        StringList result;
        ASSERT_TRUE(context.CallFunction("g", &result, {&argument}));
        EXPECT_EQ(result.ToText(), "[s: first and a tail longer than a short text]");
        argument.SetSingle("x");
        ASSERT_TRUE(context.CallFunction("g", &result, {&argument}));
        EXPECT_EQ(result.ToText(), "[s: x and a tail longer than a short text]");
        EXPECT_EQ(argument.ToText(), "[s: x]");
        EXPECT_EQ(context.Stack().EntryCount(), 0);
    }
}

// A function defined anew after a first call, as the code-running built-ins
// do, is the one the next call runs, whichever form either has; so is a
// global the run has no list for, which fails as it does on the tree walk.
TEST(CMacroSlotBody, CallsFollowFunctionsDefinedAnew)
{
    for (const bool slots : {true, false}) {
        SCOPED_TRACE(slots ? "slots" : "tree");
        SMacroFixture fixture;
        const std::string mark = slots ? "" : "sorted intList tree; ";
        ASSERT_TRUE(fixture.environment.CompileString(
            "string F(string s) {" + mark +
                " return s + \"1\"; }\n"
                "string G() {" +
                mark + " string s = F(\"a\"); return s + F(\"b\"); }\n",
            "t"));
        CMacroRuntimeContext context(fixture.environment);
        StringList result;
        EXPECT_TRUE(context.CallFunction("G", &result, {}));
        EXPECT_EQ(result.ToText(), "[s: a1b1]");
        ASSERT_TRUE(fixture.environment.RemoveFunction("F"));
        // The new F keeps to the tree walk whatever G's form.
        ASSERT_TRUE(fixture.environment.CompileString(
            "string F(string s) { sorted intList tree; return s + \"22\"; }", "u"));
        EXPECT_TRUE(context.CallFunction("G", &result, {}));
        EXPECT_EQ(result.ToText(), "[s: a22b22]");
        ASSERT_TRUE(fixture.environment.RemoveFunction("F"));
        // One of another signature gets a copy its class cannot take.
        ASSERT_TRUE(fixture.environment.CompileString("int F(int n) { return n; }", "v"));
        EXPECT_EQ(
            MaskedLine(FailureText([&] { context.CallFunction("G", &result, {}); }),
                       "Core\\ValueList"),
            "Record is not of the expected type. [exception thrown from Core\\ValueList, line N.]");
        ASSERT_TRUE(fixture.environment.CompileString(
            "int late = 4;\nint H() {" + mark + " return late; }", "w"));
        IntList value;
        EXPECT_EQ(FailureText([&] { context.CallFunction("H", &value, {}); }),
                  "A runtime error occured while executing w, line 2.");
        EXPECT_EQ(context.Stack().EntryCount(), 0);
    }
}

// Parameters are copies in slots; a list of more than one value given for a
// singlet from native code is more than a slot holds, so that call runs on
// the tree, with the same answer.
TEST(CMacroSlotBody, ParametersAreCopiesOfTheArguments)
{
    SMacroFixture fixture;
    ASSERT_TRUE(fixture.environment.CompileString(
        "int f(int a, real r, bool b) { a = a + 1; if (b) return a; return r; }", "t"));
    ASSERT_NE(fixture.environment.FindFunctionByName("f")->SlotBody(), nullptr);
    IntList a;
    a.Add(4);
    RealList r;
    r.Add(2.5);
    BoolList yes;
    yes.Add(true);
    BoolList no;
    no.Add(false);
    EXPECT_EQ(Outcome(fixture, 'i', {&a, &r, &yes}), "[i: 5]");
    EXPECT_EQ(Outcome(fixture, 'i', {&a, &r, &no}), "[i: 2]");
    EXPECT_EQ(a.ToText(), "[i: 4]");
    IntList two;
    two.Add(1);
    two.Add(2);
    EXPECT_EQ(Outcome(fixture, 'i', {&two, &r, &yes}),
              "A runtime error occured while executing t, line 1.");
    BoolList none;
    EXPECT_EQ(Outcome(fixture, 'i', {&a, &r, &none}),
              "A runtime error occured while executing t, line 1." kNoValue("b"));
    ASSERT_TRUE(fixture.environment.CompileString("int g(int a) { return a; }", "u"));
    CMacroRuntimeContext context(fixture.environment);
    IntList result;
    EXPECT_TRUE(context.CallFunction("g", &result, {&two}));
    EXPECT_EQ(result.ToText(), "[i: 1, 2]");
}

// Each function object has its own body: one removed and defined again, a
// prototype given its body, a parameter named like a function.
TEST(CMacroSlotBody, CallsReachTheBodyOfTheirFunction)
{
    SMacroFixture fixture;
    ASSERT_TRUE(fixture.environment.CompileString("int F();\n"
                                                  "int G() { return F() + 1; }\n"
                                                  "int F() { return 1; }\n"
                                                  "int f(int F) { return F * 10; }\n",
                                                  "t"));
    ASSERT_NE(fixture.environment.FindFunctionByName("F")->SlotBody(), nullptr);
    IntList three;
    three.Add(3);
    EXPECT_EQ(Outcome(fixture, 'i', {&three}), "[i: 30]");
    CMacroRuntimeContext context(fixture.environment);
    IntList result;
    EXPECT_TRUE(context.CallFunction("G", &result, {}));
    EXPECT_EQ(result.ToText(), "[i: 2]");
    ASSERT_TRUE(fixture.environment.RemoveFunction("F"));
    ASSERT_TRUE(fixture.environment.CompileString("int F() { return 7; }", "u"));
    EXPECT_TRUE(context.CallFunction("G", &result, {}));
    EXPECT_EQ(result.ToText(), "[i: 8]");
}

// The nesting limit and the host's cancel hold for slot bodies too.
TEST(CMacroSlotBody, LimitsAndCancelStand)
{
    SMacroFixture fixture;
    ASSERT_TRUE(fixture.environment.CompileString(
        "int loop() { return loop(); }\nvoid spin() { int i = 0; while (true) i += 1; }", "t"));
    ASSERT_NE(fixture.environment.FindFunctionByName("spin")->SlotBody(), nullptr);
    CMacroRuntimeContext context(fixture.environment);
    IntList result;
    EXPECT_EQ(FailureText([&] { context.CallFunction("loop", &result, {}); }),
              "A runtime error occured while executing t, line 1. Called from t, line 1.");
    // Whether the stop comes before the call or during the loop, it ends it.
    std::atomic<bool> cancel{false};
    context.SetCancelFlag(&cancel);
    std::thread stopper([&] { cancel = true; });
    EXPECT_FALSE(context.CallFunction("spin", nullptr, {}));
    stopper.join();
    EXPECT_EQ(context.Stack().EntryCount(), 0);
}
