/*
 * Checks the rest finishing passes dialog that the factory creates for plan type 5248: which pages
 * it adds, which parameters they bind and how one choice enables or disables other controls. The
 * first test strips the pages that come from elsewhere and hands the rest to ExpectPages. The
 * second prepares the pages, selects items and commits before it looks at the controls. In both,
 * the database is declared before the dialog and so outlives it.
 */
#include "Dialogs/RestFinishingPassesDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Dialogs/PlanDlgFactory.h"
#include "plans/Framework/PlanBase.h"

namespace {
struct SPage
{
    std::uint32_t id;
    const char* caption;
    std::vector<std::int32_t> bound;  // parameter ids in tab order
};

void ExpectPages(const CPlanBaseDlg& dialog, const std::vector<CPlanBasePage*>& pages,
                 const std::vector<SPage>& expected)
{
    // Stops the helper on a length mismatch, since the loop indexes both vectors with the same i.
    // The calling test still carries on.
    ASSERT_EQ(pages.size(), expected.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(expected[i].caption);
        EXPECT_EQ(pages[i]->GetTemplateId(), expected[i].id);
        EXPECT_EQ(pages[i]->GetCaption(), expected[i].caption);
        std::vector<std::int32_t> bound;
        for (const SControlBinding& binding : pages[i]->Bindings()) {
            bound.push_back(binding.parameterId);
            // A binding to an id that the plan lacks would leave a control with nothing to edit,
            // so each id is looked up in the plan as well as compared.
            EXPECT_NE(dialog.GetPlan().FindParameter(binding.parameterId), nullptr)
                << binding.parameterId;
        }
        EXPECT_EQ(bound, expected[i].bound);
    }
}

TEST(CRestFinishingPassesDlg, PagesBindTheirParametersInTabOrder)
{
    CEntityDatabase database;
    const auto dialog =
        CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(5248));
    auto* rest = dynamic_cast<CRestFinishingPassesDlg*>(dialog.get());
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->GetFlags(), kMachiningDlgPasses);
    std::vector<CPlanBasePage*> shown = dialog->ShownPages();
    // The inputs page is taken out by address, wherever it stands, so that the tool pages come
    // first.
    std::erase(shown, &dialog->InputsPage());
    // After the machining dialog's tool pages.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], &rest->ToolPage());
    shown.erase(shown.begin(), shown.begin() + 4);
    // Ids 6860 and 6865 appear here and again on the Stepforward and Thinning pages, so one
    // parameter may be bound on several pages.
    ExpectPages(*dialog, shown,
                {{8129, "Passes", {7457, 7456, 6860, 6750, 6874, 6873, 8133, 6747, 6745, 6855,
                                   6856, 8134, 8135, 8131, 8130, 8132, 8136, 8201, 8041, 6865}},
                 {7256, "Shaft Profile", {7327, 6877, 6876, 7424, 7423}}});
    // Leaves out the first of the second pages, which is not part of the expected list.
    const std::vector<CPlanBasePage*> second(dialog->SecondPages().begin() + 1,
                                             dialog->SecondPages().end());
    ExpectPages(*dialog, second,
                {{6708, "Bitangency", {6752, 6759, 6788, 6751, 6789, 6749, 7287}},
                 {6703, "Advanced::Stepforward", {6860, 6863, 6971, 6861, 6854}},
                 {6968, "Advanced::Thinning", {6864, 6866, 6865, 6867, 7792, 7295, 7294, 6868}},
                 {6707, "Advanced::Boundary Trimming", {6981, 6984, 6987}}});
}

TEST(CRestFinishingPassesDlg, ChoosingSteepAreasDisablesTheConnections)
{
    CEntityDatabase database;
    const auto dialog =
        CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(5248));
    dialog->PreparePages();
    const auto& shown = dialog->ShownPages();
    const auto found = std::find_if(shown.begin(), shown.end(), [](const CPlanBasePage* p) {
        return p->GetTemplateId() == 8129;
    });
    ASSERT_NE(found, shown.end());
    CPlanBasePage& passes = **found;
    EXPECT_EQ(passes.ShownText(8131), "All");
    EXPECT_EQ(passes.ShownText(8130), "On surface");
    EXPECT_EQ(passes.ShownText(8132), "3D");
    for (const std::int32_t id : {8130, 8132, 8136, 8201})
        EXPECT_TRUE(passes.IsControlEnabled(id)) << id;
    ASSERT_TRUE(passes.SelectItem(8131, 1));
    dialog->CommitPages();
    // The plan holds the item's index as text, whereas ShownText gives the wording of the item.
    EXPECT_EQ(dialog->FindParameterText(8131), "1");
    for (const std::int32_t id : {8130, 8132, 8136, 8201})
        EXPECT_FALSE(passes.IsControlEnabled(id)) << id;
    ASSERT_TRUE(passes.SelectItem(8131, 0));
    ASSERT_TRUE(passes.SelectItem(8132, 0));
    dialog->CommitPages();
    EXPECT_TRUE(passes.IsControlEnabled(8130));
    // 8136 depends on 8132 as well: it was enabled while 8132 showed "3D", and item 0 disables it
    // even though 8131 is back at "All".
    EXPECT_FALSE(passes.IsControlEnabled(8136));
}
}  // namespace
