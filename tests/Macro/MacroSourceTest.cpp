/*
 * Writes small macro sources into temporary folders and checks how they are read, scanned,
 * compiled and searched for. The scanning tests go through ScanFile, which flattens a file into
 * strings of token, source name and line, so one list comparison covers all three. The compile
 * tests run CompileFile on an environment whose messages land in a sink, then compare both the
 * result and the exact message lines. The search tests call SearchPathList directly. Folders,
 * environments and sinks are built anew inside each test, so nothing carries over between them.
 */
#include "Macro/MacroSource.h"

#include <gtest/gtest.h>

#include "Macro/MacroFunction.h"
#include "MacroTestSupport.h"

namespace {
// Every token of a file with the source name and line it was scanned at.
std::vector<std::string> ScanFile(const std::string& path, const std::string& searchPath = "")
{
    // The lexer works on the fixture's environment, so whatever it reports while scanning ends up
    // in the sink read below.
    SMacroFixture fixture;
    CMacroLanguageFileLexer lexer(fixture.environment, searchPath);
    std::vector<std::string> tokens;
    // A marker entry rather than an empty list keeps a file that failed to open apart from a file
    // without tokens.
    if (!lexer.OpenSourceFile(path))
        return {"<not opened>"};
    // Scan answers 0 at the end of the input, including the end of files it went into. Text, name
    // and line are read straight after each Scan because they describe the current token.
    for (int code; (code = lexer.Scan()) != 0;)
        tokens.push_back(lexer.TokenText() + "@" + lexer.SourceName() + ":" +
                         std::to_string(lexer.CurrentLine()));
    // Messages go after the tokens, so a scan that reports something unexpected differs from the
    // expected list in length as well as in content.
    for (const std::string& line : fixture.sink.lines)
        tokens.push_back(line);
    return tokens;
}

// The base part is built before the folder, and the constructor body runs after both, so the
// search path can already name the existing folder. Includes are then found there without changing
// the current folder.
struct SFileFixture : SMacroFixture
{
    SFileFixture() { environment.SetMacroSearchPath(folder.Path().string()); }
    CTemporaryFolder folder;
};
}  // namespace

TEST(CMacroLanguageFileLexer, AnsiAndUtf16FilesGiveTheSameTokensAndLines)
{
    const std::string text = "int a = 1;\r\n/* two\nlines */ string s = \"x y\";\n\n  b // c";
    CTemporaryFolder folder;
    const std::string ansi = folder.WriteBytes("ansi.mco", text);
    const std::string unicode = folder.WriteUtf16("unicode.mco", text);

    std::vector<std::string> fromAnsi = ScanFile(ansi);
    std::vector<std::string> fromUnicode = ScanFile(unicode);
    // Five tokens up to the first semicolon, five in the string declaration and the final b.
    // Comments give no token, "x y" is one token, and a reported message would raise the count.
    ASSERT_EQ(fromAnsi.size(), 11u);
    for (std::size_t i = 0; i < fromAnsi.size(); ++i) {
        SCOPED_TRACE(i);
        // The two files have different paths, so only the text before the '@' and the part from
        // the last ':' on can be compared. Searching for the colon from the end skips colons in
        // the token or the path.
        const std::size_t at = fromAnsi[i].find('@');
        const std::size_t line = fromAnsi[i].rfind(':');
        EXPECT_EQ(fromAnsi[i].substr(0, at), fromUnicode[i].substr(0, fromUnicode[i].find('@')));
        EXPECT_EQ(fromAnsi[i].substr(line), fromUnicode[i].substr(fromUnicode[i].rfind(':')));
    }
    EXPECT_EQ(fromAnsi.back(), "b@" + ansi + ":5");
}

TEST(CMacroLanguageFileLexer, EightBitAndOddLengthFiles)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> tokens;  // text of each token
    };
    // Token texts come out as UTF-8 whatever the file held: the Windows-1252 bytes E9 80 become C3
    // A9 and E2 82 AC. The UTF-16 case needs an explicit length of 5 because its text contains a
    // zero byte, and its literal is split so that the 'a' is not read as a further hex digit of
    // the escape.
    const Case cases[] = {
        {"UTF-8 byte-order mark is skipped", "\xEF\xBB\xBFx", {"x"}},
        {"UTF-8 text in a string", "\"\xC3\xA9\"", {"\xC3\xA9"}},
        {"Windows-1252 text in a string", "\"\xE9\x80\"", {"\xC3\xA9\xE2\x82\xAC"}},
        {"odd length keeps the last byte", "ab c", {"ab", "c"}},
        {"UTF-16 of odd length drops the last byte",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTemporaryFolder folder;
        std::vector<std::string> tokens;
        for (const std::string& token : ScanFile(folder.WriteBytes("f.mco", c.bytes)))
            tokens.push_back(token.substr(0, token.find('@')));
        EXPECT_EQ(tokens, c.tokens);
    }
}

