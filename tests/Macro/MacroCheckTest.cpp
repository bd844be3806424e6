/*
 * Compiles short macro sources and compares every message of the type check, in order, with the
 * expected text. RunCheckCases does this for two tables, one for operators and conversions and one
 * for statements and names, each source in a fixture of its own. The last test looks at the node
 * tree instead, to show that a repeated check leaves the tree as the first one made it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Macro/MacroFunction.h"
#include "MacroTestSupport.h"

namespace {
struct SCheckCase
{
    const char* source;
    bool compiled;  // whether f passed its check
    // Leaves out the closing message that f could not be compiled, which RunCheckCases appends
    // whenever compiled is false.
    std::vector<std::string> messages;
};

void RunCheckCases(const std::vector<SCheckCase>& cases)
{
    for (const SCheckCase& c : cases) {
        SCOPED_TRACE(c.source);
        SMacroFixture fixture;
        // The result is not tested here; the messages and the state of f tell the outcome. The
        // name "t" is what appears before the line number in each message.
        fixture.environment.CompileString(c.source, "t");
        std::vector<std::string> expected = c.messages;
        if (!c.compiled)
            expected.push_back(
                "t(1): error: Function f could not be compiled.");  // where f is defined
        // Compares the whole list, so an extra, missing or reordered message fails the case as
        // well.
        EXPECT_EQ(fixture.sink.lines, expected);
        const CMacroFunction* f = fixture.environment.FindFunctionByName("f");
        // f stays declared even when its check fails. If it were missing, this would return from
        // RunCheckCases and skip the remaining cases.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->IsCompiled(), c.compiled);
    }
}
}  // namespace

TEST(CMacroNode, OperatorChecksAndTheirMessages)
{
    // The sources with line breaks show which line a message names: the one of the failing
    // statement, t(3) or t(4), while the closing message names t(1), where f begins. A list used
    // as a single value gives two errors, the plain conversion error and then one with advice.
    // Some mixtures pass: a point times a number or times another point, and a bool compared with
    // an int. A point plus a number fails, and so does a string plus an int, although two strings
    // can be added.
    RunCheckCases({
        {"void f()\n{\n  int i = 5 % 2.0;\n}",
         false,
         {"t(3): error: invalid type for binary operation"}},
        {"void f()\n{\n  int i;\n  i = [r: 1.5];\n}",
         false,
         {"t(4): warning: Conversion from real to int. Possible loss of data.",
          "t(4): error: cannot convert from constant real to singlet int",
          "t(4): error: A list (realList) stands where one value (int) is wanted. Take the "
          "element meant, as GetSinglet(list, 0) takes the first, or declare what receives it "
          "as realList."}},
        // The compiler's own words call both "entity": the next line says
        // which is the list and what to change.
        {"void f() { entityList el; entity e = el; }",
         false,
         {"t(1): error: cannot convert from entity to singlet entity",
          "t(1): error: A list (entityList) stands where one value (entity) is wanted. Take the "
          "element meant, as GetSinglet(list, 0) takes the first, or declare what receives it "
          "as entityList."}},
        {"entity f() { sorted entityList el; return el; }",
         false,
         {"t(1): error: cannot convert from sorted entity to singlet entity",
          "t(1): error: A list (sorted entityList) stands where one value (entity) is wanted. "
          "Take the element meant, as GetSinglet(list, 0) takes the first, or declare what "
          "receives it as sorted entityList."}},
        {"void f() { entityList el; entity e = GetSinglet(el, 0); }", true, {}},
        {"void f() { string s = \"a\" + \"b\"; }", true, {}},
        {"void f() { string s = \"a\" - \"b\"; }",
         false,
         {"t(1): error: invalid type for binary operation"}},
        {"void f() { string s = \"a\" + 1; }",
         false,
         {"t(1): error: cannot convert from constant singlet int to constant singlet string"}},
        {"void f(point p, point q) { point r = p * 2; r = p * q; }", true, {}},
        {"void f(point p) { point r = p + 1.0; }",
         false,
         {"t(1): error: cannot convert from constant singlet real to singlet point"}},
        {"void f() { bool b = true == 2; b = 2 == true; b = !1 && 2.5; }", true, {}},
        {"void f(intList l) { int i = -l; }",
         false,
         {"t(1): error: LHS in expression must be singlet."}},
        {"void f(intList l) { bool b = 1 < l; }",
         false,
         {"t(1): error: RHS in condition operation must be singlet."}},
        {"void f(string s) { string t = -s; }",
         false,
         {"t(1): error: invalid type for expression."}},
    });
}

TEST(CMacroNode, StatementChecksAndTheirMessages)
{
    // An empty return in an int function fails without a message of its own, so only the closing
    // line is expected. A sorted list refuses assignment of a single int but accepts it through
    // +=, while an int refuses a list through +=. An unknown name gives two equal errors and then
    // a hint, which proposes a similar name if there is one, as nCount for nCont. In the block
    // with x and y the check goes on after the first bad statement, so both names are reported.
    RunCheckCases({
        {"void f(const int c) { c = 1; }", false, {"t(1): error: l-value is const."}},
        {"void f() { sorted intList s; s = 1; }",
         false,
         {"t(1): error: cannot convert from constant singlet int to sorted int"}},
        {"void f() { sorted intList s; s += 1; }", true, {}},
        {"void f(int i) { i += [i: 1]; }", false, {"t(1): error: r-value is list."}},
        {"void f(bool b) { b += true; }",
         false,
         {"t(1): error: invalid type for binary operation"}},
        {"int f() { return; }", false, {}},
        {"void f() { return 1; }",
         false,
         {"t(1): error: cannot convert from constant singlet int to singlet void"}},
        {"void f()\n{\n  { x = 1; y = 2; }\n}",
         false,
         {"t(3): error: x - identifier not defined", "t(3): error: x - identifier not defined",
          "t(3): error: x is no variable, built-in or function known at this line: declare the "
          "variable before its use, or define the function, or its prototype, above the call.",
          "t(3): error: y - identifier not defined", "t(3): error: y - identifier not defined",
          "t(3): error: y is no variable, built-in or function known at this line: declare the "
          "variable before its use, or define the function, or its prototype, above the call."}},
        // A misspelt name of the block's scope, of a global or of a built-in
        // is told twice, then with the name it most likely meant.
        {"void f() { { int nCount; nCont = 1; } }",
         false,
         {"t(1): error: nCont - identifier not defined",
          "t(1): error: nCont - identifier not defined",
          "t(1): error: nCont is no variable, built-in or function known at this line. Did you "
          "mean \"nCount\"?"}},
        {"int total; void f(int count) { totl = count; }",
         false,
         {"t(1): error: totl - identifier not defined",
          "t(1): error: totl - identifier not defined",
          "t(1): error: totl is no variable, built-in or function known at this line. Did you "
          "mean \"total\"?"}},
        {"void f() { { string s = Righ(\"ab\", 1); } }",
         false,
         {"t(1): error: Righ - identifier not defined",
          "t(1): error: Righ - identifier not defined",
          "t(1): error: Righ is no variable, built-in or function known at this line. Did you "
          "mean \"Right\"?"}},
        // The loop variable receives elements of the list's own code.
        {"void f() { real r; for (r in [i: 1, 2]) { } }",
         false,
         {"t(1): error: cannot convert from constant int to singlet real"}},
        {"void f() { for (int i in [i: 1, 2]) { } }", true, {}},
        {"void f() { int g; g(1); }", false, {"t(1): error: g - identifier not defined"}},
        {"void f() { real r = abs(\"x\"); }",
         false,
         {"t(1): error: cannot convert from constant singlet string to constant singlet int",
          "t(1): error: Argument 1 of abs, i, is of type int, and the call gives it one of type "
          "string. Give a value of the parameter's type."}},
    });
}

TEST(CMacroNode, CheckingTwiceInsertsOneConversion)
{
    SMacroFixture fixture;
    // Compiling has already checked the initialiser once and put a conversion around the 1, since
    // the other operand is real.
    ASSERT_TRUE(fixture.environment.CompileString("real r = 1 + 2.0;", "t"));
    // The reference reaches the tree held by the environment, so the second check below works on
    // the nodes of the first and not on a copy.
    CNodeList& block = *fixture.environment.Initialisers().back();
    // The type of r, which the check takes as the wanted type of the initialiser.
    const CMacroType declared{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
    EXPECT_TRUE(block[0]->Check(fixture.environment, declared));
    // The dump does not show conversion nodes, so it looks the same with one or two of them. That
    // is why the tree itself is inspected next.
    EXPECT_EQ(DumpNode(block[0].get()), "(= r (+ 1 2))");
    // These casts are to references, so a node of another class throws std::bad_cast and fails the
    // test at once.
    const auto& sum =
        dynamic_cast<const CMacroAddNode&>(*dynamic_cast<CMacroAssignmentNode&>(*block[0]).Value());
    EXPECT_NE(dynamic_cast<const CMacroConversionNode*>(&sum.Left()), nullptr);
    // The operand under the conversion must still be the int 1. A second conversion put around the
    // first would make this operand a conversion node of type real.
    EXPECT_EQ(dynamic_cast<const CMacroConversionNode&>(sum.Left()).Operand().Type().code,
              MACRO_TYPE_INT);
}
