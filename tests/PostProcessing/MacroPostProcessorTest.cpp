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

struct SMacroPost : SPostRegistry
{
    // Registers and opens the program; SetOutput has run with the file name.
    CPostProcessorHandle Open(const std::string& program, std::int32_t type = 0)
    {
        Register("post", type, program);
        CPostProcessorHandle post = FindPostProcessor("post");
        if (post && post->Open(&logged.database) && post->SetOutput(1, output))
            return post;
        return nullptr;
    }

    bool Run(CPostProcessor& post)
    {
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
    EXPECT_EQ(post->LookupVariable("nFirst")->ToText(), "[i: 6807]");
    EXPECT_EQ(post->LookupVariable("ilSome")->ToText(),
              "[i: 6807, 7427, 6960, 6960, 5149, 5252, 7870, 7466]");
}

TEST(CMacroPostProcessor, WriteToolpathRunGetsTheOutputAndClosesWhatWasLeftOpen)
{
    SMacroPost fixture;
    WriteWholeFile(fixture.output, std::string(200, 'x'));
    const CPostProcessorHandle post = fixture.Open(kWriter);
    ASSERT_TRUE(post);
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

TEST(CMacroPostProcessor, RunTimeErrorOfTheProgramLeavesTheRunAndFileIsClosedWithThePost)
{
    SMacroPost fixture;
    CPostProcessorHandle post = fixture.Open(
        "bool ppWriteToolpath(const entity& ek, const string& strFile, const int& n) {\n"
        "  entity ekTape; ppOpenTapeFile(strFile, ekTape, false); ppWriteTapeBlock(ekTape, "
        "\"N1\");\n"
        "  stringList sl = CreateWorkPlanFormulae([r: 1]); return true; }\n");
    ASSERT_TRUE(post);
    // The failing line of the post program, as the built-in raised it there.
    EXPECT_EQ(FailureText([&] { fixture.Run(*post); }),
              "A runtime error occured while executing " +
                  std::string(fixture.folder / "post.mco") + ", line 3.");
    post.reset();
    EXPECT_EQ(ReadWholeFile(fixture.output), "N1\r\n");
}

TEST(CMacroPostProcessor, ClosedPostProcessorDoesNotRun)
{
    SMacroPost fixture;
    fixture.Register("post", 0, kWriter);
    const CPostProcessorHandle post = FindPostProcessor("post");
    ASSERT_TRUE(post);
    EXPECT_FALSE(fixture.Run(*post));
}
