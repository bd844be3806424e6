/*
 * Checks the path, XML and file deletion functions of the macro language. Pure text functions run
 * from a table of expressions, while deletion works on real files in a scratch folder and is
 * checked through the result, the disk and the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PostTestSupport.h"
#include "Support/ScratchFolder.h"

TEST(FilePathBuiltins, SplitsPathsInEitherSeparator)
{
    const SValueCase cases[] = {
        {"string", R"(GetBaseFileName("C:\\work\\part.1.tap"))", "[s: C:\\work\\part.1]"},
        {"string", R"(GetFileName("C:\\work\\part.1.tap"))", "[s: part.1.tap]"},
        {"string", R"(GetPath("C:\\work\\part.1.tap"))", "[s: C:\\work\\]"},
        {"string", R"(PathRemoveFileSpec("C:\\work\\part.1.tap"))", "[s: C:\\work]"},
        {"string", R"(PathFindFileName("C:\\work\\part.1.tap"))", "[s: part.1.tap]"},
        {"string", R"(GetPath("part.tap"))", "[s: ]"},
        {"string", R"(PathRemoveFileSpec("part.tap"))", "[s: ]"},
        {"string", R"(PathFindFileName("part.tap"))", "[s: part.tap]"},
        {"string", R"(GetBaseFileName("/data/dir.x/part"))", "[s: /data/dir.x/part]"},
        {"string", R"(PathRemoveFileSpec("/data/part.tap"))", "[s: /data]"},
        {"string", R"(PathRemoveFileSpec("/part.tap"))", "[s: /]"},
        {"string", R"(PathRemoveFileSpec("C:\\part.tap"))", "[s: C:\\]"},
        {"string", R"(PathRemoveFileSpec("C:\\"))", "[s: C:\\]"},
        {"string", R"(PathRemoveFileSpec("C:\\work\\"))", "[s: C:\\work]"},
        {"string", R"(PathRemoveFileSpec("\\\\server\\share"))", "[s: \\\\server]"},
        {"string", R"(PathFindFileName("C:\\work\\"))", "[s: work\\]"},
        {"string", R"(PathFindFileName("C:part"))", "[s: part]"},
        {"string", R"(GetFileName(""))", "[s: ]"},
        {"string", R"(XMLEncode("a&b<c>d'e\"f"))", "[s: a&amp;b&lt;c&gt;d&apos;e&quot;f]"},
        {"string", R"(XMLEncode("&amp;"))", "[s: &amp;amp;]"},
        {"string", "XMLEncode(\"\xC3\xA9 plain\")", "[s: \xC3\xA9 plain]"},
        {"bool", R"(DeleteFile(""))", "[b: false]"},
    };
    ExpectValues(cases);
}

TEST(FilePathBuiltins, DeleteFileRemovesFilesOnlyAndLogsThePath)
{
    CScratchFolder folder;
    WriteWholeFile(folder / "a.tap", "x");
    std::filesystem::create_directory(folder / "sub");
    // The functions f and g delete the same path, so their order matters: the first call removes
    // the file and the second finds nothing, which is false and not a runtime error.
    SPostRun run("bool del(string s) { return DeleteFile(s); }\n"
                 "bool f() { return del(" +
                 Quoted(folder / "a.tap") +
                 "); }\n"
                 "bool g() { return del(" +
                 Quoted(folder / "a.tap") +
                 "); }\n"
                 "bool h() { return del(" +
                 Quoted(folder / "sub") + "); }\n");
    ASSERT_TRUE(run.compiled);
    EXPECT_EQ(run.Call("f", "bool"), "[b: true]");
    EXPECT_FALSE(std::filesystem::exists(folder / "a.tap"));
    EXPECT_EQ(run.Call("g", "bool"), "[b: false]");
    EXPECT_EQ(run.Call("h", "bool"), "[b: false]");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "sub"));
    const auto lines = run.logged.window.Texts();
    ASSERT_FALSE(lines.empty());
    // The path is logged by the successful first call, so its line stands in front.
    EXPECT_EQ(lines.front(), "information: DeleteFile: " + folder / "a.tap" + "\n");
}

TEST(FilePathBuiltins, DeleteFileIsRefusedInPlanParameters)
{
    CScratchFolder folder;
    WriteWholeFile(folder / "keep.tap", "x");
    EXPECT_EQ(ParameterProgramFailure("", "DeleteFile(" + Quoted(folder / "keep.tap") + ")"),
              RefusalText("DeleteFile"));
    // The refusal must come before any deletion, so the file is still there.
    EXPECT_TRUE(std::filesystem::exists(folder / "keep.tap"));
}
