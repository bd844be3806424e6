/*
 * Loads an STL part, draws it from the top into an off-screen bitmap, saves that as a PNG and
 * reads the file back through libpng to check edges, holes and pocket floor by their pixels. It
 * then draws a line and a marker into the same bitmap and finds each by comparing the pixels with
 * a copy taken just before. Positions are worked out from 4 pixels a millimetre with the model's
 * origin at pixel (300, 225).
 */
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Database/EntityDatabase.h"
#include "Display/EvaTessBase.h"
#include "Display/RenderingState.h"
#include "Display/TessDisplay.h"
#include "Evaluator/EvaluatorFactory.h"
#include "MeshFiles/STLFile.h"
#include "Support/ScratchFolder.h"

namespace {
const std::filesystem::path kParts =
    std::filesystem::path(KAVREL_TEST_DATA) / "../../examples/parts";
constexpr int kWidth = 600;
constexpr int kHeight = 450;
constexpr std::int32_t kSmoothAreaMode = 13;

struct SPicture
{
    std::uint32_t width = 0, height = 0;
    std::vector<unsigned char> rgb;  // top row first

    // Expects a picture that was read in full, as neither the row nor the column is checked.
    std::array<int, 3> At(int column, int row) const
    {
        const std::size_t i = 3 * (static_cast<std::size_t>(row) * width + column);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// On failure rgb is left empty, which the caller must check before using At. The width and height
// may be set even then, if the header could be read and the pixels could not.
SPicture ReadPNG(const std::filesystem::path& path)
{
    SPicture picture;
    png_image image;
    // The simplified libpng interface wants the structure zeroed and its version filled in before
    // the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    // The format found in the file is checked before the next assignment replaces it: colour, with
    // no alpha channel.
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_COLOR, PNG_FORMAT_FLAG_COLOR);
    // Has libpng convert to three bytes a pixel, the layout that At counts on.
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, top row first.
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
        picture.rgb.clear();
    return picture;
}

// The bitmap's pixel, rows counted from the top as in the picture.
std::array<int, 3> BitmapAt(const CMemoryBitmap& bitmap, int column, int row)
{
    // The bitmap starts with its bottom row, so the row is turned over here; the fourth byte is
    // passed by.
    const unsigned char* p =
        bitmap.Bits() + 4 * (static_cast<std::size_t>(kHeight - 1 - row) * kWidth + column);
    return {p[0], p[1], p[2]};
}
}  // namespace

// The insert seen from the top at 4 pixels a millimetre, its 120 x 80 mm
// block centred in a 150 x 112.5 mm picture.
TEST(CTessDisplay, InsertSeenFromTheTopIsAPictureAPersonCanOpen)
{
    CSettingsSandbox sandbox;
    ASSERT_TRUE(CRegistrySettings::Instance().WriteFloat(RegistryKeys().graphicsOptions,
                                                         "PixelsPerMillimetre", 4.0f));
    CEntityDatabase database;
    EntityList keys(false);
    CSTLFile file{CString((kParts / "insert.stl").string().c_str())};
    // The loader is expected to recognise the binary form, and the whole part to arrive as one
    // mesh.
    ASSERT_TRUE(file.IsBinarySTL());
    ASSERT_TRUE(file.Load(database, keys, nullptr));
    ASSERT_EQ(keys.Size(), 1u);

    CRenderingState state;
    state.m_viewRect = {0, 0, kWidth, kHeight};
    state.m_size = {kWidth, kHeight};
    state.m_origin = {0, kHeight};
    ASSERT_TRUE(state.Create({2, 0x28, 32}, false, 0));
    ASSERT_TRUE(state.SetViewport());
    ASSERT_TRUE(state.SetOrthoProjection(1, -1000, 1000));
    ASSERT_TRUE(state.SetModelView({0, 0, 0, 1}, {0, 0, 0}));
    ASSERT_TRUE(state.SetDefaultState(CProgramSettings::Instance().GetGraphicsBackgroundColour()));
    // Follows SetDefaultState, which is handed the background colour, so that the picture starts
    // out filled with it.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A light from the viewer, so that the lit surfaces show their shape.
    glEnable(GL_LIGHT0);
    {
        CTessDisplay display({0, 0, 0, 1}, {0, 0, 0}, 1.0f, &database, &state, nullptr);
        CEntityKey mesh = keys.Elements()[0];
        const auto evaluator =
            CreateEvaluatorWithOptions(database, mesh, kSmoothAreaMode, kSmoothAreaMode);
        // The area's own drawing: as a collection its Render draws only its
        // member groups, and a mesh read from STL has none.
        auto& area = dynamic_cast<EvaTessBase&>(*evaluator);
        area.PrepareRender(display, 1.0f, true);
        area.Draw(display, 1.0f);
        display.EndPrimitive();
    }
    glFinish();
    const CScratchFolder pictures;
    const std::filesystem::path path = pictures / "insert-top.png";
    ASSERT_TRUE(state.SaveImage(path));

    const SPicture picture = ReadPNG(path);
    ASSERT_EQ(picture.width, 600u);
    ASSERT_EQ(picture.height, 450u);
    ASSERT_FALSE(picture.rgb.empty());
    const std::array<int, 3> background{115, 150, 190};
    EXPECT_EQ(picture.At(10, 10), background);
    const auto isBackground = [&](int column, int row) {
        return picture.At(column, row) == background;
    };
    // The block's edges on the middle row and column, to a pixel.
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int column = 0; column < kWidth; ++column)
        if (!isBackground(column, 225)) {
            // Keeps the first column that differs from the background, while right moves on to the
            // last. Holes between them don't matter.
            left = left < 0 ? column : left;
            right = column;
        }
    for (int row = 0; row < kHeight; ++row)
        if (!isBackground(300, row)) {
            top = top < 0 ? row : top;
            bottom = row;
        }
    // The block is 480 x 320 pixels about (300, 225), which gives columns 60 to 539 and rows 65 to
    // 384. With nothing drawn the edges would still be -1 and fail here.
    EXPECT_NEAR(left, 60, 1);
    EXPECT_NEAR(right, 539, 1);
    EXPECT_NEAR(top, 65, 1);
    EXPECT_NEAR(bottom, 384, 1);
    // The four through holes show the background within 12 pixels of their
    // centres; the pocket floor is drawn.
    for (const auto& [cx, cy] : {std::pair{100, 105}, {500, 105}, {100, 345}, {500, 345}}) {
        for (int dy = -12; dy <= 12; ++dy) {
            for (int dx = -12; dx <= 12; ++dx) {
                // Tests a full disc of 12 pixels, or 3 mm, and not just the centre. The centre
                // (100, 105), for one, is the model point (-50, 30).
                if (dx * dx + dy * dy <= 144) {
                    ASSERT_TRUE(isBackground(cx + dx, cy + dy)) << cx + dx << ", " << cy + dy;
                }
            }
        }
    }
    EXPECT_FALSE(isBackground(300, 225));

