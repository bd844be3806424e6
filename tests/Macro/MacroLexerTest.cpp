/*
 * Feeds short texts to the macro lexer and compares the tokens, line numbers, messages and symbols
 * that come out. Scan sets up a lexer, pulls tokens until the input ends or an error token comes,
 * and joins their names into one string, so that the table tests can state a whole result as text.
 * The last three tests call the lexer step by step instead, because they look at symbols, scopes
 * or token text between the calls. In both ways the text is set and the lexer reset before the
 * first token is asked for.
 */
#include "Macro/MacroLexer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Macro/MacroSource.h"
#include "MacroTestSupport.h"

namespace {
// One token as the tests write it: identifiers by name, literals with a
// letter of their kind (i1, r0.5, s"text", btrue), everything else by its text.
std::string TokenName(int code, const MacroLanguageLexer& lexer)
{
    // The token code decides which member of the value is read; the others are not looked at.
    const SMacroTokenValue& value = lexer.Value();
    std::ostringstream out;
    switch (static_cast<EMacroToken>(code)) {
    case EMacroToken::Identifier:
        out << value.symbol->name;
        break;
    case EMacroToken::IntegerLiteral:
        out << 'i' << value.integer;
        break;
    case EMacroToken::RealLiteral:
        // The stream drops needless digits, so 1. prints as r1, 1e3 as r1000 and 2D-1 as r0.2.
        out << 'r' << value.real;
        break;
    case EMacroToken::StringLiteral:
        out << "s\"" << value.text << '"';
        break;
    case EMacroToken::BoolLiteral:
        out << 'b' << (value.boolean ? "true" : "false");
        break;
    case EMacroToken::Error:
        out << "<error>";
        break;
    default:
        // The matched text itself, with any white space inside the token kept.
        out << lexer.TokenText();
        break;
    }
    return out.str();
}

// Every token of text with its line: "a@1 b@2".
struct SScan
{
    std::string tokens;
    std::vector<std::string> messages;
};

SScan Scan(const std::string& text, bool withLines = false)
{
    SMacroFixture fixture;
    CMacroLanguageStringLexer lexer(fixture.environment);
    lexer.SetText(text.c_str());
    lexer.SetSourceName(fixture.environment.InternSourceName("t"));
    lexer.Reset();
    SScan scan;
    // A code of 0 marks the end of the input.
    for (int code; (code = lexer.Scan()) != 0;) {
        if (!scan.tokens.empty())
            scan.tokens += ' ';
        scan.tokens += TokenName(code, lexer);
        // Read after the token was matched, so line feeds skipped on the way to it are already
        // counted.
        if (withLines)
            scan.tokens += "@" + std::to_string(lexer.CurrentLine());
        // Nothing after an error token is scanned, so an x that follows it does not show in the
        // result.
        if (code == static_cast<int>(EMacroToken::Error))
            break;
    }
    scan.messages = fixture.sink.lines;
    return scan;
}
}  // namespace

TEST(MacroLanguageLexer, TokensOfText)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        {"a/* c */b", "a b"},
        {"/* ** */x /***/y", "x y"},
        {"/* a */ */", "* /"},
        {"a // c\nb", "a b"},
        {"a // last line without a line feed", "a"},
        {"1. .5 1e3 2D-1 7d+2", "r1 r0.5 r1000 r0.2 r700"},
        {"1e 1e+ 1.5e", "i1 e i1 e + r1.5 e"},
        {"1.2.3 1..2", "r1.2 r0.3 r1 r0.2"},
        {"-1 0042", "- i1 i42"},
        {"2147483647", "i2147483647"},
        {"[ \n S :x [x [i", "[ \n S : x [ x [ i"},
        {"[b:[I:[r :[e: [p\t:", "[b: [I: [r : [e: [p\t:"},
        {"If INT Include trueX int2 true false", "If INT Include trueX int2 btrue bfalse"},
        {"sorted unsorted const void bool int real entity string point",
         "sorted unsorted const void bool int real entity string point"},
        {"boolList intList realList pointList entityList stringList intSet realSet entitySet "
         "stringSet",
         "boolList intList realList pointList entityList stringList intSet realSet entitySet "
         "stringSet"},
        {"if else while do for in return", "if else while do for in return"},
        {"+= <= >= == != && || & = + - * / ^ % < > [ ] , ( ) { } ; ! ? :",
         "+= <= >= == != && || & = + - * / ^ % < > [ ] , ( ) { } ; ! ? :"},
        {"a # @ $ ~ ' | . \x01 b", "a b"},
        {"\"\" \"x y\"", "s\"\" s\"x y\""},
        {"\"a\\tb\\n\\\"\\\\\"", "s\"a\tb\n\"\\\""},
        {"\"a\tb\r\"", "s\"a\tb\r\""},
        {"\"\xc3\xa9\" \xc3\xa9 x", "s\"\xc3\xa9\" x"},
        {"include \"f.mco\";", ";"},
        {"include\"f.mco\"x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SScan scan = Scan(c.text);
        EXPECT_EQ(scan.tokens, c.tokens);
        // Characters the language does not know, such as # or a letter outside ASCII, are dropped
        // in silence; inside a string the latter are kept.
        EXPECT_TRUE(scan.messages.empty());
    }
}

