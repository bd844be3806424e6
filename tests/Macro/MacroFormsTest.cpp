#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/ValueList.h"
#include "Macro/MacroFunction.h"
#include "Macro/RuntimeContext.h"
#include "MacroTestSupport.h"
#include "Support/FailureText.h"
#include "Support/TreeWalkOnly.h"

// The slot form of function bodies promises to do what the tree walk does:
// every macro here runs both ways, and the two must answer the same value,
// the same error and the same compile messages.

namespace {
struct SOutcome
{
    std::string text;       // messages, then the value or the error
    bool slotForm = false;  // f ran on slots
};

MList* ResultList(char type, IntList& ints, RealList& reals, BoolList& bools, StringList& strings)
{
    switch (type) {
    case 'i':
        return &ints;
    case 'r':
        return &reals;
    case 's':
        return &strings;
    default:
        return &bools;
    }
}

// What compiling source and calling each of the functions named, with no
// arguments, answers. The result list holds a value before each call, so
// that a body that ends without a return shows it.
SOutcome Run(const std::string& source, char type, const std::vector<std::string>& functions)
{
    SMacroFixture fixture;
    SOutcome outcome;
    const bool compiled = fixture.environment.CompileString(source, "t");
    for (const std::string& line : fixture.sink.lines)
        outcome.text += line + "\n";
    if (!compiled)
        return outcome;
    CMacroRuntimeContext context(fixture.environment);
    for (const std::string& name : functions) {
        const CMacroFunction* function = fixture.environment.FindFunctionByName(name.c_str());
        outcome.slotForm |= function && function->SlotBody();
        IntList ints;
        ints.Add(7);
        RealList reals;
        BoolList bools;
        StringList strings;
        MList* result = ResultList(type, ints, reals, bools, strings);
        const std::string failure = FailureText([&] {
            outcome.text += name + ": ";
            outcome.text += context.CallFunction(name, result, {}) ? result->ToText() : "<false>";
        });
        if (failure != "<no exception>")
            outcome.text += failure;
        outcome.text += "\n";
    }
    return outcome;
}

// Both forms answer the same; answers whether the slot form ran one of the
// functions.
bool ExpectSameInBothForms(const std::string& source, char type,
                           const std::vector<std::string>& functions = {"f"})
{
    SCOPED_TRACE(source);
    const SOutcome slots = Run(source, type, functions);
    SOutcome treeWalk;
    {
        const STreeWalkOnly off;
        treeWalk = Run(source, type, functions);
    }
    EXPECT_FALSE(treeWalk.slotForm);
    EXPECT_EQ(slots.text, treeWalk.text);
    return slots.slotForm;
}

struct SValue
{
    std::string type;  // the keyword
    const char* text;  // source of the value
};

// Values at the edges of each type: zero of both signs, the int limits, a
// real that overflows to infinity and the not-a-number after it.
const SValue kValues[] = {
    {"int", "0"},
    {"int", "1"},
    {"int", "-1"},
    {"int", "7"},
    {"int", "-7"},
    {"int", "2147483647"},
    {"int", "(-2147483647 - 1)"},
    {"real", "0.0"},
    {"real", "-0.0"},
    {"real", "2.5"},
    {"real", "-7.9"},
    {"real", "(1e308 * 10.0)"},
    {"real", "(1e308 * 10.0 - 1e308 * 10.0)"},
    {"bool", "true"},
    {"bool", "false"},
};

const char* const kBinary[] = {
    "+", "-", "*", "/", "%", "==", "!=", "<", "<=", ">", ">=", "&&", "||"};

// The declared type of a binary operation's value: what the check makes of
// the operands where it accepts them (any other pair is refused by both
// forms alike, with the same messages).
const char* ValueType(const std::string& op, const std::string& a, const std::string& b)
{
    if (op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=" ||
        op == "&&" || op == "||")
        return "bool";
    if (a == "real" || b == "real")
        return "real";
    return a == "bool" ? "bool" : "int";
}

char Letter(const std::string& type)
{
    return type == "int" ? 'i' : (type == "real" ? 'r' : 'b');
}
}  // namespace

// Every operator on every pair of edge values, with the operands as
// locals, as literals, as the parameters of a callee whose body is taken
// into the caller's, and read by a conversion into another local: one
// source for each operator, pair of types and shape, a function for each
// pair of values.
TEST(MacroForms, OperatorsOnEdgeValuesAnswerAlike)
{
    const std::string types[] = {"int", "real", "bool"};
    bool slotsRan = false;
    for (const std::string op : kBinary)
        for (const std::string& typeA : types)
            for (const std::string& typeB : types) {
                const std::string type = ValueType(op, typeA, typeB);
                const std::string expression = "a " + op + " b";
                std::string locals;
                std::string literals;
                std::string callee =
                    type + " g(" + typeA + " a, " + typeB + " b) { return " + expression + "; }\n";
                std::string converted;
                std::vector<std::string> functions;
                for (const SValue& a : kValues)
                    for (const SValue& b : kValues) {
                        if (a.type != typeA || b.type != typeB)
                            continue;
                        const std::string f = "f" + std::to_string(functions.size());
                        functions.push_back(f);
                        const std::string declare =
                            typeA + " a = " + a.text + "; " + typeB + " b = " + b.text + "; ";
                        locals +=
                            type + " " + f + "() { " + declare + "return " + expression + "; }\n";
                        literals += type + " " + f + "() { return " + a.text + " " + op + " " +
                                    b.text + "; }\n";
                        callee +=
                            type + " " + f + "() { return g(" + a.text + ", " + b.text + "); }\n";
                        converted += "int " + f + "() { " + declare + "int i = " + expression +
                                     "; i += " + expression + "; return i; }\n";
                    }
                const char letter = Letter(type);
                slotsRan |= ExpectSameInBothForms(locals, letter, functions);
                ExpectSameInBothForms(literals, letter, functions);
                ExpectSameInBothForms(callee, letter, functions);
                ExpectSameInBothForms(converted, 'i', functions);
            }
    EXPECT_TRUE(slotsRan) << "no case took the slot form: the comparison compared nothing";
}

