/*
 * Compares the pages of the trim passes and toolpath editing dialogs with tables of template id,
 * caption and bound parameters, and checks how the Z limit texts react to their check box. Each
 * case takes a kind's default plan from a database of its own and lets the factory make the
 * dialog. One helper does the page comparison for both page lists of a dialog, while the last test
 * edits a page, commits it and reads the values back.
 */
#include "Dialogs/TrimPassesDlgs.h"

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

// Takes the pages by value because it drops those whose template id is not in the table. The rest
// must match in number and order, so a missing page fails here, while an additional page with
// another id goes unnoticed.
void ExpectPages(const CPlanBaseDlg& dialog, std::vector<CPlanBasePage*> pages,
                 const std::vector<SPage>& expected)
{
    std::erase_if(pages, [&](CPlanBasePage* page) {
        return std::none_of(expected.begin(), expected.end(),
                            [&](const SPage& e) { return e.id == page->GetTemplateId(); });
    });
    // Keeps the indexing below in range. A failed ASSERT leaves just this helper, so the calling
    // test still goes on to its next check.
    ASSERT_EQ(pages.size(), expected.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(expected[i].caption);
        EXPECT_EQ(pages[i]->GetTemplateId(), expected[i].id);
        EXPECT_EQ(pages[i]->GetCaption(), expected[i].caption);
        std::vector<std::int32_t> bound;
        for (const SControlBinding& binding : pages[i]->Bindings()) {
            bound.push_back(binding.parameterId);
            EXPECT_NE(dialog.GetPlan().FindParameter(binding.parameterId), nullptr)
                << binding.parameterId;
        }
        // Compared as vectors, so a changed tab order or a parameter bound twice fails as well as
        // a missing one.
        EXPECT_EQ(bound, expected[i].bound);
    }
}
}  // namespace

TEST(TrimPassesDlgs, TrimPlansBindTheirTrimmingParameters)
{
    for (const std::int32_t kind : {5151, 5209}) {
        SCOPED_TRACE(kind);
        CEntityDatabase database;
        const auto dialog =
            CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(kind));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dynamic_cast<CMachiningBaseDlg*>(dialog.get()) != nullptr, kind == 5209);
        ExpectPages(*dialog, dialog->ShownPages(),
                    {{kTemplateTrimPassesGeneral, "General", {6993, 6999, 7001, 7007, 7003}},
                     {7256, "Shaft Profile", {7327, 6877, 6876, 7424, 7423}}});
        ExpectPages(*dialog, dialog->SecondPages(),
                    {{kTemplateTrimPassesAdvanced, "Advanced", {6997, 7005, 6970}}});
    }
}

TEST(CToolpathEditingDlg, PagesBindTheBoundaryAndZLimitParameters)
{
    CEntityDatabase database;
    const auto dialog =
        CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(5142));
    ASSERT_NE(dynamic_cast<CToolpathEditingDlg*>(dialog.get()), nullptr);
    ExpectPages(*dialog, dialog->ShownPages(),
                {{kTemplateToolpathEditingGeneral, "General", {6975, 6978, 7008, 6855, 6856}}});
    ExpectPages(*dialog, dialog->SecondPages(),
                {{6707, "Advanced::Boundary Trimming", {6981, 6984, 6987}}});
}

// Turning the Z limits off puts the limits first shown back at the page's
// next refresh, which storing the check box itself brings; with them on,
// typed limits stay.
TEST(CToolpathEditingDlg, TurningTheZLimitsOffRestoresTheirFirstTexts)
{
    for (const bool limitsOn : {false, true}) {
        SCOPED_TRACE(limitsOn);
        CEntityDatabase database;
        const auto made =
            CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(5142));
        auto& dialog = dynamic_cast<CToolpathEditingDlg&>(*made);
        // These have to be in place before PreparePages, so that -3 and 25 are the limits the page
        // shows first and can return to.
        dialog.InitParameterValue(6855, "-3");
        dialog.InitParameterValue(6856, "25");
        dialog.PreparePages();
        CToolpathEditingGeneralPage& page = dialog.GeneralPage();
        // The typed limits are committed with the check box on in both rounds, so the rounds
        // differ just in the second SetCheck: false must bring back -3 and 25, true must keep -1
        // and 12.
        ASSERT_TRUE(page.SetCheck(7008, true));
        ASSERT_TRUE(page.EditText(6855, "-1"));
        ASSERT_TRUE(page.EditText(6856, "12"));
        dialog.CommitPages();
        ASSERT_EQ(dialog.FindParameterText(6855), "-1");
        ASSERT_EQ(dialog.FindParameterText(6856), "12");

        ASSERT_TRUE(page.SetCheck(7008, limitsOn));
        dialog.CommitPages();
        EXPECT_EQ(dialog.FindParameterText(6855), limitsOn ? "-1" : "-3");
        EXPECT_EQ(dialog.FindParameterText(6856), limitsOn ? "12" : "25");
        EXPECT_EQ(page.ShownText(6856), limitsOn ? "12" : "25");
    }
}
