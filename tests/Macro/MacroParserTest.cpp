/*
 * Each test compiles a short macro text with CompileString and compares what the environment or
 * the sink holds afterwards. InitialValue and Body fetch the nodes kept for a global or for
 * function f and turn them into text, so a tree is compared as a string; other tests read symbols,
 * parameters or the collected error lines. The table tests build an SMacroFixture for each case,
 * which keeps the declarations and messages of one text out of the next. Nodes and symbols are
 * reached by pointer or reference into the environment, so the fixture has to outlive every use of
 * them.
 */
#include "Macro/MacroParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Macro/MacroFunction.h"
#include "MacroTestSupport.h"

namespace {
// The tree of the initial value of the last global declared by source.
std::string InitialValue(SMacroFixture& fixture, const std::string& source)
{
    // A failed check of the initialiser fails the compilation, but the
    // parsed block is kept.
    fixture.environment.CompileString(source, "test");
    // back() needs a non-empty list. The marker text equals none of the expected trees, so a case
    // that stops before its initialiser is kept fails with a readable difference.
    if (fixture.environment.Initialisers().empty())
        return "<not accepted>";
    // The assignment is looked for in the last node of the block, so the index counts on a block
    // of at least one node.
    const CNodeList& block = *fixture.environment.Initialisers().back();
    const auto* assignment =
        dynamic_cast<const CMacroAssignmentNode*>(block[block.Size() - 1].get());
    // The cast gives null when the last node is of another class; the marker then stands in for
    // the tree.
    return assignment ? DumpNode(&assignment->Value()) : "<no initialiser>";
}

// The statements of the body of function f.
std::string Body(SMacroFixture& fixture, const std::string& source)
{
    // Unlike InitialValue, this asks for an accepted text. Undeclared names in a body do not
    // prevent that: StatementTrees uses x and g without declaring them.
    if (!fixture.environment.CompileString(source, "test"))
        return "<not accepted>";
    // Either pointer may be null, for a missing function or one without a body, so both are tested
    // before the list is dumped.
    const CMacroFunction* f = fixture.environment.FindFunctionByName("f");
    return f && f->Body() ? DumpList(*f->Body()) : "<no body>";
}
}  // namespace

