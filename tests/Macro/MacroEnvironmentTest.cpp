/*
 * Follows the macro environment from its construction, where it declares the built-in functions,
 * through compiling, replacing and removing functions, to the places its messages can go. Most
 * tests use a fixture whose sink collects the messages as text, so an empty sink means that
 * nothing was reported. The return value of CompileString tells less than the messages do: it is
 * true even if a function fails its check, and false for a syntax error. The last two tests leave
 * out the sink and show the order of fallback, first the database's log and then the thread's
 * database.
 */
#include "Macro/MacroEnvironment.h"

#include <gtest/gtest.h>

#include <iterator>

#include "Core/ValueList.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroFunction.h"
#include "Macro/MacroMessages.h"
#include "Macro/RuntimeContext.h"
#include "MacroTestSupport.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"

TEST(CMacroEnvironment, DeclaresEveryBuiltinWithoutAMessage)
{
    SMacroFixture fixture;
    // The fixture's constructor has already declared the whole table, so a row that fails to parse
    // would have left its message here.
    EXPECT_TRUE(fixture.sink.lines.empty());
    EXPECT_EQ(fixture.environment.FunctionIds().size(), kSystemFunctionCount);
    // Counts along with the rows, so the loop has to visit them in table order. The increment sits
    // inside EXPECT_EQ, which evaluates its arguments once.
    std::int32_t expectedId = 1;
    for (const char* declaration : SystemFunctionDeclarations) {
        const CString name = SystemFunctionName(declaration);
        SCOPED_TRACE(name);
        const CMacroFunction* function = fixture.environment.FindFunctionByName(name);
        ASSERT_NE(function, nullptr);
        EXPECT_TRUE(function->IsSystemFunction());
        EXPECT_EQ(function->Symbol().kind, MACRO_SYMBOL_FUNCTION);
        // Function names are the first identifier of each row, so they number 1, 2, ...
        EXPECT_EQ(function->Symbol().id, expectedId++);
    }
}

TEST(CMacroEnvironment, BuiltinDeclarationsKeepTheirTypes)
{
    SMacroFixture fixture;
    const CMacroFunction* pow = fixture.environment.FindFunctionByName("pow");
    ASSERT_NE(pow, nullptr);
    // MACRO_FLAG_SINGLET marks a single value. SplitString below returns type flags of 0 with the
    // string code, which stands for a list of strings.
    EXPECT_EQ(pow->Symbol().type, (CMacroType{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL}));
    ASSERT_EQ(pow->Parameters().size(), 2u);
    EXPECT_EQ(pow->Parameters()[1]->name, "y");
    EXPECT_EQ(pow->Parameters()[1]->type,
              (CMacroType{MACRO_FLAG_CONST | MACRO_FLAG_SINGLET | MACRO_FLAG_REFERENCE,
                          MACRO_TYPE_REAL}));
    const CMacroFunction* split = fixture.environment.FindFunctionByName("SplitString");
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->Symbol().type, (CMacroType{0, MACRO_TYPE_STRING}));
    // Parameter names live in each built-in's own table, not among the globals.
    EXPECT_EQ(fixture.environment.Symbols().Find("str"), nullptr);
}

TEST(CMacroEnvironment, ABuiltinRowThatFailsToParseIsReportedAndTheRestDeclared)
{
    // The middle row lacks its semicolon. The rows before and after it show that one failure
    // neither undoes earlier declarations nor stops later ones.
    const SystemFunctionEntry rows[] = {
        {"int first(const int& a);", nullptr, nullptr},
        {"int broken(const int& a)", nullptr, nullptr},
        {"real last(real x);", nullptr, nullptr},
    };
    // Declared before the environment, so that it exists while the constructor reports and is
    // destroyed after the environment.
    CCollectingMacroSink sink;
    CMacroEnvironment environment(nullptr, &sink, rows, std::size(rows));
    // Two messages come from the one bad row: the parser's own, which names the token it stopped
    // at, and then one that quotes the whole row.
    EXPECT_EQ(sink.lines, (std::vector<std::string>{
                              "CMacroLanguageStringLexer(1): error: syntax error : )",
                              "error: Failed to load system function prototype. (int broken(const "
                              "int& a))"}));
    EXPECT_NE(environment.FindFunctionByName("first"), nullptr);
    EXPECT_NE(environment.FindFunctionByName("last"), nullptr);
}

