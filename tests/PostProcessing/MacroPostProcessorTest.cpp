/*
 * Runs small post programs, given as text, through the post processor registry and checks their
 * answers, their globals and the file they write. The order is fixed: register the text, find the
 * post, open it, set its output, then run it. SMacroPost::Open does all but the last step, and Run
 * passes the same units and file name that SetOutput was given. Each test has its own fixture and
 * so its own output path, which lets it compare the file before and after a run.
 */
#include "PostProcessing/MacroPostProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Core/LiveWorkUnit.h"
#include "Core/Paths.h"
#include "PostRegistryFixture.h"
#include "Support/FailureText.h"

namespace {
// A post program of the single-call kind: it writes the units, the file
// name globals and the number of toolpaths, and leaves its file open.
const std::string kWriter =
    "string __ppFileName;\n"
    "int __ppUnits;\n"
    "string strSeenAtStart = __ppFileName;\n"
    "bool ppWriteToolpath(const entity& ek, const string& strFile, const int& nUnits) {\n"
    "  entity ekTape; ppOpenTapeFile(strFile, ekTape, false);\n"
    "  ppWriteTapeBlock(ekTape, \"units \" + IntToString(nUnits) + \" \" + "
    "IntToString(__ppUnits));\n"
    "  ppWriteTapeBlock(ekTape, \"seen \" + strSeenAtStart);\n"
    "  ppWriteTapeBlock(ekTape, \"toolpaths \" + IntToString(size(ek)));\n"
    "  return true;\n"
    "}\n";

// The members rely on the base: output is built from its folder, and Open uses its registration
// and log database.
struct SMacroPost : SPostRegistry
{
    // Registers and opens the program; SetOutput has run with the file name.
    CPostProcessorHandle Open(const std::string& program, std::int32_t type = 0)
    {
        Register("post", type, program);
        CPostProcessorHandle post = FindPostProcessor("post");
        // The order of the conditions is the order of the calls, so SetOutput is reached only on
        // an opened post. Failure at any step gives a null handle, which the tests catch with
        // ASSERT_TRUE(post).
        if (post && post->Open(&logged.database) && post->SetOutput(1, output))
            return post;
        return nullptr;
    }

    bool Run(CPostProcessor& post)
    {
        // Two keys, so kWriter reports "toolpaths 2". The programs here use at most the size of
        // the list, so no entities are created for the keys.
        EntityList toolpaths;
        toolpaths.Add(CEntityKey(5));
        toolpaths.Add(CEntityKey(9));
        return post.Run(unit, toolpaths, 1, output);
    }

    std::string output = folder / "out.tap";
    LiveWorkUnit unit;
};
}  // namespace

TEST(CMacroPostProcessor, PreambleConstantsReachTheProgram)
{
    SMacroPost fixture;
    const CPostProcessorHandle post = fixture.Open(
        "int nFirst = eFileName;\n"
        "intList ilSome = [i: ePlanFileName, eMachCRotation, eLinkPassesOut, eToolpaths,\n"
        "  plantypeAreaClearLinker, plantypeRestFinishingPassesLinker, eCutterCompensation,\n"
        "  eFeedrateControlAreaClearanceScaleFactor];\n"
        "bool ppWriteToolpath(const entity& ek, const string& s, const int& n) { return true; }\n");
    ASSERT_TRUE(post);
    // The globals can be read without a Run. nFirst is declared as a plain int, yet its text has
    // the form of a list with one element.
    EXPECT_EQ(post->LookupVariable("nFirst")->ToText(), "[i: 6807]");
    // The values stand in the order of the names in the program. Repeats are expected:
    // ePlanFileName equals eFileName above, and eLinkPassesOut equals eToolpaths.
    EXPECT_EQ(post->LookupVariable("ilSome")->ToText(),
              "[i: 6807, 7427, 6960, 6960, 5149, 5252, 7870, 7466]");
}

