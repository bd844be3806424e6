#include "PostProcessing/ProxyPostProcessor.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Paths.h"
#include "PostProcessing/ExternalProgram.h"
#include "CancelledRun.h"
#include "PostRegistryFixture.h"

namespace {
const std::string kTarget =
    "bool ppWriteToolpath(const entity& ek, const string& strFile, const int& n) {\n"
    "  entity ekTape; ppOpenTapeFile(strFile, ekTape, false); ppWriteTapeBlock(ekTape, \"N1\");\n"
    "  ppCloseTapeFile(ekTape); return true; }\n"
    "void ppGetDocTypes(stringList& d, stringList& f) { d += \"Tape\"; f += \"*.tap\"; }\n";

// A target post-processor "target", a proxy "proxy" of it, and a second
// stage that writes each argument in brackets and then what the first
// argument's file holds.
struct SProxyPost : SPostRegistry
{
    SProxyPost()
    {
        Register("target", 0, kTarget);
        Register("proxy", 2);
        SetString("proxy", "PostProcessor", "target");
        SetString("proxy", "Program", stage);
        WriteWholeFile(stage, "#!/bin/sh\n{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; "
                              "cat \"$1\"; } > \"" +
                                  seen + "\" 2>/dev/null\n");
        ::chmod(stage.c_str(), 0700);
    }

    // Opens the proxy as a plan evaluation does and runs it.
    bool Run(const std::string& name = "proxy")
    {
        post = FindPostProcessor(name);
        EntityList toolpaths;
        LiveWorkUnit unit;
        return post && post->Open(&logged.database) && post->SetOutput(0, tape) &&
               post->ApplyUserParameters() && post->Run(unit, toolpaths, 0, tape);
    }

    std::string TemporaryFiles() const
    {
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(temporary.Path()))
            names += entry.path().filename().string().substr(0, 3) + " ";
        return names;
    }

    CScratchFolder temporary;
    std::string stage = folder / "second stage.sh";
    std::string seen = folder / "seen.txt";
    std::string tape = folder / "out \"1\".tap";
    CPostProcessorHandle post;
};
}  // namespace

