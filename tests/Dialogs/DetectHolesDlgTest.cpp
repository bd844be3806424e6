/*
 * Tests the hole detection dialog on the default plan of its kind, from page layout to the effects
 * of single parameters. Edits reach the plan in two ways: text typed on a page has to be
 * committed, while SetParameterValue goes through the dialog directly. After either, the page must
 * be refreshed or its controls updated before the result is read. The checks cover the bound
 * parameter ids, the global rotation flag derived from the rotation model, and the colour button's
 * state, colour and repaint count.
 */
#include "Dialogs/DetectHolesDlg.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Database/EntityDatabase.h"
#include "plans/Drilling/DetectHolesPlan.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

namespace {
TEST(CDetectHolesDlg, EveryParameterControlIsBoundByItsId)
{
    CEntityDatabase database;
    CDetectHolesDlg dialog(database, database.GetDefaultPlan(kTypeDetectHolesPlan));
    // After the base's own pages, general first.
    const std::vector<CPlanBasePage*>& pages = dialog.ShownPages();
    // Keeps size() - 2 from wrapping round in the next check, as the size is unsigned.
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages[pages.size() - 2], &dialog.GeneralPage());
    EXPECT_EQ(pages.back(), &dialog.FilterPage());
    EXPECT_EQ(dialog.GeneralPage().GetCaption(), "General");
    EXPECT_EQ(dialog.FilterPage().GetCaption(), "Filter");
    std::set<std::int32_t> bound;
    // The casts give both pages one type, which the braced list needs before the loop can run over
    // it.
    for (const CPlanBasePage* page : {static_cast<CPlanBasePage*>(&dialog.GeneralPage()),
                                      static_cast<CPlanBasePage*>(&dialog.FilterPage())})
        for (const SControlBinding& binding : page->Bindings())
            bound.insert(binding.parameterId);
    const std::set<std::int32_t> expected{kParamCheckHoleTypes,
                                          kParamPreferredRotationModel,
                                          kParamDetectHolesRestrictedAxis,
                                          kParamDetectHolesRestrictedAxisRange,
                                          kParamDetectHolesPointTolerance,
                                          kParamDetectHolesAngleTolerance,
                                          kParamDetectByAxes,
                                          kParamDetectDirectionA,
                                          kParamDetectDirectionB,
                                          kParamDetectDirectionC,
                                          kParamDetectByAxisRange,
                                          kParamDetectRangeMin,
                                          kParamDetectRangeMax,
                                          kParamDrillingPlaneX,
                                          kParamDrillingPlaneY,
                                          kParamDrillingPlaneZ,
                                          kParamDetectByDiameter,
                                          kParamDetectDiameterMinimum,
                                          kParamDetectDiameterMaximum,
                                          kParamDetectByDepth,
                                          kParamDetectDepthMinimum,
                                          kParamDetectDepthMaximum,
                                          kParamDetectByColour};
    // Being a set, this shows the hole type id once although three buttons share it; the count of
    // buttons is checked separately.
    EXPECT_EQ(bound, expected);
    // Three hole-type buttons set 0, 1 and 2.
    int buttons = 0;
    for (const SControlBinding& binding : dialog.GeneralPage().Bindings())
        if (binding.parameterId == kParamCheckHoleTypes) {
            // The buttons have to be bound in ascending order, since each value is compared with
            // the number of buttons met so far.
            EXPECT_EQ(binding.value, buttons++);
        }
    EXPECT_EQ(buttons, 3);
}

TEST(CDetectHolesDlg, TheRotationModelDecidesWhetherRotationsAreGlobal)
{
    CEntityDatabase database;
    CDetectHolesDlg dialog(database, database.GetDefaultPlan(kTypeDetectHolesPlan));
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.SelectedRotationModel(), 0);
    // The flag is true for the pairs whose letters run backwards, BA, CA and CB, and false for AB,
    // AC, BC and Any.
    const struct
    {
        const char* model;
        bool global;
    } cases[] = {{"AB", false}, {"AC", false}, {"BA", true},  {"BC", false},
                 {"CA", true},  {"CB", true},  {"Any", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // The user types the name; the page stores it as a macro string.
        ASSERT_TRUE(dialog.GeneralPage().EditText(kParamPreferredRotationModel, c.model));
        // The order matters: the commit stores the typed name, and the refresh then lets the flag
        // follow it before it is read.
        dialog.CommitPages();
        dialog.RefreshActivePage();
        EXPECT_EQ(dialog.GetEvaluator().GetBoolParameter(kParamDisplayGlobalRotation), c.global);
    }
}

TEST(CDetectHolesDlg, TheColourButtonFollowsTheColourMode)
{
    CEntityDatabase database;
    CDetectHolesDlg dialog(database, database.GetDefaultPlan(kTypeDetectHolesPlan));
    CDetectHolesFilterPage& page = dialog.FilterPage();
    page.UpdateControls(true);
    EXPECT_FALSE(page.ColourButtonEnabled());
    dialog.SetParameterValue(kParamDetectByColour, "1");
    // SetParameterValue alone does not bring the button up to date, so the controls are updated
    // again before the check.
    page.UpdateControls(true);
    EXPECT_TRUE(page.ColourButtonEnabled());
    // Red 1, green 0, blue 0: bytes 1, 0, 0, 255 from the top.
    EXPECT_EQ(page.ShownColour(), 0x010000FFu);
    dialog.SetParameterValue(kParamSelColorGreen, "0.5");
    dialog.RefreshActivePage();
    // Taken after the refresh for 0.5, so this count already includes any repaint that change
    // caused.
    const int repaints = page.Repaints();
    // Green is the second byte from the bottom: 0.5 * 255 = 127.5 truncates to 127, which is 0x7F.
    // Red stays 255 in the lowest byte.
    EXPECT_EQ(page.ShownColour(), 0x01007FFFu);
    // 0.501 truncates to the same byte: no repaint.
    dialog.SetParameterValue(kParamSelColorGreen, "0.501");
    dialog.RefreshActivePage();
    EXPECT_EQ(page.Repaints(), repaints);
}
}  // namespace
