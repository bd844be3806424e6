/*
 * Checks which pages the five-axis dialogs show, which parameters those pages bind, and how a
 * committed choice switches other controls on or off. Each case asks the factory for a dialog over
 * the default plan of a numeric kind in a fresh database. The layout tests strip the inputs page
 * and the four tool pages, then hand the rest to ExpectPages, and after them the last of the
 * advanced pages. The behaviour tests prepare the pages first, find one by its template id, then
 * select an item and commit before reading the states that should have changed.
 */
#include "Dialogs/FiveAxisDlgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Dialogs/PlanDlgFactory.h"
#include "plans/Framework/PlanBase.h"

namespace {
// Expected content of one page. A parameter whose bindings follow each other directly is listed
// once in bound.
struct SPage
{
    std::uint32_t id;
    const char* caption;
    std::vector<std::int32_t> bound;  // parameter ids in tab order
};

// Compares pages by position, so their order counts as much as their content. The size check is
// fatal because the loop indexes both vectors with one counter, but it leaves only this helper:
// the calling test carries on.
void ExpectPages(const CPlanBaseDlg& dialog, const std::vector<CPlanBasePage*>& pages,
                 const std::vector<SPage>& expected)
{
    ASSERT_EQ(pages.size(), expected.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(expected[i].caption);
        EXPECT_EQ(pages[i]->GetTemplateId(), expected[i].id);
        EXPECT_EQ(pages[i]->GetCaption(), expected[i].caption);
        std::vector<std::int32_t> bound;
        for (const SControlBinding& binding : pages[i]->Bindings()) {
            // Folds neighbouring bindings of one parameter into a single entry: 8020, 8020, 8021
            // becomes {8020, 8021}. An id that returns after a different one is kept, so 8020,
            // 8021, 8020 stays three entries.
            if (bound.empty() || bound.back() != binding.parameterId)
                bound.push_back(binding.parameterId);
            // Runs for every binding, folded or not, so a control bound to an id the plan lacks is
            // reported with that id.
            EXPECT_NE(dialog.GetPlan().FindParameter(binding.parameterId), nullptr)
                << binding.parameterId;
        }
        EXPECT_EQ(bound, expected[i].bound);
    }
}

TEST(CFiveAxisParallelCutsDlg, ToolPagesThenPassesAndLinkingWithDebugLastAmongTheAdvanced)
{
    CEntityDatabase database;
    const auto dialog =
        CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(5251));
    auto* parallel = dynamic_cast<CFiveAxisParallelCutsDlg*>(dialog.get());
    ASSERT_NE(parallel, nullptr);
    EXPECT_EQ(parallel->GetFlags(), kMachiningDlgPasses);
    EXPECT_EQ(parallel->GetToolKind(), kToolKindMillingCutter);
    std::vector<CPlanBasePage*> shown = dialog->ShownPages();
    // Works on a copy of the page list. With the inputs page gone from wherever it stood, the tool
    // page is expected at index 0.
    std::erase(shown, &dialog->InputsPage());
    // A milling cutter has no gouge protection page.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], &parallel->ToolPage());
    EXPECT_EQ(shown[1], &parallel->CutterPage());
    EXPECT_EQ(shown[2], &parallel->HolderPage());
    EXPECT_EQ(shown[3], &parallel->TechnologyPage());
    // What remains must match the two pages below exactly, since ExpectPages compares the counts:
    // six pages in all besides the inputs page.
    shown.erase(shown.begin(), shown.begin() + 4);
    ExpectPages(
        *dialog, shown,
        {{8122, "Passes", {8020, 8021, 7983, 8127, 8055, 8128, 8057, 8059, 8090,
                           8091, 8092, 8022, 8025, 8026, 8027, 8023, 8024, 8116,
                           8149, 7871, 7882, 7883, 7995, 8002, 8003}},
         {8064, "Linking", {7901, 7902, 7903, 8065, 7904, 7905, 7906, 7907, 8066, 8067, 8068,
                            8069, 7911, 8146, 8028, 8030, 7921, 7920, 8029, 8031, 7930, 7929}}});
    // Guards back(), which is undefined on an empty vector. Only the last advanced page is
    // compared; the ones before it are left open.
    ASSERT_FALSE(dialog->SecondPages().empty());
    ExpectPages(*dialog, {dialog->SecondPages().back()}, {{7984, "Advanced::Debug", {7985, 7986}}});
}

