/*
 * Checks the cutter and holder design pictures through their label layout, their view setup and
 * their rendered pixels, and the in-place edit model through its key handling and width fitting.
 * Layout tests run Prepare and then LayoutLabels, with a fixed text measure so that the expected
 * pixels depend on no font. Render tests set a size and call Refresh, then read the bitmap
 * directly or through a saved PNG. Profiles are flat lists of diameter and height pairs
 * throughout.
 */
#include "Dialogs/ToolDesignPicture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "Display/GLLibrary.h"
#include "Support/ScratchFolder.h"

namespace {

RealList List(std::initializer_list<double> values)
{
    RealList list;
    for (const double v : values)
        list.Add(v);
    return list;
}

// The corner radius is half the diameter, which makes the end a full ball. No body profile is set,
// so a test that needs one adds it; the flute length of 30 is the offset that cutter heights are
// shown with.
CToolDefinition BallCutter()
{
    CToolDefinition tool;
    tool.Cutter.ToolToolType = kToolTypeBallNose;
    tool.Cutter.ToolCutterDiameter = 10;
    tool.Cutter.ToolCornerRadius = 5;
    tool.Cutter.ToolFluteLength = 30;
    return tool;
}

CToolDefinition HolderTool()
{
    CToolDefinition tool = BallCutter();
    // Four points: diameter 20 at heights 0 and 30, then 40 at heights 30 and 60. The middle two
    // share height 30, which is the level step the row test is about.
    tool.Holder.ToolHolderDefinition = List({20, 0, 20, 30, 40, 30, 40, 60});
    return tool;
}

// Every character 7 pixels wide, rows 15 pixels high: the layout alone.
class CFixedMeasure : public IPictureTextMeasure
{
public:
    void Measure(const std::string& text, std::int32_t& width, std::int32_t& height) override
    {
        // size() counts bytes, so the three-byte diameter sign alone measures 21 pixels.
        width = 7 * static_cast<std::int32_t>(text.size());
        height = 15;
    }
};

template <class Picture> void Prepare(Picture& picture)
{
    picture.SetPictureSize(400, 300);
    picture.SetTextMeasure(std::make_shared<CFixedMeasure>());
    picture.Setup();
}

}  // namespace

TEST(ToolDesignPicture, LevelStepRowsShareAHeightAndMoveApart)
{
    CHolderDesignPicture picture(HolderTool());
    Prepare(picture);
    picture.LayoutLabels(true);
    const std::vector<SPictureLabelRow>& rows = picture.LabelRows();
    ASSERT_EQ(rows.size(), 4u);
    struct Expected
    {
        std::int32_t kind;
        bool leader;
        bool deleteButton;
        const char* rowButton;
    };
    // Rows 1 and 2 are the two ends of the level step: they get kinds of their own, and the lower
    // one has neither a leader line nor a row button. The first row cannot be deleted, and the
    // last has "^" in place of "+".
    const Expected expected[] = {
        {0, true, false, "+"}, {1, false, true, ""}, {2, true, true, "+"}, {0, true, true, "^"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].kind, expected[i].kind);
        EXPECT_EQ(rows[i].leaderLine, expected[i].leader);
        EXPECT_EQ(rows[i].hasDelete, expected[i].deleteButton);
        EXPECT_EQ(rows[i].rowButtonText, expected[i].rowButton);
        EXPECT_EQ(rows[i].hasTopButton, i == 3);
        // rfind with position 0 can match only at the start, so this is a prefix test; the bytes
        // are the UTF-8 diameter sign and a space.
        EXPECT_EQ(rows[i].diameterText.rfind("\xE2\x8C\x80 ", 0), 0u) << rows[i].diameterText;
    }
    // Rows 1 and 2 are one height apart on screen by half a box each way.
    const std::int32_t boxHeight = rows[1].heightBox.Height();
    EXPECT_EQ(boxHeight, 15 + 4);
    // Integer division comes first: 19 / 2 * 2 is 18, not 19, because each of the two rows moves
    // by 9 whole pixels.
    EXPECT_EQ(rows[1].heightBox.top - rows[2].heightBox.top, boxHeight / 2 * 2);
    EXPECT_EQ(rows[1].diameterBox.top - rows[2].diameterBox.top, boxHeight / 2 * 2);
    // Heights shown on the holder are the profile's own.
    EXPECT_EQ(rows[3].heightText.rfind("z: 60", 0), 0u) << rows[3].heightText;
    // Higher rows stand higher on screen.
    EXPECT_LT(rows[3].heightBox.top, rows[0].heightBox.top);

    EXPECT_EQ(picture.heightLabelHits.size(), 3u);
    EXPECT_EQ(picture.diameterLabelHits.size(), 4u);
    // The hits agree with the table above: rows 1 to 3 have a delete button, and rows 0, 2 and 3
    // have a row button with text.
    EXPECT_EQ(picture.deleteButtonHits.size(), 3u);
    EXPECT_EQ(picture.rowButtonHits.size(), 3u);
    EXPECT_EQ(picture.topRow.row, 3);
    EXPECT_EQ(picture.topRow.rect.right, rows[3].rowButton.left - 4);
    // The delete button is a square right of the height box.
    EXPECT_EQ(rows[2].deleteBox.left, rows[2].heightBox.right + 2);
    EXPECT_EQ(rows[2].deleteBox.right - rows[2].deleteBox.left, boxHeight);
}