TEST(CMacroLanguageFileLexer, IncludedFilesAreScannedInPlace)
{
    CTemporaryFolder folder;
    const std::string inner = folder.WriteUtf16("inner.mco", "b\nc");
    const std::string outer = folder.WriteBytes("outer.mco", "a include \"inner.mco\" d\ne");
    const std::string innerPath = (folder.Path() / "inner.mco").string();
    EXPECT_EQ(ScanFile(outer, folder.Path().string()),
              (std::vector<std::string>{"a@" + outer + ":1", "b@" + innerPath + ":1",
                                        "c@" + innerPath + ":2", "d@" + outer + ":1",
                                        "e@" + outer + ":2"}));
}

TEST(CMacroEnvironment, CompileFileReportsErrorsOfIncludedFiles)
{
    struct Case
    {
        const char* name;
        std::string main;                     // written as outer.mco (ANSI)
        std::vector<std::string> innerFiles;  // UTF-16 files inner0.mco, inner1.mco, ...
        bool accepted;
        std::vector<std::string> messages;  // {dir} stands for the folder
    };
    const Case cases[] = {
        {"syntax error on line 1 of an included UTF-16 file",
         "int a;\ninclude \"inner0.mco\"\nint b;",
         {"int x = ;"},
         false,
         {"{dir}/inner0.mco(1): error: syntax error : ;"}},
        {"syntax error after an include",
         "include \"inner0.mco\"\nint x = ;",
         {"int y;\n"},
         false,
         {"{dir}/outer.mco(2): error: syntax error : ;"}},
        {"recursive include",
         "include \"outer.mco\"\nint a;",
         {},
         true,
         {"{dir}/outer.mco(1): warning: Include file {dir}/outer.mco already open. A file "
          "includes itself, directly or through another, and the include is passed over: remove "
          "it."}},
        {"include not found",
         "include \"missing.mco\" int a;",
         {},
         true,
         {"{dir}/outer.mco(1): error: Failed to open include file missing.mco. No file of that "
          "name is in the folders includes are looked for in, {dir}: check its name, or move the "
          "file into one of those folders."}},
        {"empty include",
         "include \"inner0.mco\"\nint a;",
         {""},
         true,
         {"{dir}/outer.mco(1): error: Failed to open include file inner0.mco. The file "
          "{dir}/inner0.mco is empty or cannot be read: give it its text and read rights, or "
          "remove the include."}},
        {"nested includes",
         "include \"inner0.mco\" int c;",
         {"include \"inner1.mco\" int b;", "int a;"},
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SFileFixture fixture;
        const std::string dir = fixture.folder.Path().string();
        const std::string main = fixture.folder.WriteBytes("outer.mco", c.main);
        // The index gives the file its name, so the second entry becomes inner1.mco. An empty
        // entry is written as zero bytes, since WriteUtf16 would still put the two-byte mark in
        // the file.
        for (std::size_t i = 0; i < c.innerFiles.size(); ++i) {
            const std::string name = "inner" + std::to_string(i) + ".mco";
            if (c.innerFiles[i].empty())
                fixture.folder.WriteBytes(name, "");
            else
                fixture.folder.WriteUtf16(name, c.innerFiles[i]);
        }
        EXPECT_EQ(fixture.environment.CompileFile(main), c.accepted);
        std::vector<std::string> expected;
        for (std::string message : c.messages) {
            // The recursive include names the folder twice in one message, hence the loop; 5 is
            // the length of "{dir}".
            for (std::size_t at; (at = message.find("{dir}")) != std::string::npos;)
                message.replace(at, 5, dir);
            expected.push_back(message);
        }
        EXPECT_EQ(fixture.sink.lines, expected);
    }
}

TEST(CMacroEnvironment, CompileFileDefinesWhatTheIncludesDeclare)
{
    SFileFixture fixture;
    fixture.folder.WriteUtf16("lib.mco", "int twice(int n) { return n + n; }");
    const std::string main = fixture.folder.WriteBytes(
        "main.mco", "include \"lib.mco\"\nint main() { return twice(2); }");
    // Asserted rather than expected, as the lookups below mean nothing if the compile failed.
    ASSERT_TRUE(fixture.environment.CompileFile(main));
    EXPECT_NE(fixture.environment.FindFunctionByName("twice"), nullptr);
    EXPECT_NE(fixture.environment.FindFunctionByName("main"), nullptr);
    EXPECT_TRUE(fixture.sink.lines.empty());
}

TEST(CMacroEnvironment, MainFileThatCannotBeRead)
{
    SFileFixture fixture;
    const std::string missing = (fixture.folder.Path() / "missing.mco").string();
    EXPECT_FALSE(fixture.environment.CompileFile(missing));
    EXPECT_EQ(fixture.sink.lines, std::vector<std::string>{"Cannot open the file " + missing +
                                                           ": No such file or directory."});

    // The sink keeps adding lines, so the first message has to go before the empty file is tried.
    // That file is refused without a message.
    fixture.sink.lines.clear();
    EXPECT_FALSE(fixture.environment.CompileFile(fixture.folder.WriteBytes("empty.mco", "")));
    EXPECT_TRUE(fixture.sink.lines.empty());
}

TEST(SearchPathList, FindsTheFirstFolderHoldingTheName)
{
    CTemporaryFolder first;
    CTemporaryFolder second;
    second.WriteBytes("a.mco", "x");
    first.WriteBytes("b.mco", "x");
    second.WriteBytes("b.mco", "x");
    // b.mco is in both folders and must come from the first, while a.mco is found only after
    // passing the first folder and the empty entry between the semicolons.
    const std::string folders = first.Path().string() + ";;" + second.Path().string();
    EXPECT_EQ(SearchPathList("a.mco", folders), (second.Path() / "a.mco").string());
    EXPECT_EQ(SearchPathList("b.mco", folders), (first.Path() / "b.mco").string());
    EXPECT_EQ(SearchPathList("c.mco", folders), std::nullopt);
    // A full path is found even with no folders to search.
    EXPECT_EQ(SearchPathList((second.Path() / "a.mco").string(), ""),
              (second.Path() / "a.mco").string());
    std::filesystem::create_directory(first.Path() / "sub");
    first.WriteBytes("sub/d.mco", "x");
    // A backslash in the name separates folders just as a slash does.
    EXPECT_EQ(SearchPathList("sub\\d.mco", folders), (first.Path() / "sub" / "d.mco").string());
}

TEST(SearchPathList, AnEmptyFolderIsTheCurrentFolder)
{
    CTemporaryFolder current;
    CTemporaryFolder other;
    const std::string here = current.WriteBytes("a.mco", "x");
    other.WriteBytes("a.mco", "x");
    // Declared after the folders, so it is destroyed before them and the old current folder is
    // back before they are removed.
    const CScopedCurrentFolder scope(current.Path());
    // The position of the empty entry decides: ahead of the semicolon the current folder wins,
    // behind it the other folder does. The answer is the full path, not the bare name.
    EXPECT_EQ(SearchPathList("a.mco", ";" + other.Path().string()), here);
    EXPECT_EQ(SearchPathList("a.mco", other.Path().string() + ";"),
              (other.Path() / "a.mco").string());
    EXPECT_EQ(SearchPathList("a.mco", ""), here);
}

TEST(CMacroEnvironment, IncludesAreSearchedAlongTheProgramSettingsPath)
{
    // The settings' path starts with an empty folder: the current one.
    SMacroFixture fixture;
    CTemporaryFolder folder;
    folder.WriteBytes("helper.mco", "int twice(int n) { return n + n; }");
    const std::string main =
        folder.WriteBytes("main.mco", "include \"helper.mco\"\nint main() { return twice(2); }");
    // SMacroFixture sets no search path, so helper.mco can be found only through the settings'
    // path and this current folder.
    const CScopedCurrentFolder scope(folder.Path());
    EXPECT_TRUE(fixture.environment.CompileFile(main));
    EXPECT_TRUE(fixture.sink.lines.empty());
}
