#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Dialogs/PlanPages.h"
#include "plans/Framework/ParameterChoices.h"

// The plans refuse a choice's value that the table does not hold: a dialog
// that offered another would set a value its plan refuses. A drop-down list
// the dialog fills from the project ("<system defaults>" and the names after
// it) offers no fixed values.
TEST(PlanPageChoices, EveryRadioGroupAndFixedListOffersOnlyValuesTheTableHolds)
{
    std::set<std::int32_t> offered;
    for (const auto& table : AllPageTemplates())
        for (const SPageTemplate& page : table) {
            const std::span<const SPageControl> controls = page.controls;
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const SPageControl& control = controls[i];
                std::size_t values = 0;
                if (control.kind == EPageControl::DropDownList && !control.items.empty() &&
                    control.items[0][0] != '<') {
                    values = control.items.size();
                } else if (control.kind == EPageControl::RadioButton && control.groupStart) {
                    for (std::size_t j = i;
                         j < controls.size() && controls[j].kind == EPageControl::RadioButton &&
                         (j == i || !controls[j].groupStart);
                         ++j)
                        ++values;
                } else {
                    continue;
                }
                SCOPED_TRACE(std::string(page.caption ? page.caption : "") + ", " +
                             std::to_string(control.id));
                const SParameterChoices* choices = FindParameterChoices(control.id);
                ASSERT_NE(choices, nullptr);
                // Pages of other kinds may call the values of one id by
                // other names (a transformation's axes, its planes), and may
                // offer fewer; none offers one the plan refuses.
                EXPECT_LE(values, choices->meanings.size());
                offered.insert(control.id);
            }
        }
    // Every row of the table is a choice some dialog offers, but for those
    // only the help texts list.
    for (const SParameterChoices& choices : AllParameterChoices()) {
        SCOPED_TRACE(choices.id);
        EXPECT_NE(offered.count(choices.id) != 0, choices.listedInHelp);
    }
}
