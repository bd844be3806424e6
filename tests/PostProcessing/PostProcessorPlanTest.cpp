#include "PostProcessing/PostProcessorPlan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/Paths.h"
#include "Database/EntityArchive.h"
#include "Macro/RunMacroFile.h"
#include "PostRegistryFixture.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessBoundary.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanQueueFixture.h"
#include "plans/Framework/PlanTestSupport.h"

namespace {
// Writes a header block with what reached it and one block per key.
const std::string kTestPost =
    "int __ppUnits;\n"
    "real rScale = 1.0;\n"
    "real rKept = 7.0;\n"
    "bool bUnicode = false;\n"
    "void ppGetDocTypes(stringList& d, stringList& f) { d += \"NC\"; f += \"*.nc\"; }\n"
    "void ppGetUserParameters(stringList& l, stringList& n) {\n"
    "  l += \"Scale\"; n += \"rScale\"; l += \"Kept\"; n += \"rKept\";\n"
    "  l += \"Unicode\"; n += \"bUnicode\"; }\n"
    "string R(real r) { return RealToString(r, 3, false, \".\", true, false); }\n"
    "bool ppWriteToolpath(const entity& ek, const string& strFile, const int& nUnits) {\n"
    "  entity ekTape; ppOpenTapeFile(strFile, ekTape, bUnicode);\n"
    "  ppWriteTapeBlock(ekTape, \"(units \" + IntToString(__ppUnits) + \" \" + "
    "IntToString(nUnits) + \" scale \" + R(rScale) + \" kept \" + R(rKept) + \")\");\n"
    "  int i = 0;\n"
    "  while (i < size(ek)) { i += 1; ppWriteTapeBlock(ekTape, \"N\" + IntToString(i)); }\n"
    "  ppCloseTapeFile(ekTape);\n"
    "  return true; }\n";

class PostProcessorPlanTest : public CPlanQueueFixture
{
protected:
    PostProcessorPlanTest()
    {
        RegisterTestPlanKinds();
        post.Register("Test Post", 0, kTestPost);
        StoreUserParameter("rScale", "1 + 1.5");
        StoreUserParameter("rKept", "1; }");
    }

    void StoreUserParameter(const std::string& name, const std::string& text)
    {
        post.registry.WriteString(SPostRegistry::EntryKey("Test Post") + "\\User Parameters", name,
                                  text, true);
    }

    CEntityKey Create(std::int32_t type)
    {
        CEntityKey key = kNoEntity;
        if (!Database().CreateEntity(static_cast<std::uint32_t>(type), key))
            throw std::runtime_error("the entity could not be made");
        return key;
    }

    template <class T, class F> void Edit(CEntityKey key, F change)
    {
        CEntityHolderW<T> entity;
        entity.Attach(&Database(), key);
        change(*entity);
    }

    // A plan whose first output collection holds the number of keys.
    CEntityKey InputPlan(std::size_t keys)
    {
        const CEntityKey plan = Create(kTypeBareTestPlan);
        if (keys == 0)
            return plan;
        const CEntityKey collection = Create(kTypeEntityCollection);
        EntityList members(false);
        for (std::size_t i = 0; i < keys; ++i)
            members.Add(Create(kTypeBareTestPlan));
        Edit<CEntityCollection>(collection, [&](CEntityCollection& c) { c.AddKeys(members); });
        Edit<CPlanBase>(plan, [&](CPlanBase& p) { p.BindOutput(6960, collection, false, ""); });
        return plan;
    }

    // A plan of the kind over the input, with parameter texts by id.
    CEntityKey PostPlan(std::int32_t kind, CEntityKey input,
                        const std::map<std::int32_t, std::string>& texts)
    {
        const CEntityKey plan = Create(kind);
        Edit<CPlanBase>(plan, [&](CPlanBase& p) {
            p.Inputs().front().key = input;
            for (const auto& [id, text] : texts)
                p.FindParameter(id)->defaultText = text;
        });
        return plan;
    }

    bool Evaluate(std::int32_t kind, CEntityKey plan)
    {
        LiveWorkUnit unit;
        if (kind == kTypeToolsheetPlan)
            return EvaToolsheetPlan(Database(), plan).Evaluate(&unit);
        return EvaPostProcessorPlan(Database(), plan).Evaluate(&unit);
    }

    SPostRegistry post;
    std::string tape = post.folder / "out.nc";
};

std::string Utf16(const std::string& ascii)
{
    std::string bytes;
    for (const char c : ascii)
        bytes += std::string{c, '\0'};
    return bytes;
}
}  // namespace

