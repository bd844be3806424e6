#include "PostProcessing/PostProcessorExecuteBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "PostRegistryFixture.h"
#include "Support/FailureText.h"

namespace {
const std::string kParameters =
    "int nCount = 7;\n"
    "int nOther = 1;\n"
    "real rFeed = 1.25;\n"
    "bool bFlag = false;\n"
    "string strText = \"say \\\"hi\\\"\\n\\r\";\n"
    "point ptHome = MakePoint(1.5, -2, 0.125);\n"
    "entity ekSome;\n"
    "int nHeadingOnly = 3;\n"
    "void ppGetUserParameters(stringList& l, stringList& n) {\n"
    "  l += \"Heading\"; n += \"\";\n"
    "  l += \"Count\"; n += \"nCount\"; l += \"Other\"; n += \"nOther\";\n"
    "  l += \"Feed\"; n += \"rFeed\"; l += \"Flag\"; n += \"bFlag\";\n"
    "  l += \"Text\"; n += \"strText\"; l += \"Home\"; n += \"ptHome\";\n"
    "  l += \"Some\"; n += \"ekSome\"; l += \"Missing\"; n += \"nMissing\";\n"
    "}\n"
    "void ppGetDocTypes(stringList& d, stringList& f) {\n"
    "  d += \"NC\"; f += \"*.nc\"; d += \"Tape\"; f += \"*.tap;*.t\"; d += \"Unpaired\";\n"
    "}\n";

struct SProgramPost : SPostRegistry
{
    CPostProcessorExecuteBase& Open(const std::string& program, const std::string& name = "post")
    {
        Register(name, 0, program);
        CPostProcessorHandle& post = name == "post" ? first : second;
        post = FindPostProcessor(name);
        EXPECT_TRUE(post && post->Open(&logged.database) && post->SetOutput(0, "<Unknown>"));
        return dynamic_cast<CPostProcessorExecuteBase&>(*post);
    }

    void Store(const std::string& value, const std::string& text, bool userHive = true)
    {
        registry.WriteString(SPostRegistry::EntryKey("post") + "\\User Parameters", value, text,
                             userHive);
    }

    static std::string Value(const CPostProcessor& post, const std::string& name)
    {
        const MList* list = post.LookupVariable(name);
        return list ? list->ToText() : "none";
    }

    CPostProcessorHandle first;
    CPostProcessorHandle second;
};
}  // namespace

TEST(CPostProcessorExecuteBase, StoredExpressionsSetTheParameterGlobals)
{
    SProgramPost fixture;
    fixture.Store("nCount", "2 + eToolpaths");
    fixture.Store("nOther", "3; } int nEvil() { return 4");
    fixture.Store("rFeed", "2.5", false);
    fixture.Store("bFlag", "!bFlag");
    fixture.Store("ekSome", "not looked at");
    fixture.Store("nHeadingOnly", "99");
    CPostProcessorExecuteBase& post = fixture.Open(kParameters);
    EXPECT_TRUE(post.ApplyUserParameters());
    // A text that is more than one expression is refused; the machine
    // setting counts where the user has none; values without a stored text
    // evaluate back to themselves.
    EXPECT_EQ(SProgramPost::Value(post, "nCount"), "[i: 6962]");
    EXPECT_EQ(SProgramPost::Value(post, "nOther"), "[i: 1]");
    EXPECT_EQ(SProgramPost::Value(post, "rFeed"), "[r: 2.5]");
    EXPECT_EQ(SProgramPost::Value(post, "bFlag"), "[b: true]");
    EXPECT_EQ(SProgramPost::Value(post, "strText"), "[s: say \"hi\"\n\r]");
    EXPECT_EQ(SProgramPost::Value(post, "ptHome"), "[p: 1.5, -2, 0.125]");
    EXPECT_EQ(SProgramPost::Value(post, "nHeadingOnly"), "[i: 3]");
    StringList labels;
    StringList names;
    EXPECT_TRUE(post.GetUserParameters(labels, names));
    EXPECT_EQ(names.Size(), 9u);
}

