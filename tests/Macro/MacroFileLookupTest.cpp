#include "Macro/MacroFileLookup.h"

#include <gtest/gtest.h>

#include "MacroTestSupport.h"

TEST(QuoteMacroString, ReadsBackThroughTheLexer)
{
    const char* texts[] = {"", "plain", "a\\b", "say \"hi\"", "line\nfeed\r\ttab", "\\\"\\"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        SMacroFixture fixture;
        const CString quoted = QuoteMacroString(text);
        ASSERT_TRUE(fixture.environment.CompileString("string s = " + quoted + ";", "t"));
        EXPECT_EQ(fixture.sink.lines, std::vector<std::string>{});
        EXPECT_EQ(DumpList(*fixture.environment.Initialisers().back()),
                  std::string("(= s \"") + text + "\")");
    }
    EXPECT_EQ(QuoteMacroString(""), "\"\"");
    EXPECT_EQ(QuoteMacroString("a\"b\\"), "\"a\\\"b\\\\\"");
}

TEST(LocateMacroFile, FindsTheFileAlongTheFoldersWithTheDefaultExtension)
{
    CTemporaryFolder folder;
    const std::string path = folder.WriteBytes("post.mco", "void f() { }");
    CString name = "post";
    EXPECT_TRUE(LocateMacroFile(name, "/nonexistent;" + folder.Path().string()));
    EXPECT_EQ(name, path);
    CString missing = "absent";
    EXPECT_FALSE(LocateMacroFile(missing, folder.Path().string()));
    EXPECT_EQ(missing, "absent");
}