// Expected trees write the operator first, so the nesting shows the grouping: 1 - 2 - 3 must
// become (- (- 1 2) 3), worth -4, where grouping from the right would give 2. The conditional is
// the one that groups from the right.
TEST(MacroLanguageParser, PrecedenceAndGrouping)
{
    struct Case
    {
        // Placed between "int g = " and ";", so it must be a single expression without its own
        // semicolon.
        const char* expression;
        const char* tree;
    };
    // An argument list or list literal may start with a comma, which leaves no trace in the tree:
    // f(, x) gives f(x). The type letter of a literal is accepted as a capital and with spaces
    // around it, and is dumped in lower case. The comparisons >=, <= and > share one level and
    // group from the left, below != in the tree.
    const Case cases[] = {
        {"1 - 2 - 3", "(- (- 1 2) 3)"},
        {"-a * b", "(* (neg a) b)"},
        {"!a == b", "(== (! a) b)"},
        {"a || b && c", "(|| a (&& b c))"},
        {"a && b || c", "(|| (&& a b) c)"},
        {"a < b < c", "(< (< a b) c)"},
        {"a ? b : c ? d : e", "(? (? a b c) d e)"},
        {"a ? b ? c : d : e", "(? a (? b c d) e)"},
        {"a || b ? c : d + e", "(? (|| a b) c (+ d e))"},
        {"a + b * c % d", "(+ a (% (* b c) d))"},
        {"(a + b) * c", "(* (+ a b) c)"},
        {"a == b < c", "(== a (< b c))"},
        {"a != b >= c <= d > e", "(!= a (> (<= (>= b c) d) e))"},
        {"- - a", "(neg (neg a))"},
        {"f(, x)", "f(x)"},
        {"f()", "f()"},
        {"f(a, b + 1)", "f(a (+ b 1))"},
        {"[i: , 1]", "[i: 1]"},
        {"[r: 1, 2.5]", "[r: 1 2.5]"},
        {"[ S :]", "[s: ]"},
        {"\"x\" + \"y\"", "(+ \"x\" \"y\")"},
        {"true || false", "(|| true false)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // Every case declares g, so a shared environment would see a redefinition from the second
        // case on.
        SMacroFixture fixture;
        // The names are undeclared, so the check of the initialiser reports;
        // only the shape of the tree matters here.
        EXPECT_EQ(InitialValue(fixture, std::string("int g = ") + c.expression + ";"), c.tree);
    }
}

TEST(MacroLanguageParser, ErrorsThatStopTheParse)
{
    struct Case
    {
        const char* source;
        const char* message;
    };
    // A comma after the last argument or list item is refused, although a leading one is accepted.
    // An assignment is a statement and no expression, so the second = in a = b = 1 stops the
    // parse. After a declarator with an initial value no further one may follow, while "int a, b =
    // 1;" is fine. 2147483648 is one more than the largest int.
    const Case cases[] = {
        {"int a = 1, b;", "test(1): error: syntax error : ,"},
        {"int g = f(x,);", "test(1): error: syntax error : )"},
        {"int g = [i: 1,];", "test(1): error: syntax error : ]"},
        {"void f() { a = b = 1; }", "test(1): error: syntax error : ="},
        {"void f() { ; }", "test(1): error: syntax error : ;"},
        {"int g = 2 ^ 3;", "test(1): error: syntax error : ^"},
        {"void f()\n{\n  x = 1\n}", "test(4): error: syntax error : }"},
        {"int g = [1];", "test(1): error: syntax error : ["},
        {"include \"x.mco\";", "test(1): error: syntax error : ;"},
        {"int", "test(1): error: syntax error : int"},
        {"int x = 1\n", "test(2): error: syntax error : \n"},
        {"void f() { int i = 2147483648; }\nint g;",
         "test(1): error: Integer constant 2147483648 is too large (at most 2147483647)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SMacroFixture fixture;
        EXPECT_FALSE(fixture.environment.CompileString(c.source, "test"));
        // Comparing the whole vector also proves that no second line follows the first error.
        EXPECT_EQ(fixture.sink.lines, std::vector<std::string>{c.message});
    }
}

// A } left out ends the text inside a block, where the parse stops with a
// syntax error at the end: a second line names the { still open. A syntax
// error elsewhere, or at the end outside every block, is told alone.
TEST(MacroLanguageParser, AnEndInsideABlockNamesTheBraceLeftOpen)
{
    struct Case
    {
        const char* source;
        // All lines the sink must hold, in the order they were reported.
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"void f()\n{\n  if (true) {\n    int i = 1;\n}\n",
         {"test(6): error: syntax error : \n",
          "test(6): error: The text ended inside a block: the { on line 2 has no } to close it, "
          "or a block inside it has none. Close each block with } where it ends."}},
        {"void f()\n{\n  int i = 1;\n  {\n    i = 2;\n",
         {"test(6): error: syntax error : \n",
          "test(6): error: The text ended inside a block: the { on line 4 has no } to close it, "
          "or a block inside it has none. Close each block with } where it ends."}},
        {"void f()\n{\n  x = 1\n}", {"test(4): error: syntax error : }"}},
        {"void f() { }\nint x = 1\n", {"test(3): error: syntax error : \n"}},
        // A comment left open swallows the } that closes the block: its own
        // line is the one error, since the } is there.
        {"void f()\n{\n  int i = 1;\n  /* i = 2;\n}\n",
         {"test(6): error: End of file found in comment: the comment opened with /* on line 4 "
          "has no */. Close it with */ where it should end."}},
        // A comment closed before the end leaves the block told as open.
        {"void f()\n{\n  /* i */ int i = 1;\n",
         {"test(4): error: syntax error : \n",
          "test(4): error: The text ended inside a block: the { on line 2 has no } to close it, "
          "or a block inside it has none. Close each block with } where it ends."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SMacroFixture fixture;
        EXPECT_FALSE(fixture.environment.CompileString(c.source, "test"));
        EXPECT_EQ(fixture.sink.lines, c.messages);
    }
}

// Only the answer of CompileString counts here. It may be true although a line was reported, as
// the redefinition cases show, so the sink is left out of the comparison.
TEST(MacroLanguageParser, AcceptsDeclarationsAndPrototypes)
{
    const char* const sources[] = {
        "",
        "int f(int a); real g(const real& r, sorted intList& l);",
        "int a, b = 1;",
        "const sorted intSet s; unsorted realSet r; stringList names;",
        "void f() { int a, b = 2; if (a) b = 1; else { b = 2; } while (b) b += 1; }",
        "void f() { do { } while (true); for (x in [i: 1]) { } for (int i in [i: 1]) { } }",
        "int f(int n) { return f(n - 1); }",
        "void f() { return; }",
        "int a; // a comment on the last line without a line feed",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        SMacroFixture fixture;
        EXPECT_TRUE(fixture.environment.CompileString(source, "test"));
    }
}

TEST(MacroLanguageParser, StatementTrees)
{
    struct Case
    {
        const char* source;
        const char* body;
    };
    // A dash stands for a part that is not there, such as the missing else or the value of a bare
    // return. The else belongs to the nearest if, so the outer if ends in a dash. Braces appear in
    // the tree only where the source has a block.
    const Case cases[] = {
        {"void f() { int a = 1; a += 2; g(a); }", "(decl (= a 1)) (+= a 2) g(a)"},
        {"void f() { if (a) if (b) x = 1; else x = 2; }", "(if a (if b (= x 1) (= x 2)) -)"},
        {"void f() { while (a) { b = 1; } }", "(while a {(= b 1)})"},
        {"void f() { do x = 1; while (a); }", "(do (= x 1) a)"},
        {"void f() { for (int i in l) x += i; }", "(for i l (+= x i))"},
        {"int f() { return 1 + 2; }", "(return (+ 1 2))"},
        {"void f() { return; }", "(return -)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SMacroFixture fixture;
        EXPECT_EQ(Body(fixture, c.source), c.body);
    }
}

TEST(MacroLanguageParser, TypesOfDeclarations)
{
    struct Case
    {
        const char* declaration;
        CMacroType type;
    };
    // A single value carries the singlet flag and a list lacks it. A Set is sorted even when the
    // declaration says unsorted, and sorted is kept on a single bool as well.
    const Case cases[] = {
        {"int x;", {MACRO_FLAG_SINGLET, MACRO_TYPE_INT}},
        {"const real x;", {MACRO_FLAG_CONST | MACRO_FLAG_SINGLET, MACRO_TYPE_REAL}},
        {"pointList x;", {0, MACRO_TYPE_POINT}},
        {"sorted entityList x;", {MACRO_FLAG_SORTED, MACRO_TYPE_ENTITY}},
        {"stringSet x;", {MACRO_FLAG_SORTED, MACRO_TYPE_STRING}},
        {"unsorted intSet x;", {MACRO_FLAG_SORTED, MACRO_TYPE_INT}},
        {"const sorted bool x;",
         {MACRO_FLAG_CONST | MACRO_FLAG_SINGLET | MACRO_FLAG_SORTED, MACRO_TYPE_BOOL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        SMacroFixture fixture;
        ASSERT_TRUE(fixture.environment.CompileString(c.declaration, "test"));
        const CMacroSymbol* x = fixture.environment.Symbols().Find("x");
        // Asserted, since the checks below read through the pointer.
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->kind, MACRO_SYMBOL_GLOBAL);
        EXPECT_EQ(x->type, c.type);
    }
}

TEST(MacroLanguageParser, FunctionParametersAndReferenceFlag)
{
    SMacroFixture fixture;
    ASSERT_TRUE(
        fixture.environment.CompileString("int x; void f(const int& x, realList r) { }", "test"));
    const CMacroFunction* f = fixture.environment.FindFunctionByName("f");
    ASSERT_NE(f, nullptr);
    // Asserted before the parameters are indexed, which would otherwise reach past the end of a
    // shorter list.
    ASSERT_EQ(f->Parameters().size(), 2u);
    const CMacroSymbol& x = *f->Parameters()[0];
    EXPECT_EQ(x.kind, MACRO_SYMBOL_PARAMETER);
    EXPECT_EQ(x.id, 0);  // a local of the function, not the global x
    EXPECT_EQ(x.type, (CMacroType{MACRO_FLAG_CONST | MACRO_FLAG_SINGLET | MACRO_FLAG_REFERENCE,
                                  MACRO_TYPE_INT}));
    EXPECT_EQ(f->Parameters()[1]->type, (CMacroType{0, MACRO_TYPE_REAL}));
    // A parameter may bear the name of a global without a report, whereas a local variable of that
    // name is reported in the next test.
    EXPECT_TRUE(fixture.sink.lines.empty());
}

TEST(MacroLanguageParser, RedefinitionsAreReportedAndParsingGoesOn)
{
    struct Case
    {
        const char* source;
        // What CompileString answers, which is independent of whether a line was reported.
        bool accepted;
        std::vector<std::string> messages;
    };
    // A repeated variable, parameter or prototype is reported but the text is still accepted. A
    // function with a body whose name is already taken, by a function, a built-in or a global,
    // makes CompileString answer false. A loop variable belongs to its loop, so two loops in a row
    // may both declare i without a report.
    const Case cases[] = {
        {"int g; void f() { int g; }", true, {"test(1): error: g - Redefinition of identifier."}},
        {"void f() { int a; { int a; } }",
         true,
         {"test(1): error: a - Redefinition of identifier."}},
        {"void f(int a, int a) { }", true, {"test(1): error: a - Redefinition of identifier."}},
        {"void f(int a) { real a; }", true, {"test(1): error: a - Redefinition of identifier."}},
        {"int f();\nint f();", true, {"test(2): error: f - Redefinition of identifier."}},
        {"intList l; void f() { for (int i in l) { } for (int i in l) { } }", true, {}},
        {"void f() { }\nvoid f() { }", false, {"test(2): error: f - Redefinition of identifier."}},
        {"real sqrt(const real& x) { return x; }",
         false,
         {"test(1): error: sqrt - Redefinition of identifier."}},
        {"int g; int g() { return 1; } int after;",
         false,
         {"test(1): error: g - Redefinition of identifier."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SMacroFixture fixture;
        EXPECT_EQ(fixture.environment.CompileString(c.source, "test"), c.accepted);
        EXPECT_EQ(fixture.sink.lines, c.messages);
    }
}

TEST(MacroLanguageParser, ScopesCloseBeforeTheNextIdentifier)
{
    SMacroFixture fixture;
    ASSERT_TRUE(fixture.environment.CompileString(
        "void f(int p) { { int inner; } }\nint after;\nvoid h() { }\nint last;", "test"));
    // Names scanned right after a function or a block are globals again.
    const CMacroSymbol* after = fixture.environment.Symbols().Find("after");
    const CMacroSymbol* last = fixture.environment.Symbols().Find("last");
    // A name entered in a scope not yet closed would be gone with that scope, and Find would give
    // null here.
    ASSERT_NE(after, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(after->kind, MACRO_SYMBOL_GLOBAL);
    EXPECT_EQ(last->kind, MACRO_SYMBOL_GLOBAL);
    // The parameter and the local of the inner block went with their scopes, so neither name may
    // be found from outside.
    EXPECT_EQ(fixture.environment.Symbols().Find("p"), nullptr);
    EXPECT_EQ(fixture.environment.Symbols().Find("inner"), nullptr);
    EXPECT_TRUE(fixture.sink.lines.empty());
}

TEST(MacroLanguageParser, NodesCarryTheirSourceLine)
{
    SMacroFixture fixture;
    ASSERT_TRUE(fixture.environment.CompileString("void f()\n{\n  x = 1;\n\n  return;\n}", "src"));
    const CNodeList& body = *fixture.environment.FindFunctionByName("f")->Body();
    ASSERT_EQ(body.Size(), 2u);
    EXPECT_STREQ(body[0]->SourceName(), "src");
    EXPECT_EQ(body[0]->SourceLine(), 3);
    EXPECT_EQ(body[1]->SourceLine(), 5);
}

TEST(MacroLanguageParser, DeepNestingStopsWithStackOverflow)
{
    SMacroFixture fixture;
    // Each minus sign nests one more negation, and 20000 of them are twice the depth of 10000 that
    // the message names. The parse must end with that one error line.
    const std::string source = "int g = " + std::string(20000, '-') + "1;";
    EXPECT_FALSE(fixture.environment.CompileString(source, "deep"));
    EXPECT_EQ(fixture.sink.lines,
              std::vector<std::string>{"deep(1): error: parser stack overflow (10000) : -"});
}
