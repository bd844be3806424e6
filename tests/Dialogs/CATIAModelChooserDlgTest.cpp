/*
 * Drives the model chooser without a window: OnInitDialog fills the list, SetSelected changes the
 * selection, and Answer turns a button code and the selection into the result. Rows are indexed
 * from 0 while their "Number" column counts from 1.
 */
#include "Dialogs/CATIAModelChooserDlg.h"

#include <gtest/gtest.h>

namespace {

// Three models: rows numbered 1 to 3 under "Number" and "Name", the first
// selected; what OK, Cancel and an emptied selection answer.
TEST(CATIAModelChooserDlgTest, RowsAreNumberedAndTheSelectionIsTheAnswer)
{
    CCATIAModelChooserDlg dialog({"body", "fixture", "clamp"});
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.List().Headers(), (std::vector<CString>{"Number", "Name"}));
    ASSERT_EQ(dialog.List().Rows().size(), 3u);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(dialog.List().Cell(row, 0), std::to_string(row + 1));
    EXPECT_EQ(dialog.List().Cell(2, 1), "clamp");
    EXPECT_EQ(dialog.Selected(), (std::set<int>{0}));
    EXPECT_EQ(dialog.Focused(), 0);

    EXPECT_TRUE(dialog.SetSelected(2, true));
    // With three models the last valid index is 2; the refused 3 must leave no trace in the answer
    // below.
    EXPECT_FALSE(dialog.SetSelected(3, true)) << "no such row";
    EXPECT_EQ(dialog.Answer(CCATIAModelChooserDlg::kModalOk), (std::vector<int>{0, 2}));
    // Cancel gives no value at all, which callers can tell apart from the empty vector that OK
    // gives with nothing selected.
    EXPECT_EQ(dialog.Answer(2), std::nullopt) << "Cancel";
    dialog.SetSelected(0, false);
    dialog.SetSelected(2, false);
    EXPECT_EQ(dialog.Answer(CCATIAModelChooserDlg::kModalOk), std::vector<int>{})
        << "OK with no row reads nothing";
}

}  // namespace
