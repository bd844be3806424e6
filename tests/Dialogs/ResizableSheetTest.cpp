/*
 * Checks the calculations behind resizable sheets, view-only dialogs, list cell tips and toolbar
 * images through plain values, with no window created. The page tree cases go through
 * BuildPageTree and are compared as text made by Shape; the other tests call one function at a
 * time and compare numbers. The expected values fix rounding and boundary behaviour, so a change
 * of formula shows up even when the result would look the same on screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dialogs/KLVListCtrl.h"
#include "Dialogs/ResizablePropertySheet.h"
#include "Dialogs/UxThemeHelper.h"

namespace {
// The tree as text: each item "text=data", children in brackets.
std::string Shape(const std::vector<SPageTreeItem>& items)
{
    // Depth first, with a space between siblings: a parent without a page holding page 0 reads
    // "Passes=-1[Smoothing=0]".
    std::string out;
    for (const SPageTreeItem& item : items) {
        if (!out.empty())
            out += ' ';
        out += item.text + "=" + std::to_string(item.data);
        if (!item.children.empty())
            out += "[" + Shape(item.children) + "]";
    }
    return out;
}
}  // namespace

TEST(CResizablePropertySheet, BuildsThePageTreeFromTheCaptionPaths)
{
    // The data is the caption's index in the input, or -1 for a parent that exists only as part of
    // a path. A later caption naming an existing item sets its index, so "Passes" goes from -1 to
    // 1 and the repeated "Tool::Cutter" ends at 1. Names that differ in case stay separate.
    const struct
    {
        std::vector<CString> captions;
        const char* tree;
    } cases[] = {
        {{"Tool", "Tool::Cutter", "Tool::Cutter::Advanced"}, "Tool=0[Cutter=1[Advanced=2]]"},
        {{"Passes::Smoothing", "Linking"}, "Passes=-1[Smoothing=0] Linking=1"},
        {{"Passes::Smoothing", "Passes"}, "Passes=1[Smoothing=0]"},
        {{"Tool::Cutter", "Tool::Cutter"}, "Tool=-1[Cutter=1]"},
        // One backslash keeps the separator, two split and leave one.
        {{"A\\::B::C"}, "A::B=-1[C=0]"},
        {{"A\\\\::B"}, "A\\=-1[B=0]"},
        {{"Ends\\"}, "Ends\\=0"},
        // A caption that begins with the separator is not split.
        {{"::Odd::Caption"}, "::Odd::Caption=0"},
        {{"Tool", "tool"}, "Tool=0 tool=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        CResizablePropertySheet sheet;
        sheet.BuildPageTree(c.captions);
        EXPECT_EQ(Shape(sheet.PageTree()), c.tree);
    }
}

TEST(CResizablePropertySheet, KeepsItsPlacementUnderItsCaptionAndWidensForTheTree)
{
    const CResizablePropertySheet plain;
    EXPECT_TRUE(plain.UsesPageTree());
    EXPECT_TRUE(plain.PlacementSection().empty());
    const CResizablePropertySheet named(false, 6706);
    EXPECT_FALSE(named.UsesPageTree());
    EXPECT_EQ(named.PlacementSection(), "9\\DialogData\\DialogPositionAndSize");
    EXPECT_EQ(named.PlacementEntry(), "6706");
    // The sheet grows by 120 for a tree 110 wide, so 10 of the extra width lie outside the tree.
    EXPECT_EQ(400 + PageTreeExtraWidth(400), 520);
    EXPECT_EQ(PageTreeWidth(400), 110);
}

TEST(MakeViewOnlyDialog, LeavesOneDefaultButtonCaptionedLikeOK)
{
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide);
        SDialogButtons buttons;
        MakeViewOnlyDialog(buttons, hide);
        // The former Cancel button, in its own place.
        EXPECT_EQ(buttons.cancel.id, 1);
        // The two buttons trade ids: 1 and 2 are IDOK and IDCANCEL in Windows, so the button that
        // used to cancel now reports OK. The hide flag affects only the other button.
        EXPECT_EQ(buttons.cancel.caption, "OK");
        EXPECT_TRUE(buttons.cancel.visible);
        EXPECT_EQ(buttons.defaultId, 1);
        EXPECT_EQ(buttons.ok.id, 2);
        EXPECT_EQ(buttons.ok.visible, !hide);
        EXPECT_FALSE(buttons.closeEnabled);
    }
}

TEST(ListCellToolTip, OnlyATruncatedCellOfAReportListHasATip)
{
    // The id matches row * 1024 + column + 1: 3 * 1024 + 2 + 1 = 3075. The column wraps at 1024,
    // so column 1025 in row 0 counts as 1 and gives 2.
    EXPECT_EQ(ListCellToolId(3, 2), 3075);
    // A text of 40 in a column of 40 already counts as truncated, while a column of 46 leaves
    // enough room. The result -1 stands for no tip.
    EXPECT_EQ(ListCellToolTip(true, 3, 2, 40, 40), 3075);
    EXPECT_EQ(ListCellToolTip(true, 3, 2, 46, 40), -1);
    EXPECT_EQ(ListCellToolTip(false, 3, 2, 10, 40), -1);
    EXPECT_EQ(ListCellToolId(0, 1025), 2);
}

TEST(ToolbarImages, HotDarkensDisabledGreysAndTheKeyMasks)
{
    const SImagePixel face{192, 192, 192, 255};
    const SImagePixel white{255, 255, 255, 200}, black{0, 0, 0, 255};
    // The hot curve leaves 0 and 255 where they are and darkens what lies between; alpha passes
    // through unchanged.
    const SImagePixel hotWhite = ConvertAlphaPixel(white, EToolbarImageKind::Hot, face);
    EXPECT_EQ(hotWhite.red, 255);
    EXPECT_EQ(hotWhite.alpha, 200);
    EXPECT_EQ(ConvertAlphaPixel(black, EToolbarImageKind::Hot, face).red, 0);
    // 255 * (128 / 255)^1.2 = 111.5
    EXPECT_EQ(ConvertAlphaPixel({128, 128, 128, 255}, EToolbarImageKind::Hot, face).green, 111);
    const SImagePixel greyed = ConvertAlphaPixel(black, EToolbarImageKind::Disabled, face);
    EXPECT_EQ(greyed.red, 100);
    EXPECT_EQ(greyed.green, 100);
    EXPECT_EQ(greyed.blue, 100);
    // White keeps the face's lightness: 255 * (192 / 255)^0.6 = 215.1.
    EXPECT_EQ(ConvertAlphaPixel(white, EToolbarImageKind::Disabled, face).red, 215);
    EXPECT_EQ(ConvertAlphaPixel(white, EToolbarImageKind::Normal, face).red, 255);

    // A fully transparent pixel turns into the magenta key whatever its own colour, here 10, 20,
    // 30.
    const SImagePixel masked = ColourKeyedPixel({10, 20, 30, 0}, EToolbarImageKind::Normal, face);
    EXPECT_EQ(masked.red, 255);
    EXPECT_EQ(masked.green, 0);
    EXPECT_EQ(masked.blue, 255);
    // Half transparent black over the face: 192 * (1 - a) with a = 128 / 255.
    const SImagePixel blended = ColourKeyedPixel({0, 0, 0, 128}, EToolbarImageKind::Normal, face);
    // 192 * 127 / 255 = 95.6, cut to 95 and not rounded up.
    EXPECT_EQ(blended.red, 95);
}