    // A line above the part and a marker, drawn over the picture.
    std::vector<std::array<int, 3>> before(static_cast<std::size_t>(kWidth) * kHeight);
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column)
            before[static_cast<std::size_t>(row) * kWidth + column] = BitmapAt(state, column, row);
    // Returns the (column, row) pairs of the pixels that differ from the copy. It holds the copy
    // by reference, so filling that again sets a new starting point.
    const auto changedRows = [&] {
        std::vector<std::pair<int, int>> changed;
        for (int row = 0; row < kHeight; ++row)
            for (int column = 0; column < kWidth; ++column)
                if (BitmapAt(state, column, row) !=
                    before[static_cast<std::size_t>(row) * kWidth + column])
                    changed.push_back({column, row});
        return changed;
    };
    CTessDisplay display({0, 0, 0, 1}, {0, 0, 0}, 1.0f, &database, &state, nullptr);
    glColor4f(1, 1, 0, 1);
    glDisable(GL_LIGHTING);
    // At 4 pixels a millimetre x from -50 to 50 runs from column 100 to 500, and y 0 is row 225.
    // Height 45 puts the line in front of the part, so nothing hides it.
    display.DrawLine({-50, 0, 45}, {50, 0, 45}, false, 0);
    // Closes the open strip, since GL draws nothing reliably and accepts few other calls until
    // glEnd.
    display.EndPrimitive();
    glFinish();
    const auto line = changedRows();
    ASSERT_FALSE(line.empty());
    int lineLeft = kWidth, lineRight = -1;
    for (const auto& [column, row] : line) {
        EXPECT_GE(row, 222);
        EXPECT_LE(row, 228);
        // The ends are measured on the middle row alone; the band of 3 rows either side leaves
        // room for the line's width.
        if (row == 225) {
            lineLeft = std::min(lineLeft, column);
            lineRight = std::max(lineRight, column);
        }
    }
    EXPECT_NEAR(lineLeft, 100, 1);
    EXPECT_NEAR(lineRight, 500, 1);

    // The copy is taken afresh, so that the line already drawn is not counted as part of the
    // marker.
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column)
            before[static_cast<std::size_t>(row) * kWidth + column] = BitmapAt(state, column, row);
    display.DrawMarker({0, 30, 50}, 2, 0);
    glFinish();
    const auto marker = changedRows();
    ASSERT_FALSE(marker.empty());
    double rows = 0;
    for (const auto& [column, row] : marker)
        rows += row;
    // The marker's mean row is its centre: 225 - 4 * 30 = 105 for y 30.
    EXPECT_NEAR(rows / static_cast<double>(marker.size()), 105, 1);
}