TEST(CPostProcessorExecuteBase, ParameterValueIsTheStoredTextElseTheValueAsSource)
{
    SProgramPost fixture;
    fixture.Store("nCount", "1+1");
    fixture.Store("rFeed", "3", false);
    CPostProcessorExecuteBase& post = fixture.Open(kParameters);
    struct Case
    {
        const char* name;
        bool userHive;
        const char* text;
    };
    const Case cases[] = {
        {"nCount", true, "1+1"},
        {"nCount", false, "7"},
        {"rFeed", false, "3"},
        {"nOther", true, "1"},
        {"bFlag", true, "false"},
        {"strText", true, "\"say \\\"hi\\\"\\n\\r\""},
        {"ptHome", true, "MakePoint(1.5, -2, 0.125)"},
        {"ekSome", true, ""},
        {"nMissing", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(post.GetParameterValue(c.name, c.userHive), c.text);
    }
}

TEST(CPostProcessorExecuteBase, RunTimeErrorOfAStoredExpressionRaises)
{
    SProgramPost fixture;
    fixture.Store("nCount", "size(CreateWorkPlanFormulae([r: 1]))");
    CPostProcessorExecuteBase& post = fixture.Open(kParameters);
    EXPECT_EQ(FailureText([&] { post.ApplyUserParameters(); }),
              "A runtime error occured while executing , line 1.");
    // The temporary function went with the error: applying again compiles anew.
    fixture.Store("nCount", "5");
    EXPECT_TRUE(post.ApplyUserParameters());
    EXPECT_EQ(SProgramPost::Value(post, "nCount"), "[i: 5]");
}

TEST(CPostProcessorExecuteBase, ParameterQueryOfThePrograms)
{
    struct Case
    {
        const char* name;
        std::string program;
        bool listed;
        bool applied;
    };
    const Case cases[] = {
        {"no query: nothing to apply", "int n;\n", false, true},
        {"lists of unequal length",
         "void ppGetUserParameters(stringList& l, stringList& n) { l += \"a\"; }\n", false, false},
        {"query with a result",
         "bool ppGetUserParameters(stringList& l, stringList& n) { return true; }\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SProgramPost fixture;
        CPostProcessorExecuteBase& post = fixture.Open(c.program);
        StringList labels;
        StringList names;
        EXPECT_EQ(post.GetUserParameters(labels, names), c.listed);
        EXPECT_EQ(post.ApplyUserParameters(), c.applied);
    }
}

TEST(CPostProcessorExecuteBase, StoresValuesNameByNameInTheUserSettings)
{
    SProgramPost fixture;
    CPostProcessorExecuteBase& post = fixture.Open(kParameters);
    StringList names;
    names.Add("nCount");
    names.Add("rFeed");
    StringList texts;
    texts.Add("40 + 2");
    EXPECT_TRUE(post.StoreParameterValues(names, texts));
    EXPECT_EQ(post.GetStoredParameterValue("nCount", true), "40 + 2");
    EXPECT_EQ(post.GetStoredParameterValue("nCount", false), "");
    EXPECT_EQ(post.GetStoredParameterValue("rFeed", true), "");
    EXPECT_EQ(post.GetUserParametersKey(), "PostProcessors\\post\\User Parameters");
    EXPECT_TRUE(post.ApplyUserParameters());
    EXPECT_EQ(SProgramPost::Value(post, "nCount"), "[i: 42]");
}

TEST(CPostProcessorExecuteBase, DocTypesPairDescriptionsWithFilters)
{
    SProgramPost fixture;
    CPostProcessorExecuteBase& post = fixture.Open(kParameters);
    StringList sorted(true);
    EXPECT_TRUE(post.GetDocTypes(sorted));
    EXPECT_TRUE(post.GetDocTypes(sorted));
    EXPECT_EQ(sorted.ToText(), "[s: \nNC\n*.nc, \nTape\n*.tap;*.t]");
    StringList plain;
    EXPECT_TRUE(post.GetDocTypes(plain));
    EXPECT_TRUE(post.GetDocTypes(plain));
    EXPECT_EQ(plain.Size(), 4u);
    SProgramPost without;
    StringList none;
    EXPECT_FALSE(without.Open("int n;\n").GetDocTypes(none));
}

TEST(CPostProcessorExecuteBase, CopiesListedParametersOfTheSameElementType)
{
    SProgramPost fixture;
    CPostProcessorExecuteBase& post = fixture.Open(kParameters);
    CPostProcessorExecuteBase& other = fixture.Open("int nCount = 70;\n"
                                                    "string nOther = \"text\";\n"
                                                    "point ptHome = MakePoint(9, 9, 9);\n"
                                                    "intList nHeadingOnly = [i: 4, 5];\n"
                                                    "entity ekSome;\n",
                                                    "other");
    EXPECT_TRUE(post.CopySettingsFrom(other));
    EXPECT_EQ(SProgramPost::Value(post, "nCount"), "[i: 70]");
    EXPECT_EQ(SProgramPost::Value(post, "nOther"), "[i: 1]");
    EXPECT_EQ(SProgramPost::Value(post, "ptHome"), "[p: 9, 9, 9]");
    EXPECT_EQ(SProgramPost::Value(post, "nHeadingOnly"), "[i: 3]");
    EXPECT_EQ(SProgramPost::Value(post, "rFeed"), "[r: 1.25]");
}

TEST(CPostProcessorExecuteBase, OpenAgainReplacesOrClosesTheProgram)
{
    SProgramPost fixture;
    CPostProcessorExecuteBase& post = fixture.Open("int nFirst = 1;\n");
    EXPECT_TRUE(post.SetOutput(1, "name"));
    EXPECT_EQ(SProgramPost::Value(post, "nFirst"), "[i: 1]");
    // A file that cannot be found leaves the program as it was.
    WriteWholeFile(fixture.folder / "post.mco", "");
    std::filesystem::remove(fixture.folder / "post.mco");
    EXPECT_FALSE(post.Reopen(&fixture.logged.database));
    EXPECT_TRUE(post.IsOpen());
    WriteWholeFile(fixture.folder / "post.mco", "int nFirst = ;\n");
    EXPECT_FALSE(post.Open(&fixture.logged.database));
    EXPECT_FALSE(post.IsOpen());
    EXPECT_EQ(SProgramPost::Value(post, "nFirst"), "none");
    StringList docTypes;
    EXPECT_FALSE(post.GetDocTypes(docTypes));
    EXPECT_FALSE(post.ApplyUserParameters());
}

TEST(CPostProcessorExecuteBase, ProgramFileAndQueriesOfTheUsersLanguageComeFirst)
{
    SProgramPost fixture;
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    WriteWholeFile(
        fixture.folder / "postDEU.mco",
        "void ppGetDocTypesDEU(stringList& d, stringList& f) { d += \"Band\"; f += \"*.nc\"; }\n"
        "void ppGetDocTypes(stringList& d, stringList& f) { d += \"Tape\"; f += \"*.tap\"; }\n");
    fixture.Register("post", 0, "");
    fixture.SetString("post", "Filename", fixture.folder / "post%s");
    const CPostProcessorHandle post = FindPostProcessor("post");
    ASSERT_TRUE(post);
    const bool opened = post->Open(&fixture.logged.database);
    StringList docTypes;
    const bool listed = opened && post->GetDocTypes(docTypes);
    if (old)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    EXPECT_TRUE(listed);
    EXPECT_EQ(docTypes.ToText(), "[s: \nBand\n*.nc]");
}

TEST(CPostProcessorExecuteBase, StoringAnswersFalseWhenAValueIsNotWritten)
{
    SProgramPost fixture;
    CPostProcessorExecuteBase& post = fixture.Open(kParameters);
    // The user's settings file can no longer be made: its folder is a file.
    const std::filesystem::path user = fixture.sandbox.Folder().Path() + "/user";
    std::filesystem::remove_all(user);
    WriteWholeFile(user.string(), "");
    StringList names;
    names.Add("nCount");
    StringList texts;
    texts.Add("5");
    EXPECT_FALSE(post.StoreParameterValues(names, texts));
}