TEST_F(PostProcessorPlanTest, MacroPlanThroughTheQueueReplacesALongerFile)
{
    for (const bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        StoreUserParameter("bUnicode", unicode ? "true" : "false");
        WriteWholeFile(tape, std::string(300, 'x'));
        const std::string macro = post.folder / "make.mco";
        // The texts are macro expressions: the name and the file are string literals.
        WriteWholeFile(macro, "entityList main(const entity& ekTarget, const entityList& el) {\n"
                              "  entityList made;\n"
                              "  made += CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], el,\n"
                              "    [s: \"PostProcessorName\", \"FileName\"],\n"
                              "    [s: \"\\\"Test Post\\\"\", \"\\\"" +
                                  tape +
                                  "\\\"\"], false);\n"
                                  "  return made; }\n");
        EntityList inputs;
        inputs.Add(InputPlan(2));
        EntityList made;
        ASSERT_TRUE(RunMacroFile(&Database(), macro, "main", kNoEntity, inputs, made));
        ASSERT_EQ(made.Size(), 1u);
        RunAll();
        EXPECT_EQ(StateOf(made.Elements().front()), kPlanCompleted)
            << ::testing::PrintToString(Lines(kLogError));
        const std::string lines = "(units 0 0 scale 2.5 kept 7)\r\nN1\r\nN2\r\n";
        EXPECT_EQ(ReadWholeFile(tape), unicode ? "\xFF\xFE" + Utf16(lines) : lines);
        Queue().SetPaused(true);
    }
}

TEST_F(PostProcessorPlanTest, ToolsheetsGetMillimetresAsOutputUnitsAndTheirOwnUnitsToRun)
{
    for (const std::int32_t kind : {kTypePostProcessorPlan, kTypeToolsheetPlan}) {
        SCOPED_TRACE(kind);
        const CEntityKey plan = PostPlan(kind, InputPlan(1),
                                         {{kParamPostProcessorName, "\"Test Post\""},
                                          {kParamTapeFileName, "\"" + tape + "\""},
                                          {kParamTapefileUnits, "1"}});
        ASSERT_TRUE(Evaluate(kind, plan));
        const std::string units = kind == kTypeToolsheetPlan ? "0 1" : "1 1";
        EXPECT_EQ(ReadWholeFile(tape), "(units " + units + " scale 2.5 kept 7)\r\nN1\r\n");
    }
}

TEST_F(PostProcessorPlanTest, DefaultFileNameIsProjectFolderPrefixInstanceAndExtension)
{
    CProjectSettings settings = Database().GetProjectSettings();
    settings.SetProjectDirectory(post.folder.Path());
    settings.prefix = "job";
    Database().SetProjectSettings(settings);
    const CEntityKey plan =
        PostPlan(kTypePostProcessorPlan, InputPlan(1),
                 {{kParamPostProcessorName, "\"Test Post\""}, {kParamPlanInstance, "3"}});
    const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(Database(), plan);
    EXPECT_EQ(evaluator->GetStringParameter(kParamTapeFileName), post.folder.Path() + "/job03.nc");
}

TEST_F(PostProcessorPlanTest, MissingPostProcessorFailsValidation)
{
    const CEntityKey plan = PostPlan(
        kTypePostProcessorPlan, InputPlan(1),
        {{kParamPostProcessorName, "\"Missing\""}, {kParamTapeFileName, "\"" + tape + "\""}});
    Queue().SubmitPlan(plan);
    RunAll();
    EXPECT_EQ(StateOf(plan), kPlanFailed);
    const std::vector<std::string> errors = Lines(kLogError);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("Post processor \"Missing\" is not installed."),
              std::string::npos)
        << errors.front();
    EXPECT_FALSE(FileExists(tape));
}