TEST(MacroForms, PrefixOperatorsAndBranchesAnswerAlike)
{
    for (const SValue& a : kValues) {
        const std::string type = a.type;
        const char letter = Letter(type);
        const std::string local = type + " a = " + a.text + "; ";
        for (const std::string body :
             {"return -a;", "return !a;", "return a ? a : -a;", "a += a; return a;",
              "if (a) return a; return a + a;", "while (a) { a = !a; } return a;",
              "int k = 0; do { a = a - 1; k += 1; } while (a > 0 && k < 3); "
              "return a;"})
            ExpectSameInBothForms(type + " f() { " + local + body + " }", letter);
    }
}

// Statements of the shapes the slot form takes in whole, and those it
// leaves to the tree walk, each run to its value or its error.
TEST(MacroForms, StatementsAnswerAlike)
{
    struct Case
    {
        char type;
        const char* source;
    };
    const Case cases[] = {
        {'i', "int f() { int i = 0; int n = 0; while (i < 100) { n = n + i % 7; i = i + 1; } "
              "return n; }"},
        {'i', "int f() { int i; return i; }"},
        {'i', "int f() { int i; return i + 1; }"},
        {'i', "int f() { int i; i += 1; return i; }"},
        {'i', "int f() { bool b; if (b) return 1; return 0; }"},
        {'i', "int f() { int k = 0; int r = 0; while (k < 2) { int x; if (k == 0) x = 5; else "
              "r = x; k += 1; } return r; }"},
        {'i', "int f() { int i = 0; while (true) {\n i = i + 1;\n if (i == 3) return i / 0;\n}\n}"},
        {'i', "int f() { int i = 3; }"},
        {'i', "int f() { return; }"},
        {'s', "string f() { string s = \"a\"; string t = s + \"b\" + s; return t + t; }"},
        {'b', "bool f() { string s = \"ab\"; return s == \"ab\" && s != \"b\" && s < \"b\"; }"},
        {'s', "string f() { string s; return s + \"x\"; }"},
        {'s', "string f() { string s = \"q\"; s += s; s += \"r\"; return s; }"},
        {'i', "int g(int n) { if (n < 2) return n; return g(n - 1) + g(n - 2); } "
              "int f() { return g(15); }"},
        {'i', "int g(int& n) { n = n + 1; return n; } int f() { int i = 1; g(i); return i; }"},
        {'i', "int g(int n) { n = n + 1; return n; } int f() { int i = 1; g(i); return i; }"},
        {'i', "int g() { int u; return u; } int f() { int i = g(); return i; }"},
        {'i', "int g() { } int f() { int i = 4; i = g(); return i; }"},
        {'i', "int f() { intList l = [i: 3, 1, 2]; int n = 0; for (int v in l) n = n * 10 + v; "
              "return n; }"},
        {'i', "int f() { intList l = [i: 1, 2]; l += l; l += 5; return size(l); }"},
        {'i', "int f() { sorted intList l; l += 3; l += 1; l += 3; return size(l); }"},
        {'r', "real f() { point p = MakePoint(1, 2, 3); point q = p * 2 - p / 2; return "
              "GetXPosition(q) + GetYPosition(q) + GetZPosition(q); }"},
        {'r', "real f() { point p = MakePoint(1, 2, 3); p = p / 0; return GetXPosition(p); }"},
        {'b',
         "bool f() { point p = MakePoint(1, 2, 3); return p == MakePoint(1, 2, 3) && !(p < p); }"},
        {'i', "int n = 5; int g() { n = n + 1; return n; } int f() { int a = g() + n; return a; "
              "}"},
        {'i', "int n; int f() { return n + 1; }"},
        {'r', "real f() { real r = 7; int i = r / 2; return i + r; }"},
        {'i', "int f() { real r = 1e10; int i = r; return i; }"},
        {'b', "bool f() { real r = 0.5; bool b = r; int i = b; return b && i == 1; }"},
        {'i', "int f() { int i = 0; do { i += 1; if (i > 50) return -1; } while (i % 13 != 0); "
              "return i; }"},
    };
    for (const Case& c : cases)
        ExpectSameInBothForms(c.source, c.type);
}
