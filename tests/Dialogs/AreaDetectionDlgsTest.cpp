/*
 * Opens the dialogs that the factory makes for the area detection plans and compares their pages
 * with tables of template ids and captions. A dialog has two page lists, the shown pages and the
 * second pages, and the order within each is part of what is checked. Bound controls are also
 * looked up in the dialog's plan, so a control tied to a parameter the plan does not declare fails
 * here.
 */
#include "Dialogs/AreaDetectionDlgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Dialogs/PlanDlgFactory.h"
#include "plans/Framework/PlanBase.h"

namespace {
using Pages = std::vector<std::pair<std::uint32_t, const char*>>;

// The pages and their captions, every bound control naming a parameter the
// plan declares.
void ExpectPages(const CPlanBaseDlg& dialog, const std::vector<CPlanBasePage*>& pages,
                 const Pages& expected)
{
    // Stops this helper when the sizes differ, because the loop indexes both lists with the same
    // i. The calling test goes on with its next check.
    ASSERT_EQ(pages.size(), expected.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(expected[i].second);
        EXPECT_EQ(pages[i]->GetTemplateId(), expected[i].first);
        EXPECT_EQ(pages[i]->GetCaption(), expected[i].second);
        // Without this, a page with no bindings would pass the loop below unchecked.
        EXPECT_FALSE(pages[i]->Bindings().empty());
        for (const SControlBinding& binding : pages[i]->Bindings())
            EXPECT_NE(dialog.GetPlan().FindParameter(binding.parameterId), nullptr)
                << binding.parameterId;
    }
}
}  // namespace

TEST(CAreaDetectionDlg, KindsShowTheirBoundariesPageThenThinningAndTheirLastPage)
{
    struct SCase
    {
        std::int32_t kind;
        Pages shown;
        Pages second;
    };
    // The kinds differ in two places. Each has a Boundaries template of its own, and the last page
    // is Smoothing for 5136 and 5170 but Offsetting for 5130 and 5172.
    const SCase cases[] = {
        {5136,
         {{7780, "Tool"}, {7249, "Tool::Cutter"}, {7786, "Tool::Holder"}, {6709, "Boundaries"}},
         {{6968, "Advanced::Thinning"}, {7081, "Smoothing"}}},
        {5130,
         {{7780, "Tool"}, {7249, "Tool::Cutter"}, {7786, "Tool::Holder"}, {7022, "Boundaries"}},
         {{6968, "Advanced::Thinning"}, {7023, "Offsetting"}}},
        {5172,
         {{7780, "Tool"}, {7249, "Tool::Cutter"}, {7786, "Tool::Holder"}, {6704, "Boundaries"}},
         {{6968, "Advanced::Thinning"}, {7023, "Offsetting"}}},
        {5170,
         {{7780, "Tool"}, {7249, "Tool::Cutter"}, {7786, "Tool::Holder"}, {7026, "Boundaries"}},
         {{6968, "Advanced::Thinning"}, {7081, "Smoothing"}}},
    };
    CEntityDatabase database;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto dialog =
            CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(c.kind));
        // The factory returns the base type. The cast shows that it picked the area detection
        // dialog for this kind and not a plainer one.
        auto* area = dynamic_cast<CAreaDetectionDlg*>(dialog.get());
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->GetFlags(), kMachiningDlgAreaDetection);
        std::vector<CPlanBasePage*> shown = dialog->ShownPages();
        // The inputs page is taken out by its address, so its position in the list is not checked.
        std::erase(shown, &dialog->InputsPage());
        ExpectPages(*dialog, shown, c.shown);
        // The first of the second pages is left out of the comparison. Starting at begin() + 1
        // requires that the list is not empty.
        const std::vector<CPlanBasePage*> second(dialog->SecondPages().begin() + 1,
                                                 dialog->SecondPages().end());
        ExpectPages(*dialog, second, c.second);
    }
}

TEST(CDetectTheoreticalRestAreasDlg, BoundariesPageBindsTheReferenceCutterAndLimits)
{
    CEntityDatabase database;
    const auto dialog =
        CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(5170));
    std::vector<CPlanBasePage*> shown = dialog->ShownPages();
    std::erase(shown, &dialog->InputsPage());
    // After the machining dialog's tool, cutter and holder pages.
    ASSERT_EQ(shown.size(), 4u);
    std::vector<std::int32_t> ids;
    for (const SControlBinding& binding : shown.back()->Bindings()) {
        ids.push_back(binding.parameterId);
        EXPECT_NE(dialog->GetPlan().FindParameter(binding.parameterId), nullptr)
            << binding.parameterId;
    }
    // Compared as a vector and not as a set, so the order of the bindings on the page matters as
    // well.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{6747, 6745, 7457, 7456, 6985, 6976, 6855, 6856, 6741,
                                              6970}));
}