TEST(CMacroPostProcessor, WriteToolpathRunGetsTheOutputAndClosesWhatWasLeftOpen)
{
    SMacroPost fixture;
    // Old content of 200 bytes, so that any of it left behind the new blocks would show in the
    // comparison.
    WriteWholeFile(fixture.output, std::string(200, 'x'));
    const CPostProcessorHandle post = fixture.Open(kWriter);
    ASSERT_TRUE(post);
    // The post is still alive when the file is read below, so the file must be complete when Run
    // returns, not only once the post is destroyed. Each block ends in a carriage return and line
    // feed that the program does not write itself.
    EXPECT_TRUE(fixture.Run(*post));
    // The initialisers ran after the file name was set, and the file left
    // open is cut at what was written.
    EXPECT_EQ(ReadWholeFile(fixture.output),
              "units 1 1\r\nseen " + fixture.output + "\r\ntoolpaths 2\r\n");
}

TEST(CMacroPostProcessor, RunAnswersFalseWithoutATrueAnswer)
{
    struct Case
    {
        const char* name;
        std::string program;
        std::int32_t type;
    };
    // All three programs open without trouble. A missing function, or one with other parameters,
    // shows only at the run, and then as a false answer rather than an exception.
    const Case cases[] = {
        {"answers false",
         "bool ppWriteToolpath(const entity& e, const string& s, const int& n) { return false; }\n",
         0},
        {"no such function", "bool ppOther() { return true; }\n", 0},
        {"function of another signature",
         "bool ppWriteToolpath(const string& s, const int& n) { return true; }\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SMacroPost fixture;
        const CPostProcessorHandle post = fixture.Open(c.program, c.type);
        ASSERT_TRUE(post);
        EXPECT_FALSE(fixture.Run(*post));
        EXPECT_FALSE(FileExists(fixture.output));
    }
}

// A run that stops after it wrote blocks leaves the program there before
// as it was, and no temporary file beside it.
TEST(CMacroPostProcessor, RunThatFailsLeavesTheOldProgram)
{
    const std::string opens =
        "bool ppWriteToolpath(const entity& ek, const string& strFile, const int& n) {\n"
        "  entity ekTape; ppOpenTapeFile(strFile, ekTape, false); ppWriteTapeBlock(ekTape, "
        "\"N1\");\n";
    const struct
    {
        const char* name;
        std::string program;
        std::string failure;  // the run's exception; empty: it answers false
    } cases[] = {
        {"answers false", opens + "  return false; }\n", ""},
        {"run-time error",
         opens + "  stringList sl = CreateWorkPlanFormulae([r: 1]); return true; }\n",
         "A runtime error occured while executing {post}, line 3."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SMacroPost fixture;
        WriteWholeFile(fixture.output, "old\r\n");
        CPostProcessorHandle post = fixture.Open(c.program);
        ASSERT_TRUE(post);
        // Counted after Open, so the program's own file and the old output are included and only
        // what the run adds or removes can change the number.
        const std::size_t files = FilesIn(fixture.folder.Path());
        if (c.failure.empty()) {
            EXPECT_FALSE(fixture.Run(*post));
        } else {
            // The failing line of the post program, as the built-in raised it there.
            std::string failure = c.failure;
            // The path of post.mco differs for each fixture, so the table holds a mark of 6
            // characters that is replaced here, in a copy because the cases are const.
            failure.replace(failure.find("{post}"), 6, fixture.folder / "post.mco");
            EXPECT_EQ(FailureText([&] { fixture.Run(*post); }), failure);
        }
        // Destroying the post first means that anything it still does to the file on its way out
        // is covered by the checks below.
        post.reset();
        EXPECT_EQ(ReadWholeFile(fixture.output), "old\r\n");
        EXPECT_EQ(FilesIn(fixture.folder.Path()), files);
    }
}

TEST(CMacroPostProcessor, ClosedPostProcessorDoesNotRun)
{
    // The fixture's Open is bypassed: the post is registered and found, but neither opened nor
    // given an output. kWriter answers true in the earlier test, so the false answer comes from
    // those skipped steps.
    SMacroPost fixture;
    fixture.Register("post", 0, kWriter);
    const CPostProcessorHandle post = FindPostProcessor("post");
    ASSERT_TRUE(post);
    EXPECT_FALSE(fixture.Run(*post));
}