TEST(MacroLanguageLexer, LexicalErrors)
{
    struct Case
    {
        const char* text;
        const char* tokens;
        const char* message;
    };
    const Case cases[] = {
        {"x /* never ends\n", "x",
         "t(2): error: End of file found in comment: the comment opened with /* on line 1 has no "
         "*/. Close it with */ where it should end."},
        {"\"a\\bb\"", "s\"abb\"",
         "t(1): error: Invalid escape character. \\b is none a string knows: it knows \\n, \\r, "
         "\\t, \\\" and \\\\. Write \\\\ for a backslash, or / between the folders of a path."},
        // A Windows path: the string is read, its escape told.
        {"\"C:\\parts/x.igs\" y", "s\"C:parts/x.igs\" y",
         "t(1): error: Invalid escape character. \\p is none a string knows: it knows \\n, \\r, "
         "\\t, \\\" and \\\\. Write \\\\ for a backslash, or / between the folders of a path."},
        // The quote is skipped and the rest scanned, as ordinary input.
        {"\"open\nx", "open x",
         "t(1): error: The string opened with \" on line 1 has no closing \" on its line: a "
         "string ends on the line it starts, and the rest of the line was read as if it were no "
         "string. Close it with \" where it should end (\\\" for a quote inside it, \\n for a "
         "line break)."},
        {"x\n\"a b", "x a b",
         "t(2): error: The string opened with \" on line 2 has no closing \" on its line: a "
         "string ends on the line it starts, and the rest of the line was read as if it were no "
         "string. Close it with \" where it should end (\\\" for a quote inside it, \\n for a "
         "line break)."},
        {"include x \"f\"", "s\"f\"", "t(1): error: Bad include filename."},
        {"include\n\"f\" y", "s\"f\" y", "t(2): error: Bad include filename."},
        {"\n2147483648 x", "<error>",
         "t(2): error: Integer constant 2147483648 is too large (at most 2147483647)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SScan scan = Scan(c.text);
        EXPECT_EQ(scan.tokens, c.tokens);
        // Comparing the whole list also checks that each error is told once.
        EXPECT_EQ(scan.messages, std::vector<std::string>{c.message});
    }
}

TEST(MacroLanguageLexer, LinesCountLineFeedsReadAndPutBack)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        {"a\n\nb /* \n */ c\n", "a@1 b@3 c@4"},
        {"a // x\nb", "a@1 b@2"},
        {"[\n\n x", "[@1 x@3"},
        {"1e\n", "i1@1 e@1"},
        {"\"a\nb\"", "a@1 b@2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Scan(c.text, true).tokens, c.tokens);
    }
}

TEST(MacroLanguageLexer, IdentifiersBindInScopesThenGlobals)
{
    SMacroFixture fixture;
    CMacroEnvironment& environment = fixture.environment;
    CMacroLanguageStringLexer lexer(environment);
    lexer.SetText("x x y");
    lexer.Reset();
    // Taken before the first scan, because scanning an unknown name outside any scope creates a
    // global with the next id.
    const std::int32_t ids = environment.LastGlobalId();

    ASSERT_EQ(lexer.Scan(), static_cast<int>(EMacroToken::Identifier));
    CMacroSymbol* x = lexer.Value().symbol;
    EXPECT_EQ(x->id, ids + 1);
    EXPECT_EQ(environment.Symbols().Find("x"), x);
    ASSERT_EQ(lexer.Scan(), static_cast<int>(EMacroToken::Identifier));
    // The second x finds the symbol made for the first and creates nothing.
    EXPECT_EQ(lexer.Value().symbol, x);

    // With a scope open, a new name goes into that scope: y gets id 0, stays out of the global
    // table and uses up no global id.
    lexer.PushScope();
    ASSERT_EQ(lexer.Scan(), static_cast<int>(EMacroToken::Identifier));
    CMacroSymbol* y = lexer.Value().symbol;
    EXPECT_EQ(y->id, 0);
    EXPECT_EQ(environment.Symbols().Find("y"), nullptr);
    // Popping hands the scope's table to the caller, with y still in it.
    const CMacroSymbolTablePtr scope = lexer.PopScope();
    EXPECT_EQ(scope->Find("y"), y);
    EXPECT_EQ(environment.LastGlobalId(), ids + 1);
}

TEST(MacroLanguageLexer, GlobalLookupOffMakesALocalOfAGlobalName)
{
    SMacroFixture fixture;
    CMacroLanguageStringLexer lexer(fixture.environment);
    lexer.SetText("sqrt sqrt");
    lexer.Reset();
    // The scope is opened first, so that the name has somewhere to go once the globals are not
    // consulted.
    lexer.PushScope();
    // sqrt is already a global name. With the lookup off it is not found there, and a local symbol
    // with id 0 is made instead.
    lexer.SetGlobalLookup(false);
    ASSERT_EQ(lexer.Scan(), static_cast<int>(EMacroToken::Identifier));
    EXPECT_EQ(lexer.Value().symbol->id, 0);
    // With the lookup on and the scope gone, the same word binds to the global symbol again.
    lexer.SetGlobalLookup(true);
    lexer.PopScope();
    ASSERT_EQ(lexer.Scan(), static_cast<int>(EMacroToken::Identifier));
    EXPECT_EQ(lexer.Value().symbol, fixture.environment.Symbols().Find("sqrt"));
}

TEST(MacroLanguageLexer, EndOfInputKeepsTheLastMatchAsTokenText)
{
    SMacroFixture fixture;
    CMacroLanguageStringLexer lexer(fixture.environment);
    lexer.SetText("a  ");
    lexer.Reset();
    EXPECT_EQ(lexer.Scan(), static_cast<int>(EMacroToken::Identifier));
    EXPECT_EQ(lexer.Scan(), 0);
    // The last match was the trailing white space, not the identifier, and reaching the end does
    // not clear it.
    EXPECT_EQ(lexer.TokenText(), "  ");
    // Asking again at the end gives 0 again.
    EXPECT_EQ(lexer.Scan(), 0);
}