TEST(CMacroEnvironment, PrototypeThenDefinition)
{
    struct Case
    {
        const char* source;
        std::vector<std::string> messages;
        CMacroType parameter;
    };
    // A mismatch is reported, but the definition still takes effect: its parameter name b and its
    // parameter type replace those of the prototype. In the second case returning the real b from
    // an int function adds the conversion warning.
    const Case cases[] = {
        {"int f(int a);\nint f(int b) { return b; }", {}, {MACRO_FLAG_SINGLET, MACRO_TYPE_INT}},
        {"int f(int a);\nint f(real b) { return b; }",
         {"error: f - function prototype mismatch.",
          "test(2): warning: Conversion from real to int. Possible loss of data."},
         {MACRO_FLAG_SINGLET, MACRO_TYPE_REAL}},
        {"int f(int a);\nreal f(int b) { return b; }",
         {"error: f - function prototype mismatch."},
         {MACRO_FLAG_SINGLET, MACRO_TYPE_INT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SMacroFixture fixture;
        // Stays true in the mismatch cases too, so only the messages tell them apart.
        EXPECT_TRUE(fixture.environment.CompileString(c.source, "test"));
        EXPECT_EQ(fixture.sink.lines, c.messages);
        const CMacroFunction* f = fixture.environment.FindFunctionByName("f");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Symbol().kind, MACRO_SYMBOL_FUNCTION);
        ASSERT_EQ(f->Parameters().size(), 1u);
        EXPECT_EQ(f->Parameters()[0]->name, "b");
        EXPECT_EQ(f->Parameters()[0]->type, c.parameter);
        // The prototype alone gives no body; it comes from the definition, which is attached even
        // after a mismatch.
        EXPECT_NE(f->Body(), nullptr);
    }
}

TEST(CMacroEnvironment, FunctionsThatDoNotCompile)
{
    struct Case
    {
        const char* source;
        std::vector<std::string> messages;
    };
    // Each line names where the name was first met: its use, or for the
    // function its definition. A name never declared is told twice, then
    // what to write in its place.
    const CString noneNear = " is no variable, built-in or function known at this line: declare "
                             "the variable before its use, or define the function, or its "
                             "prototype, above the call.";
    // The second case calls a function defined further down, which does not help, since f is
    // checked before the definition is read. The last case is a bare prototype: it gives no
    // message but, like the others, leaves an f that cannot run.
    const Case cases[] = {
        {"void f()\n{\n    x = 1;\n}",
         {"test(3): error: x - identifier not defined",
          "test(3): error: x - identifier not defined", "test(3): error: x" + noneNear,
          "test(1): error: Function f could not be compiled."}},
        {"void f() { later(); }\nvoid later() { }",
         {"test(1): error: later - identifier not defined",
          "test(1): error: later - identifier not defined", "test(1): error: later" + noneNear,
          "test(1): error: Function f could not be compiled."}},
        {"void f() { { int a; }\n a = 1; }",  // the block's scope is closed before the second a
         {"test(2): error: a - identifier not defined",
          "test(2): error: a - identifier not defined", "test(2): error: a" + noneNear,
          "test(1): error: Function f could not be compiled."}},
        {"void f() { real r = sqrtt(2.0); }",
         {"test(1): error: sqrtt - identifier not defined",
          "test(1): error: sqrtt - identifier not defined",
          "test(1): error: sqrtt is no variable, built-in or function known at this line. Did "
          "you mean \"sqrt\"?",
          "test(1): error: Function f could not be compiled."}},
        {"void f();", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SMacroFixture fixture;
        // True although f does not compile: the source parses, and the failure belongs to the
        // function alone.
        EXPECT_TRUE(fixture.environment.CompileString(c.source, "test"));
        EXPECT_EQ(fixture.sink.lines, c.messages);
        CMacroFunction* f = fixture.environment.FindFunctionByName("f");
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->IsCompiled());
        CMacroRuntimeContext context(fixture.environment);
        // The function can still be found by its name, so a caller can reach it. Running it has to
        // end in CMacroTerminateException and not pass silently.
        EXPECT_THROW(f->Execute(context), CMacroTerminateException);
    }
}

TEST(CMacroEnvironment, APrototypeBeforeTheCallerLetsItCompile)
{
    SMacroFixture fixture;
    // The same call fails in the test before this one, where no prototype stands above f. Here f
    // passes its check while later has no body yet, and the definition that follows completes it.
    EXPECT_TRUE(fixture.environment.CompileString(
        "void later();\nvoid f() { later(); }\nvoid later() { }", "test"));
    EXPECT_TRUE(fixture.sink.lines.empty());
    EXPECT_TRUE(fixture.environment.FindFunctionByName("f")->IsCompiled());
    EXPECT_TRUE(fixture.environment.FindFunctionByName("later")->IsCompiled());
}

TEST(CMacroEnvironment, RemovedFunctionCanBeDefinedAgainUnderItsId)
{
    SMacroFixture fixture;
    CMacroEnvironment& environment = fixture.environment;
    ASSERT_TRUE(environment.CompileString("int f() { return 1; }", "a"));
    // Copied before the removal, after which neither the name nor the id leads to a function that
    // could be asked for it.
    const std::int32_t id = environment.FindFunctionByName("f")->Symbol().id;
    EXPECT_TRUE(environment.RemoveFunction("f"));
    EXPECT_EQ(environment.FindFunctionByName("f"), nullptr);
    EXPECT_EQ(environment.FindFunction(id), nullptr);
    // False both for a function already removed and, on the next line, for a name that was never
    // declared.
    EXPECT_FALSE(environment.RemoveFunction("f"));
    EXPECT_FALSE(environment.RemoveFunction("nothing"));

    ASSERT_TRUE(environment.CompileString("real f() { return 2.0; }", "b"));
    const CMacroFunction* again = environment.FindFunctionByName("f");
    ASSERT_NE(again, nullptr);
    // The name keeps its number through the removal, although the new f comes from another source
    // and has another return type.
    EXPECT_EQ(again->Symbol().id, id);
    EXPECT_EQ(again->Symbol().type, (CMacroType{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL}));
    EXPECT_TRUE(fixture.sink.lines.empty());
}

TEST(CMacroEnvironment, RemovingABuiltinOrAVariable)
{
    SMacroFixture fixture;
    ASSERT_TRUE(fixture.environment.CompileString("int g;", "a"));
    // g is a known global but no function, so the call refuses it. A built-in gets no such
    // protection and can be removed like a function of the macro.
    EXPECT_FALSE(fixture.environment.RemoveFunction("g"));
    EXPECT_TRUE(fixture.environment.RemoveFunction("sqrt"));
    EXPECT_EQ(fixture.environment.FindFunctionByName("sqrt"), nullptr);
}

TEST(CMacroEnvironment, InternSourceNameStoresEachNameOnce)
{
    SMacroFixture fixture;
    const char* a = fixture.environment.InternSourceName("a.mco");
    const char* b = fixture.environment.InternSourceName("b.mco");
    // Pointers are compared here, not texts. The CString is a temporary that is gone after this
    // statement, so the returned name has to be the copy stored at the first call.
    EXPECT_EQ(fixture.environment.InternSourceName(CString("a.mco")), a);
    EXPECT_NE(a, b);
    EXPECT_STREQ(b, "b.mco");
    EXPECT_EQ(fixture.environment.InternSourceName("CMacroLanguageStringLexer"),
              fixture.environment.InternSourceName("CMacroLanguageStringLexer"));
}

TEST(CMacroEnvironment, MessagesWithoutASinkGoToTheDatabaseLog)
{
    // Declared outside the inner block, so the database and its log outlive the environment that
    // writes to them.
    SCapturedLogDatabase captured;
    {
        CMacroEnvironment environment(&captured.database);
        // A syntax error makes CompileString return false, unlike a function that only fails its
        // check.
        EXPECT_FALSE(environment.CompileString("int a = ;", "log"));
        environment.WarnRealToInt("w.mco", 7);
        environment.ErrorAt(kMsgLValueConst, "e.mco", 3);
    }
    const auto lines = captured.window.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, kLogWarning);
    // The log puts its own "warning: " in front and a line break at the end. Errors are logged at
    // warning level too, so the real severity is the word after the source and line, as in
    // "log(1): error:".
    EXPECT_EQ(lines[0].text, "warning: log(1): error: syntax error : ;\n");
    EXPECT_EQ(lines[1].text,
              "warning: w.mco(7): warning: Conversion from real to int. Possible loss of data.\n");
    EXPECT_EQ(lines[2].text, "warning: e.mco(3): error: l-value is const.\n");
}

TEST(CMacroEnvironment, MessagesWithoutSinkOrDatabaseGoToTheThreadsContext)
{
    SCapturedLogDatabase captured;
    // Makes the captured database the current one for this thread. It is declared after the
    // database, so it is destroyed first and the thread does not keep a database that is already
    // gone.
    CScopedThreadDatabase scope(&captured.database);
    CMacroEnvironment environment(nullptr);
    environment.Error("plain");
    // Exactly one text: declaring the built-ins in the constructor has reported nothing on this
    // route either.
    ASSERT_EQ(captured.window.Texts().size(), 1u);
    // On this route the text has no leading "warning: ", which the lines logged through the
    // environment's own database do have.
    EXPECT_EQ(captured.window.Texts()[0], "error: plain\n");
}