TEST(ToolDesignPicture, TwoPointCutterProfileHasNoDeleteButton)
{
    CToolDefinition tool = BallCutter();
    tool.Cutter.ToolBodyDefinition = List({10, 10, 12, 40});
    CCutterDesignPicture picture(tool, true);
    Prepare(picture);
    picture.LayoutLabels(true);
    ASSERT_EQ(picture.LabelRows().size(), 2u);
    for (const SPictureLabelRow& row : picture.LabelRows())
        EXPECT_FALSE(row.hasDelete);
    EXPECT_EQ(picture.LabelRows()[1].rowButtonText, "^");
    // Cutter heights are shown above the flute length.
    EXPECT_EQ(picture.LabelRows()[1].heightText.rfind("z: 70", 0), 0u);

    // A third point brings the buttons back on every row but the first.
    tool.Cutter.ToolBodyDefinition = List({10, 10, 12, 40, 14, 50});
    CCutterDesignPicture three(tool, true);
    Prepare(three);
    three.LayoutLabels(false);
    EXPECT_FALSE(three.LabelRows()[0].hasDelete);
    EXPECT_TRUE(three.LabelRows()[1].hasDelete);
    EXPECT_TRUE(three.heightLabelHits.empty()) << "only a collecting layout records hits";
}

TEST(ToolDesignPicture, LabelsMoveTheToolAxisLeft)
{
    CHolderDesignPicture holder(HolderTool());
    Prepare(holder);
    EXPECT_NEAR(holder.ToolPosition().y, -0.15 * holder.ExtentX(), 1e-9);
    EXPECT_EQ(holder.ExtentX(), 40);
    // The holder profile ends at 60 and the tool below it is 30 long, its flutes alone, as no body
    // profile is set.
    EXPECT_EQ(holder.ExtentY(), 90) << "the holder stands on the body length";

    CCutterDesignPicture cutter(BallCutter(), true);
    Prepare(cutter);
    EXPECT_NEAR(cutter.ToolPosition().y, -0.25 * cutter.ExtentX(), 1e-9);

    CCutterDesignPicture plain(BallCutter(), false);
    Prepare(plain);
    EXPECT_EQ(plain.ToolPosition().y, 0);
}

TEST(ToolDesignPicture, ProfileGoesToThePageOnlyWhenEven)
{
    std::vector<RealList> handed;
    CToolDefinition tool = BallCutter();
    tool.Cutter.ToolBodyDefinition = List({10, 10, 12, 40});
    // The callback holds a reference to the list, which is declared first and so outlives the
    // picture. Prepare is enough to trigger the single call; no label layout is needed.
    CCutterDesignPicture picture(tool, true, [&](const RealList& body) { handed.push_back(body); });
    Prepare(picture);
    ASSERT_EQ(handed.size(), 1u);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(handed[0].Elements(), (std::vector<double>{10, 10, 12, 40}));
}

namespace {
// Returns packed 8-bit RGB, or an empty vector on failure. The width and height are written only
// on success, so a caller that starts them at 0 sees a failed read in its size check.
std::vector<unsigned char> ReadPng(const std::string& path, std::uint32_t& width,
                                   std::uint32_t& height)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    // The format must be chosen between the two libpng calls: reading the header fills it in from
    // the file, and both PNG_IMAGE_SIZE and the final conversion depend on it.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    width = image.width;
    height = image.height;
    return rgb;
}

// Takes a pixel index, row * width + column, not a byte offset. One channel below 255 is enough to
// make a pixel count as drawn.
bool IsWhite(const std::vector<unsigned char>& rgb, std::size_t pixel)
{
    return rgb[3 * pixel] == 255 && rgb[3 * pixel + 1] == 255 && rgb[3 * pixel + 2] == 255;
}
}  // namespace