TEST(CProxyPostProcessor, SecondStageGetsTheWrittenFileAndTheTapeName)
{
    struct Case
    {
        const char* name;
        const char* arguments;
        bool temporaryFile;
        std::string seen;  // "@" stands for the temporary file's name
    };
    const Case cases[] = {
        {"%1 without a temporary file", "%1", false, "[T]\nN1\r\n"},
        {"%2 with a temporary file", "%2", true, "[T]\n"},
        {"both with a temporary file", "-i %1 \"-o %2\"", true, "[-i]\n[@]\n[-o T]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SProxyPost fixture;
        fixture.registry.WriteString(RegistryKeys().settings, "TemporaryFilesFolder",
                                     fixture.temporary.Path());
        fixture.SetString("proxy", "Arguments", c.arguments);
        fixture.SetInt("proxy", "UseTemporaryFile", c.temporaryFile);
        fixture.SetInt("proxy", "WaitFor2ndStageProcess", 1);
        ASSERT_TRUE(fixture.Run());
        std::string seen = ReadWholeFile(fixture.seen);
        // The temporary file is gone once the second stage has ended.
        EXPECT_EQ(FilesIn(fixture.temporary.Path()), 0u);
        const std::size_t at = seen.find("[-i]\n[");
        if (at != std::string::npos) {
            const std::size_t end = seen.find("]\n", at + 6);
            EXPECT_EQ(GetFileName(seen.substr(at + 6, end - at - 6)).substr(0, 3), "VLD");
            seen.replace(at + 6, end - at - 6, "@");
        }
        std::string expected = c.seen;
        for (std::size_t t = expected.find("[T]"); t != std::string::npos; t = expected.find("[T]"))
            expected.replace(t + 1, 1, fixture.tape);
        for (std::size_t t = expected.find("-o T"); t != std::string::npos;
             t = expected.find("-o T"))
            expected.replace(t + 3, 1, fixture.tape);
        EXPECT_EQ(seen, expected);
    }
}

TEST(CProxyPostProcessor, WithoutWaitTheTemporaryFileIsLeftForTheSecondStage)
{
    SProxyPost fixture;
    fixture.registry.WriteString(RegistryKeys().settings, "TemporaryFilesFolder",
                                 fixture.temporary.Path());
    fixture.SetString("proxy", "Program", "/bin/true");
    fixture.SetInt("proxy", "UseTemporaryFile", 1);
    EXPECT_TRUE(fixture.Run());
    EXPECT_EQ(fixture.TemporaryFiles(), "VLD ");
    EXPECT_FALSE(FileExists(fixture.tape));
}

TEST(CProxyPostProcessor, RelativeProgramWinsOverTheAbsoluteOne)
{
    SProxyPost fixture;
    fixture.SetString("proxy", "Program", fixture.folder / "missing");
    fixture.SetString("proxy", "ProgramRelative",
                      std::filesystem::relative(fixture.stage, GetExecutableFolder()).string());
    fixture.SetString("proxy", "Arguments", "%1");
    fixture.SetInt("proxy", "WaitFor2ndStageProcess", 1);
    ASSERT_TRUE(fixture.Run());
    EXPECT_EQ(ReadWholeFile(fixture.seen), "[" + fixture.tape + "]\nN1\r\n");
}

TEST(CProxyPostProcessor, ProxyOfAProxyRunsThroughToTheTarget)
{
    SProxyPost fixture;
    fixture.Register("outer", 2);
    fixture.SetString("outer", "PostProcessor", "proxy");
    fixture.SetString("outer", "Program", "/bin/true");
    fixture.SetString("proxy", "Arguments", "%1");
    fixture.SetInt("proxy", "WaitFor2ndStageProcess", 1);
    ASSERT_TRUE(fixture.Run("outer"));
    EXPECT_EQ(ReadWholeFile(fixture.seen), "[" + fixture.tape + "]\nN1\r\n");
    StringList docTypes;
    EXPECT_TRUE(fixture.post->GetDocTypes(docTypes));
    EXPECT_EQ(docTypes.ToText(), "[s: \nTape\n*.tap]");
}

TEST(CProxyPostProcessor, FailuresAnswerFalseAndStartNothing)
{
    struct Case
    {
        const char* name;
        const char* target;
        const char* program;  // empty: the second stage
    };
    const Case cases[] = {
        {"no target named", "", ""},
        {"target not registered", "missing", ""},
        {"target fails", "failing", ""},
        {"target is the proxy again", "loop", ""},
        {"program not absolute", "target", "second stage.sh"},
        {"program missing", "target", "/no/such/program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SProxyPost fixture;
        fixture.registry.WriteString(RegistryKeys().settings, "TemporaryFilesFolder",
                                     fixture.temporary.Path());
        fixture.Register("failing", 0,
                         "bool ppWriteToolpath(const entity& e, const string& s, const int& n) "
                         "{ return false; }\n");
        fixture.Register("loop", 2);
        fixture.SetString("loop", "PostProcessor", "PROXY");
        fixture.SetString("proxy", "PostProcessor", c.target);
        if (*c.program)
            fixture.SetString("proxy", "Program", c.program);
        fixture.SetInt("proxy", "UseTemporaryFile", 1);
        fixture.SetInt("proxy", "WaitFor2ndStageProcess", 1);
        EXPECT_FALSE(fixture.Run());
        EXPECT_FALSE(FileExists(fixture.seen));
        // Also when the target failed: nothing is left to read the file.
        EXPECT_EQ(FilesIn(fixture.temporary.Path()), 0u);
    }
}

TEST(CProxyPostProcessor, HungSecondStageIsStoppedOnCancelAndTheTemporaryFileGoes)
{
    SProxyPost fixture;
    fixture.registry.WriteString(RegistryKeys().settings, "TemporaryFilesFolder",
                                 fixture.temporary.Path());
    WriteWholeFile(fixture.stage, "#!/bin/sh\nexec /bin/sleep 600\n");
    fixture.SetInt("proxy", "UseTemporaryFile", 1);
    fixture.SetInt("proxy", "WaitFor2ndStageProcess", 1);
    fixture.post = FindPostProcessor("proxy");
    ASSERT_TRUE(fixture.post && fixture.post->Open(&fixture.logged.database));
    SCancelledRun cancelled;
    EXPECT_THROW(fixture.post->Run(cancelled.unit, EntityList(), 0, fixture.tape),
                 CPlanTerminationException);
    EXPECT_EQ(FilesIn(fixture.temporary.Path()), 0u);
}

TEST(CProxyPostProcessor, ClosedProxyHasNoTarget)
{
    SProxyPost fixture;
    const CPostProcessorHandle post = FindPostProcessor("proxy");
    ASSERT_TRUE(post);
    StringList docTypes;
    LiveWorkUnit unit;
    EXPECT_FALSE(post->IsOpen());
    EXPECT_FALSE(post->SetOutput(0, fixture.tape));
    EXPECT_FALSE(post->GetDocTypes(docTypes));
    EXPECT_FALSE(post->Run(unit, EntityList(), 0, fixture.tape));
    EXPECT_TRUE(post->Open(&fixture.logged.database));
    EXPECT_TRUE(post->IsOpen());
}

TEST(CProxyPostProcessor, CopiesProgramArgumentsAndTargetNameFromAnotherProxy)
{
    SProxyPost fixture;
    fixture.Register("other", 2);
    fixture.SetString("other", "PostProcessor", "elsewhere");
    fixture.SetString("other", "Program", "/bin/other");
    fixture.SetString("other", "Arguments", "%2");
    fixture.SetInt("other", "UseTemporaryFile", 1);
    const CPostProcessorHandle other = FindPostProcessor("other");
    const CPostProcessorHandle post = FindPostProcessor("proxy");
    ASSERT_TRUE(other && post);
    auto& otherProxy = dynamic_cast<CProxyPostProcessor&>(*other);
    auto& proxy = dynamic_cast<CProxyPostProcessor&>(*post);
    otherProxy.ReadSettings();
    EXPECT_TRUE(proxy.CopySettingsFrom(otherProxy));
    EXPECT_EQ(proxy.GetTargetName(), "elsewhere");
    EXPECT_EQ(proxy.GetProgram(), "/bin/other");
    EXPECT_EQ(proxy.GetArguments(), "%2");
    EXPECT_FALSE(proxy.UsesTemporaryFile());
}

TEST(ExternalProgram, ArgumentTemplateBecomesWords)
{
    struct Case
    {
        const char* text;
        std::vector<CString> words;
    };
    const Case cases[] = {
        {"", {}},
        {"%1", {"a b\"c"}},
        {"\"%1\" \"%2\"", {"a b\"c", "/t;x"}},
        {"  -o=%2   %1x ", {"-o=/t;x", "a b\"cx"}},
        {"\"\" %% %3 100%%", {"", "%", "%3", "100%"}},
        {"\"two words\"", {"two words"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExpandArgumentTemplate(c.text, {"a b\"c", "/t;x"}), c.words);
    }
}