TEST_F(PostProcessorPlanTest, InputsThatAreNoPlanOrHaveNoCollectionAreRefused)
{
    struct Case
    {
        const char* name;
        CEntityKey input;
        std::string failure;
    };
    const Case cases[] = {
        {"no input", kNoEntity, "Record is not of expected type."},
        {"plan without outputs", InputPlan(0), "Record is not of expected type."},
        {"a tessellation", Create(kTypeTessBoundary), "Record is not of the expected type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A program that writes at its global initialisation shows whether
        // a post-processor was made and opened.
        post.Register("Test Post", 0,
                      "entity ekMade;\nbool bMade = ppOpenTapeFile(\"" + tape +
                          "\", ekMade, false);\n"
                          "bool ppWriteToolpath(const entity& e, const string& s, const int& n) "
                          "{ return true; }\n");
        const CEntityKey plan = PostPlan(
            kTypePostProcessorPlan, c.input,
            {{kParamPostProcessorName, "\"Test Post\""}, {kParamTapeFileName, "\"" + tape + "\""}});
        const std::string failure = FailureText([&] { Evaluate(kTypePostProcessorPlan, plan); });
        EXPECT_EQ(failure.substr(0, c.failure.size()), c.failure) << failure;
        EXPECT_FALSE(FileExists(tape));
    }
}

TEST_F(PostProcessorPlanTest, FailedStepsAreLoggedWithThePostProcessor)
{
    struct Case
    {
        const char* name;
        std::string program;  // empty: no program file
        std::string line;
    };
    const Case cases[] = {
        {"no file", "",
         "error: Post processor \"Test Post\" failed in Open: the post program \"" +
             (post.folder / "Test Post.mco") +
             "\" was not found: give its entry's \"Filename\" in the user settings the path of a "
             "post program that is there.\n"},
        // A program that does not compile is told by the compiler's first
        // line, at its line of the post.
        {"compile error", "bool ppWriteToolpath(",
         "error: Post processor \"Test Post\" failed in Open: the post program \"" +
             (post.folder / "Test Post.mco") +
             "\" did not compile, line 1: syntax error : (. Correct the post at that line, or "
             "give its entry's \"Filename\" in the user settings the path of a post program "
             "that compiles.\n"},
        {"an event with a syntax error",
         "bool ppWriteToolpath(const entity& e, const string& s, const int& n) { return true; }\n"
         "void ppToolpathEnd(entity ek, point ptEnd)\n{\n    int n = 1\n    n = 2;\n}\n",
         "error: Post processor \"Test Post\" failed in Open: the post program \"" +
             (post.folder / "Test Post.mco") +
             "\" did not compile, line 5: syntax error : n. Correct the post at that line, or "
             "give its entry's \"Filename\" in the user settings the path of a post program "
             "that compiles.\n"},
        {"no handler", "bool ppOther() { return true; }\n",
         "error: Post processor \"Test Post\" failed in Run: the post program has no "
         "\"ppWriteToolpath\" of (entity, string, int).\n"},
        {"false answer",
         "bool ppWriteToolpath(const entity& e, const string& s, const int& n) { return false; }\n",
         "error: Post processor \"Test Post\" failed in Run: \"ppWriteToolpath\" answered "
         "false.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(post.folder / "Test Post.mco");
        post.Register("Test Post", 0, c.program);
        if (c.program.empty())
            post.SetString("Test Post", "Filename", post.folder / "Test Post.mco");
        const std::size_t before = Lines(kLogError).size();
        const CEntityKey plan = PostPlan(
            kTypePostProcessorPlan, InputPlan(1),
            {{kParamPostProcessorName, "\"Test Post\""}, {kParamTapeFileName, "\"" + tape + "\""}});
        EXPECT_FALSE(Evaluate(kTypePostProcessorPlan, plan));
        const std::vector<std::string> errors = Lines(kLogError);
        ASSERT_GT(errors.size(), before);
        EXPECT_EQ(errors.back(), c.line);
    }
}

namespace {
std::vector<std::uint32_t> LeadingWords(const std::vector<std::uint8_t>& bytes, std::size_t count)
{
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i < count; ++i)
        words.push_back(bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                        static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24);
    return words;
}
}  // namespace

TEST_F(PostProcessorPlanTest, ArchivesCarryTheClassVersionsBeforeThePlan)
{
    CPostProcessorPlan plan;
    CMemoryArchive postArchive;
    plan.Save(postArchive);
    CToolsheetPlan toolsheet;
    CMemoryArchive toolsheetArchive;
    toolsheet.Save(toolsheetArchive);
    CMemoryArchive record;
    WritePlanToArchive(record, plan);
    const std::uint32_t recordVersion = LeadingWords(record.Bytes(), 1).front();
    EXPECT_EQ(LeadingWords(postArchive.Bytes(), 2), (std::vector<std::uint32_t>{2, recordVersion}));
    EXPECT_EQ(LeadingWords(toolsheetArchive.Bytes(), 3),
              (std::vector<std::uint32_t>{1, 2, recordVersion}));
    CToolsheetPlan loaded;
    EXPECT_NO_THROW(loaded.Load(toolsheetArchive));
}

TEST_F(PostProcessorPlanTest, VersionOneDropsTheRetiredOutputAndUnknownVersionsAreRefused)
{
    CPostProcessorPlan plan;
    plan.BindOutput(6960, 11, false, "");
    plan.BindOutput(kParamRetiredOutput, 12, false, "");
    plan.BindOutput(6832, 13, false, "");
    CParameterDefinition retired;
    retired.id = kParamRetiredOutput;
    plan.Definitions().emplace(kParamRetiredOutput, retired);
    CMemoryArchive archive;
    plan.Save(archive);
    std::vector<std::uint8_t> bytes = archive.Bytes();

    bytes[0] = 1;
    CMemoryArchive version1;
    version1.Write(bytes.data(), bytes.size());
    CPostProcessorPlan loaded;
    loaded.Load(version1);
    std::vector<std::uint32_t> outputs;
    for (const CPlanIORecord& output : loaded.Outputs())
        outputs.push_back(output.parameterId);
    EXPECT_EQ(outputs, (std::vector<std::uint32_t>{6960, 6832}));
    EXPECT_EQ(loaded.FindParameter(kParamRetiredOutput), nullptr);

    bytes[0] = 3;
    CMemoryArchive version3;
    version3.Write(bytes.data(), bytes.size());
    CPostProcessorPlan refused;
    EXPECT_EQ(FailureText([&] { refused.Load(version3); }),
              "This archive was created with a newer version of the software or is corrupt. Some "
              "or all of the archive has not been read.");
}