TEST(CFiveAxisParallelCutsDlg, ZigZagDisablesTheCuttingDirection)
{
    CEntityDatabase database;
    const auto dialog =
        CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(5251));
    dialog->PreparePages();
    const auto& shown = dialog->ShownPages();
    const auto found = std::find_if(shown.begin(), shown.end(), [](const CPlanBasePage* p) {
        return p->GetTemplateId() == 8122;
    });
    ASSERT_NE(found, shown.end());
    CPlanBasePage& passes = **found;
    EXPECT_EQ(passes.ShownText(8057), "Climb");
    EXPECT_EQ(passes.ShownText(8022), "Tilt relative to cut direction");
    // Item 1 comes first so that the later rows also prove the way back: 1 switches 8057 off, then
    // 0 must switch it on again and 2 must leave it on.
    for (const auto& [type, enabled] :
         {std::pair{1, false}, std::pair{0, true}, std::pair{2, true}}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(passes.SelectItem(8055, type));
        dialog->CommitPages();
        EXPECT_EQ(passes.IsControlEnabled(8057), enabled);
    }
    // 3-axis output takes the tilt preference and the primary strategy away.
    ASSERT_TRUE(passes.SelectItem(8020, 2));
    dialog->CommitPages();
    EXPECT_FALSE(passes.IsControlEnabled(8022));
    EXPECT_FALSE(passes.IsControlEnabled(7871));
    // Stays enabled, which shows that item 2 switches off particular controls and not the whole
    // page.
    EXPECT_TRUE(passes.IsControlEnabled(7995));
}
// The other five-axis dialogs: the tool pages of their flags, their own
// "Passes" page, "Linking" but for the conversion kind, and the debug page
// last among the advanced ones.
TEST(FiveAxisDlgs, EachKindShowsItsPassesPageAfterTheToolPages)
{
    struct SCase
    {
        std::int32_t kind;
        std::uint32_t flags;
        std::vector<SPage> pages;
    };
    // Shared by the first two cases. The conversion case lists a single page, so a linking page
    // appearing there would fail the count in ExpectPages.
    const SPage linking{8064, "Linking", {7901, 7902, 7903, 8065, 7904, 7905, 7906, 7907,
                                          8066, 8067, 8068, 8069, 7911, 8146, 8028, 8030,
                                          7921, 7920, 8029, 8031, 7930, 7929}};
    const SCase cases[] = {
        {5233,
         kMachiningDlgPasses,
         {{8083, "Passes", {8020, 8021, 7983, 8121, 8055, 8057, 8059, 8090,
                            8091, 8092, 8022, 8025, 8026, 8027, 8023, 8024,
                            8116, 8149, 7871, 7882, 7883, 7995, 8002, 8003}},
          linking}},
        {5245,
         kMachiningDlgPasses,
         {{8054, "Passes", {8020, 8021, 7983, 8055, 8057, 8059, 8090, 8091, 8092, 8058, 8060,
                            8023, 8116, 8149, 7871, 7882, 7883, 7891, 7995, 8002, 8003}},
          linking}},
        {5242,
         kMachiningDlgFiveAxisConversion,
         {{8053,
           "Passes",
           {8020, 8021, 8022, 8025, 8026, 8027, 8023, 8024, 8116, 8189, 7897, 8190, 8017, 8195}}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        CEntityDatabase database;
        const auto dialog =
            CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(c.kind));
        auto* machining = dynamic_cast<CMachiningBaseDlg*>(dialog.get());
        ASSERT_NE(machining, nullptr);
        EXPECT_EQ(machining->GetFlags(), c.flags);
        EXPECT_EQ(machining->GetToolKind(), kToolKindMillingCutter);
        std::vector<CPlanBasePage*> shown = dialog->ShownPages();
        std::erase(shown, &dialog->InputsPage());
        ASSERT_GE(shown.size(), 4u);
        EXPECT_EQ(shown[0], &machining->ToolPage());
        EXPECT_EQ(shown[3], &machining->TechnologyPage());
        shown.erase(shown.begin(), shown.begin() + 4);
        ExpectPages(*dialog, shown, c.pages);
        ASSERT_FALSE(dialog->SecondPages().empty());
        ExpectPages(*dialog, {dialog->SecondPages().back()},
                    {{7984, "Advanced::Debug", {7985, 7986}}});
    }
    // The dialogs below are temporaries, destroyed once each comparison is done, so the cast
    // result is tested against null on the spot and not stored.
    CEntityDatabase database;
    EXPECT_NE(
        dynamic_cast<CFiveAxisMorphBetweenSurfacesDlg*>(
            CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(5233)).get()),
        nullptr);
    EXPECT_NE(
        dynamic_cast<CFiveAxisSwarfMachiningDlg*>(
            CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(5245)).get()),
        nullptr);
    EXPECT_NE(
        dynamic_cast<CFiveAxisConversionDlg*>(
            CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(5242)).get()),
        nullptr);
}

TEST(FiveAxisDlgs, ConversionGougeChoiceTiltEnablesKeepToolVertical)
{
    CEntityDatabase database;
    const auto dialog =
        CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(5242));
    dialog->PreparePages();
    const auto& shown = dialog->ShownPages();
    const auto found = std::find_if(shown.begin(), shown.end(), [](const CPlanBasePage* p) {
        return p->GetTemplateId() == 8053;
    });
    ASSERT_NE(found, shown.end());
    CPlanBasePage& passes = **found;
    EXPECT_EQ(passes.ShownText(8189), "Tilt (new)");
    EXPECT_EQ(passes.ShownText(8190), "Retract along tool axis");
    // Disabled under the default choice. Without this check, the enabled state after selecting
    // item 3 would not prove a change.
    EXPECT_FALSE(passes.IsControlEnabled(7897));
    ASSERT_TRUE(passes.SelectItem(8189, 3));
    dialog->CommitPages();
    EXPECT_TRUE(passes.IsControlEnabled(7897));
}
}  // namespace