TEST(ToolDesignPicture, BallCutterRendersIntoAPicture)
{
    CScratchFolder folder;
    CCutterDesignPicture picture(BallCutter(), false);
    picture.SetPictureSize(120, 160);
    std::string error;
    ASSERT_TRUE(picture.Refresh(error)) << error;
    ImageEncoderId png{};
    ASSERT_EQ(FindImageEncoder("image/png", png), 0);
    const std::string path = folder / "ball.png";
    ASSERT_TRUE(picture.Picture()->SaveToFile(path, png));
    std::uint32_t w = 0, h = 0;
    const std::vector<unsigned char> rgb = ReadPng(path, w, h);
    ASSERT_EQ(w, 120u);
    ASSERT_EQ(h, 160u);
    for (const std::size_t corner :
         {std::size_t{0}, std::size_t{w - 1}, std::size_t{(h - 1) * w}, std::size_t{h * w - 1}})
        EXPECT_TRUE(IsWhite(rgb, corner)) << corner;
    // The light's highlight saturates the very centre: a column a few pixels
    // beside it, well inside the cutter's radius, is the tool's.
    int toolPixels = 0;
    // At 120 by 160 this walks column 52, and more than 80 of its 160 rows must be drawn.
    for (std::uint32_t row = 0; row < h; ++row)
        toolPixels += IsWhite(rgb, row * w + w / 2 - 8) ? 0 : 1;
    EXPECT_GT(toolPixels, static_cast<int>(h / 2)) << "the cutter stands in the centre";
}

TEST(ToolDesignPicture, ToolOfTypeZeroDrawsOnlyTheBackground)
{
    CToolDefinition tool = BallCutter();
    tool.Cutter.ToolToolType = kToolTypeNone;
    CCutterDesignPicture picture(tool, true);
    picture.SetPictureSize(64, 64);
    std::string error;
    ASSERT_TRUE(picture.Refresh(error)) << error;
    const CMemoryBitmap& bitmap = *picture.Picture();
    // Pixels are four bytes apart, but only the first three are compared; the fourth may hold
    // anything. ASSERT stops at the first wrong pixel instead of reporting up to 4096 of them.
    for (std::int32_t i = 0; i < 64 * 64; ++i)
        ASSERT_EQ(std::memcmp(bitmap.Bits() + 4 * i, "\xFF\xFF\xFF", 3), 0) << i;
    EXPECT_TRUE(picture.LabelRows().empty());
}

TEST(ToolDesignPicture, WithoutTheOffscreenLibraryTheRenderFails)
{
    CCutterDesignPicture picture(BallCutter(), false);
    picture.SetPictureSize(64, 64);
    // A null entry table plays the part of a missing library. It has to be set before Refresh,
    // which must then give an error text and leave no picture behind.
    picture.SetOffscreenSource([]() -> const SOffscreenEntries* { return nullptr; });
    std::string error;
    EXPECT_FALSE(picture.Refresh(error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(picture.Picture(), nullptr);
}

TEST(ToolDesignPicture, InPlaceEditKeys)
{
    using Action = CDynamicEditModel::EKeyAction;
    struct Case
    {
        std::int32_t key;
        bool control;
        Action action;
    };
    const Case cases[] = {
        {CDynamicEditModel::kKeyDelete, false, Action::DispatchAndFit},
        {CDynamicEditModel::kKeyEnter, false, Action::DispatchConsumed},
        {CDynamicEditModel::kKeyEscape, false, Action::DispatchConsumed},
        {'A', true, Action::DispatchConsumed},
        {CDynamicEditModel::kKeyTab, true, Action::DispatchConsumed},
        {'7', false, Action::Ordinary},
    };
    for (const Case& c : cases) {
        // A new model for each key, so that tabbedOut cannot carry over from an earlier case.
        CDynamicEditModel edit;
        EXPECT_EQ(edit.KeyDown(c.key, c.control), c.action) << c.key << " " << c.control;
        EXPECT_FALSE(edit.tabbedOut);
    }
    CDynamicEditModel edit;
    EXPECT_EQ(edit.KeyDown(CDynamicEditModel::kKeyTab, false), Action::TabOut);
    EXPECT_TRUE(edit.tabbedOut);

    edit.minimumWidth = 40;
    // The text width grows by 16: 30 gives 46. With 20 the sum would be 36, under the minimum of
    // 40, and the result is then the current width 50, not the minimum itself.
    EXPECT_EQ(edit.FitWidthToText(false, 30, 50), 46);
    EXPECT_EQ(edit.FitWidthToText(false, 20, 50), 50) << "never below the minimum";
    EXPECT_EQ(edit.FitWidthToText(true, 30, 50), 50) << "an empty text keeps the width";
}
