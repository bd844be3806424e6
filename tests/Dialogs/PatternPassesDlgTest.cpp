#include "Dialogs/PatternPassesDlg.h"

#include <gtest/gtest.h>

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
    ASSERT_EQ(pages.size(), expected.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(expected[i].second);
        EXPECT_EQ(pages[i]->GetTemplateId(), expected[i].first);
        EXPECT_EQ(pages[i]->GetCaption(), expected[i].second);
        for (const SControlBinding& binding : pages[i]->Bindings())
            EXPECT_NE(dialog.GetPlan().FindParameter(binding.parameterId), nullptr)
                << binding.parameterId;
    }
}

TEST(CPatternPassesDlg, KindsListTheirPagesInOrder)
{
    struct SCase
    {
        std::int32_t kind;
        Pages shown;
        Pages advanced;
    };
    const Pages advanced = {{7245, "Advanced::Surfaces"},
                            {6703, "Advanced::Stepforward"},
                            {6968, "Advanced::Thinning"}};
    const SCase cases[] = {
        {5124, {{6966, "Passes"}, {7256, "Shaft Profile"}, {7703, "Rest Passes"}}, advanced},
        {5143, {{6733, "Passes"}, {7256, "Shaft Profile"}, {7703, "Rest Passes"}}, advanced},
        {5144,
         {{6739, "Passes"}, {7256, "Shaft Profile"}, {7703, "Rest Passes"}},
         {{7245, "Advanced::Surfaces"},
          {7021, "Advanced::Passes"},
          {6703, "Advanced::Stepforward"},
          {6968, "Advanced::Thinning"}}},
        {5138, {{7014, "Passes"}, {7256, "Shaft Profile"}, {7703, "Rest Passes"}}, {}},
        {5171,
         {{7247, "Passes"}, {7256, "Shaft Profile"}, {7703, "Rest Passes"}},
         {{7245, "Advanced::Surfaces"},
          {7246, "Advanced::Passes"},
          {6703, "Advanced::Stepforward"},
          {6968, "Advanced::Thinning"}}},
        {5235, {}, {}},
    };
    CEntityDatabase database;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto dialog =
            CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(c.kind));
        auto* pattern = dynamic_cast<CPatternPassesDlg*>(dialog.get());
        ASSERT_NE(pattern, nullptr);
        EXPECT_EQ(pattern->GetFlags(), kMachiningDlgPasses);
        // Without the plan dialog's own pages: the inputs page among the
        // shown ones, the parameter list first among the advanced ones.
        std::vector<CPlanBasePage*> shown = dialog->ShownPages();
        std::erase(shown, &dialog->InputsPage());
        // The machining dialog's tool pages come first.
        ASSERT_GE(shown.size(), 4u);
        EXPECT_EQ(shown[0], &pattern->ToolPage());
        EXPECT_EQ(shown[3], &pattern->TechnologyPage());
        shown.erase(shown.begin(), shown.begin() + 4);
        ExpectPages(*dialog, shown, c.shown);
        const std::vector<CPlanBasePage*> second(dialog->SecondPages().begin() + 1,
                                                 dialog->SecondPages().end());
        ExpectPages(*dialog, second, c.advanced);
    }
}

TEST(CPatternPassesDlg, RasterStepoverModeIsARadioGroupOfThreeValues)
{
    CEntityDatabase database;
    CRasterPassesDlg dialog(database, database.GetDefaultPlan(5124), 0);
    EXPECT_FALSE(dialog.OpensOnPassesPage());
    const CPlanBasePage* passes = nullptr;
    for (const CPlanBasePage* page : dialog.ShownPages())
        if (page->GetTemplateId() == 6966)
            passes = page;
    ASSERT_NE(passes, nullptr);
    std::vector<std::int32_t> values;
    for (const SControlBinding& binding : passes->Bindings())
        if (binding.parameterId == 7518)
            values.push_back(binding.value);
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_TRUE(CRasterPassesDlg(database, database.GetDefaultPlan(5124), 1).OpensOnPassesPage());
}
}  // namespace
