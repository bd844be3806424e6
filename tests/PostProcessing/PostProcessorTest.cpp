#include "PostProcessing/PostProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PostProcessing/MacroPostProcessor.h"
#include "PostProcessing/PostProcessorExecute.h"
#include "PostProcessing/ProxyPostProcessor.h"
#include "PostRegistryFixture.h"

namespace {
constexpr const char* kProgram =
    "bool ppWriteToolpath(entity& k, string& f, int& u) { return true; }\n";

std::string KindOf(const CPostProcessorHandle& post)
{
    if (!post)
        return "none";
    if (dynamic_cast<CMacroPostProcessor*>(post.get()))
        return "macro " + std::to_string(post->GetType());
    if (dynamic_cast<CProxyPostProcessor*>(post.get()))
        return "proxy";
    if (dynamic_cast<CPostProcessorExecute*>(post.get()))
        return "pull";
    return "other";
}

std::string Listed()
{
    StringList names;
    ListPostProcessors(names);
    std::string text;
    for (const CString& name : names.Elements())
        text += (text.empty() ? "" : ",") + name;
    return text;
}
}  // namespace

TEST(CPostProcessor, FactoryMakesTheKindOfTheRegisteredType)
{
    SPostRegistry fixture;
    struct Case
    {
        const char* name;
        std::int32_t type;  // -1: no "Type" written
        bool program;
        const char* kind;
    };
    const Case cases[] = {
        {"write toolpath", 0, true, "macro 0"},
        {"push", 3, true, "macro 3"},
        {"toolsheet", 4, true, "macro 4"},
        {"pull", 5, true, "pull"},
        {"proxy without program", 2, false, "proxy"},
        {"macro without program", 0, false, "none"},
        {"no type", -1, true, "none"},
        {"type 1", 1, true, "none"},
        {"type 6", 6, true, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.Register(c.name, c.type, c.program ? kProgram : "");
        if (c.type == -1)
            fixture.registry.WriteString(SPostRegistry::EntryKey(c.name), "Type", "0");
        const CPostProcessorHandle post = CPostProcessor::CreateByName(c.name);
        EXPECT_EQ(KindOf(post), c.kind);
        if (post) {
            EXPECT_EQ(post->GetName(), c.name);
            EXPECT_EQ(post->GetDescription(), c.name);
            EXPECT_TRUE(post->IsVisible());
            EXPECT_FALSE(post->IsOpen());
        }
    }
    EXPECT_EQ(KindOf(FindPostProcessor("not registered")), "none");
    EXPECT_EQ(KindOf(FindPostProcessor("")), "none");
}

TEST(CPostProcessor, EntryNeedsDescriptionAndTakesUserValuesFirst)
{
    SPostRegistry fixture;
    fixture.Register("p", 0, kProgram);
    fixture.SetString("p", "Description", "");
    EXPECT_EQ(KindOf(FindPostProcessor("p")), "none");

    fixture.Register("q", 0, kProgram, false);
    fixture.SetInt("q", "Type", 3);
    fixture.SetInt("q", "Visible", 0, false);
    const CPostProcessorHandle post = FindPostProcessor("Q");
    EXPECT_EQ(KindOf(post), "macro 3");
    ASSERT_TRUE(post);
    EXPECT_FALSE(post->IsVisible());
    EXPECT_EQ(post->GetRegistryKey(), "PostProcessors\\Q");
}

TEST(CPostProcessor, SetVisibleWritesTheUserSettingAndTheField)
{
    SPostRegistry fixture;
    fixture.Register("p", 0, kProgram, false);
    const CPostProcessorHandle post = FindPostProcessor("p");
    ASSERT_TRUE(post);
    post->SetVisible(false);
    EXPECT_FALSE(post->IsVisible());
    EXPECT_FALSE(IsPostProcessorVisible("p"));
    EXPECT_EQ(fixture.registry.ReadInt(SPostRegistry::EntryKey("p"), "Visible", 7), 0);
    post->SetVisible(true);
    EXPECT_TRUE(IsPostProcessorVisible("p"));
}

TEST(CPostProcessor, TypeQueryAnswersSixForMissingAndPullEntries)
{
    SPostRegistry fixture;
    fixture.Register("macro", 3, kProgram);
    fixture.Register("pull", 5, kProgram);
    fixture.Register("negative", -4, kProgram);
    EXPECT_EQ(GetPostProcessorType("macro"), 3);
    EXPECT_EQ(GetPostProcessorType("pull"), kPostTypeUnknown);
    EXPECT_EQ(GetPostProcessorType("negative"), kPostTypeUnknown);
    EXPECT_EQ(GetPostProcessorType("missing"), kPostTypeUnknown);
}

TEST(CPostProcessor, ListHoldsDescriptionsOfBothHivesSortedOnce)
{
    SPostRegistry fixture;
    EXPECT_EQ(Listed(), "");
    fixture.Register("b", 0, kProgram, true);
    fixture.Register("b", 0, kProgram, false);
    fixture.Register("C", 0, kProgram, false);
    fixture.Register("a", 0, kProgram, true);
    fixture.Register("named", 0, kProgram, true);
    fixture.SetString("named", "Description", "Other text");
    fixture.Register("undescribed", 0, kProgram, true);
    fixture.SetString("undescribed", "Description", "");
    EXPECT_EQ(Listed(), "C,Other text,a,b");
}

TEST(CPostProcessor, ToolsheetFollowsProxiesAndStopsAtALoop)
{
    SPostRegistry fixture;
    fixture.Register("sheet", 4, kProgram);
    fixture.Register("to sheet", 2);
    fixture.SetString("to sheet", "PostProcessor", "sheet");
    fixture.Register("to proxy", 2);
    fixture.SetString("to proxy", "PostProcessor", "to sheet");
    fixture.Register("loop a", 2);
    fixture.SetString("loop a", "PostProcessor", "loop b");
    fixture.Register("loop b", 2);
    fixture.SetString("loop b", "PostProcessor", "LOOP A");
    fixture.Register("plain", 0, kProgram);
    EXPECT_TRUE(IsToolsheetPostProcessor("sheet"));
    EXPECT_TRUE(IsToolsheetPostProcessor("to sheet"));
    EXPECT_TRUE(IsToolsheetPostProcessor("to proxy"));
    EXPECT_FALSE(IsToolsheetPostProcessor("loop a"));
    EXPECT_FALSE(IsToolsheetPostProcessor("plain"));
    EXPECT_FALSE(IsToolsheetPostProcessor("missing"));
}

TEST(CPostProcessor, DefaultIsThePresetElseTheFirstVisibleNonToolsheet)
{
    SPostRegistry fixture;
    EXPECT_EQ(GetDefaultPostProcessor(), "");
    fixture.Register("a hidden", 0, kProgram);
    fixture.SetInt("a hidden", "Visible", 0);
    fixture.Register("b sheet", 4, kProgram);
    fixture.Register("c proxy of sheet", 2);
    fixture.SetString("c proxy of sheet", "PostProcessor", "b sheet");
    EXPECT_EQ(GetDefaultPostProcessor(), "");
    fixture.Register("d plain", 3, kProgram);
    fixture.Register("e plain", 0, kProgram);
    EXPECT_EQ(GetDefaultPostProcessor(), "d plain");
    fixture.registry.WriteString(RegistryKeys().postProcessors, "Default Post Processor",
                                 "anything");
    EXPECT_EQ(GetDefaultPostProcessor(), "anything");
}
