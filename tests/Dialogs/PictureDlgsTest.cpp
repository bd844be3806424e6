#include "Dialogs/PictureDlgs.h"

#include <gtest/gtest.h>

#include <numbers>
#include <set>
#include <string>

#include "Core/NumberText.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "plans/DataExchange/BitmapWriterPlan.h"
#include "plans/Framework/EvaPlan.h"

namespace {
using namespace BitmapWriterParam;

CString ViewText(int view, int decimals)
{
    const SAngleTriple angles = QuaternionToEulerAngles(StandardViewQuaternion(view), 0);
    const auto degrees = [&](double radians) {
        return FormatReal(radians * 180 / std::numbers::pi, decimals, false, ".", true, false);
    };
    return "[r: " + degrees(angles.a) + ", " + degrees(angles.b) + ", " + degrees(angles.c) + "]";
}

TEST(CBitmapWriterDlg, EveryParameterControlIsBound)
{
    CEntityDatabase database;
    CBitmapWriterDlg dialog(database, database.GetDefaultPlan(kTypeBitmapWriterPlan));
    EXPECT_EQ(dialog.ShownPages().back(), &dialog.GeneralPage());
    EXPECT_EQ(dialog.GeneralPage().GetCaption(), "General");
    std::set<std::int32_t> bound;
    for (const SControlBinding& binding : dialog.GeneralPage().Bindings())
        bound.insert(binding.parameterId);
    EXPECT_EQ(bound, (std::set<std::int32_t>{FileName, BitmapWidth, BitmapHeight, ViewToolAxis,
                                             DrawType, DrawAxes}));
}

TEST(CBitmapWriterDlg, TheViewListShowsAStandardViewOrCustom)
{
    CEntityDatabase database;
    CBitmapWriterDlg dialog(database, database.GetDefaultPlan(kTypeBitmapWriterPlan));
    dialog.PreparePages();
    for (int view = 0; view < kStandardViewCount; ++view) {
        SCOPED_TRACE(view);
        ASSERT_TRUE(dialog.SetParameterValue(ViewToolAxis, ViewText(view, 4)));
        dialog.RefreshActivePage();
        EXPECT_EQ(dialog.GeneralPage().SelectedView(), view);
        // More decimals than the display's are another text: no view.
        ASSERT_TRUE(dialog.SetParameterValue(ViewToolAxis, "[r: 60.00001, 0, -45]"));
        dialog.RefreshActivePage();
        EXPECT_EQ(dialog.GeneralPage().SelectedView(), kCustomViewItem);
    }
    ASSERT_TRUE(dialog.SetParameterValue(ViewToolAxis, "[r: 1, 2, 3]"));
    dialog.RefreshActivePage();
    EXPECT_EQ(dialog.GeneralPage().SelectedView(), kCustomViewItem);
}

TEST(CBitmapWriterDlg, TheBackgroundButtonHoldsThePaletteColour)
{
    CEntityDatabase database;
    CBitmapWriterDlg dialog(database, database.GetDefaultPlan(kTypeBitmapWriterPlan));
    EXPECT_EQ(dialog.GeneralPage().ButtonColour(), 0xFF000000u);
    dialog.PreparePages();
    dialog.RefreshActivePage();
    // The stored default 115, 150, 190.
    EXPECT_EQ(dialog.GeneralPage().ButtonColour(), 0x01000000u + 190 * 65536 + 150 * 256 + 115);
    ASSERT_TRUE(dialog.SetParameterValue(BackgroundRed, "1"));
    ASSERT_TRUE(dialog.SetParameterValue(BackgroundGreen, "258"));
    ASSERT_TRUE(dialog.SetParameterValue(BackgroundBlue, "3"));
    dialog.RefreshActivePage();
    // Each component's low byte.
    EXPECT_EQ(dialog.GeneralPage().ButtonColour(), 0x01030201u);
}

TEST(CFontGeometryDlg, ThePreviewFollowsTheFontParameters)
{
    CEntityDatabase database;
    CFontGeometryDlg dialog(database, database.GetDefaultPlan(kTypeFontGeometryPlan));
    std::set<std::int32_t> bound;
    for (const SControlBinding& binding : dialog.GeneralPage().Bindings())
        bound.insert(binding.parameterId);
    EXPECT_EQ(bound, (std::set<std::int32_t>{FontGeometryParam::Text}));
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GeneralPage().PreviewFont().FaceName(), "Tahoma");
    EXPECT_EQ(dialog.GeneralPage().PreviewFont().height, -11);
    ASSERT_TRUE(dialog.SetParameterValue(FontGeometryParam::FontFaceName,
                                         "\"" + std::string(40, 'f') + "\""));
    ASSERT_TRUE(dialog.SetParameterValue(FontGeometryParam::FontItalic, "257"));
    dialog.RefreshActivePage();
    EXPECT_EQ(dialog.GeneralPage().PreviewFont().FaceName(), std::string(31, 'f'));
    EXPECT_EQ(dialog.GeneralPage().PreviewFont().italic, 1);
}
}  // namespace
