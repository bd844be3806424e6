/*
 * Drives an offscreen GL context that renders straight into a memory bitmap, and checks the pixels
 * by reading that memory. A test fills in the view rectangle, size and origin, then creates the
 * state, makes it current and sets the viewport before any drawing. Projection, model view and
 * default state build on that. Other tests cover refused requests, release, use from two threads
 * and the PNG written from the bitmap. The last one needs a current context only for its matrix
 * stack.
 */
#include "Display/RenderingState.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstring>
#include <thread>

#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Display/GLPrimitives.h"
#include "Support/ScratchFolder.h"

namespace {
// To be called before the state is made: the projection test finds the value in m_pixelsPerMm
// straight after MakeState. A failed ASSERT here ends only this helper, not the calling test.
void SetPixelsPerMm(float perMm)
{
    ASSERT_TRUE(CRegistrySettings::Instance().WriteFloat(RegistryKeys().graphicsOptions,
                                                         "PixelsPerMillimetre", perMm));
}

// A made and current state of the size with its viewport set.
bool MakeState(CRenderingState& state, std::int32_t width, std::int32_t height)
{
    // Size, rectangle and origin are set before Create, which refuses sizes it cannot make. The
    // steps are chained with &&, so the first failure stops the rest.
    state.m_viewRect = {0, 0, width, height};
    state.m_size = {width, height};
    state.m_origin = {0, height};
    return state.Create({}, false, 0) && state.MakeCurrent() && state.SetViewport();
}

// Finds the four bytes of a pixel, red first. Row 0 is the bottom one, as GL stores it: in a
// bitmap 16 wide, column 2 of row 1 starts at byte 4 * (1 * 16 + 2) = 72. Neither index is checked
// against the bitmap.
std::array<unsigned char, 4> PixelAt(const CMemoryBitmap& bitmap, int column, int rowFromBottom)
{
    const unsigned char* p =
        bitmap.Bits() +
        4 * (static_cast<std::size_t>(rowFromBottom) * bitmap.BitmapWidth() + column);
    return {p[0], p[1], p[2], p[3]};
}
}  // namespace

TEST(CRenderingState, ViewportComesFromTheViewRectangleAndOrigin)
{
    CRenderingState state;
    state.m_viewRect = {0, 0, 200, 100};
    state.m_size = {200, 100};
    // The origin's y equals the height, which places the viewport's lower edge at 0.
    state.m_origin = {0, 100};
    ASSERT_TRUE(state.Create({}, false, 0));
    ASSERT_TRUE(state.SetViewport());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 200);
    EXPECT_EQ(viewport[3], 100);
    GLint scissor[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ(scissor[2], 200);
    EXPECT_FALSE(state.m_swapHint);
}

TEST(CRenderingState, DefaultStateClearsToTheBackgroundWithAlphaZero)
{
    CRenderingState state;
    ASSERT_TRUE(MakeState(state, 16, 8));
    // Red is in the lowest byte of the packed background, so 0x00FF0000 is blue and reads back as
    // 0, 0, 255, 0.
    ASSERT_TRUE(state.SetDefaultState(0x00FF0000));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The pixels are read directly from memory and not through glReadPixels, so GL must have
    // finished drawing first.
    glFinish();
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 16; ++column)
            ASSERT_EQ(PixelAt(state, column, row), (std::array<unsigned char, 4>{0, 0, 255, 0}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
}

TEST(CRenderingState, OrthoProjectionShowsTheWidthInDeviceMillimetresOverTheScale)
{
    CSettingsSandbox sandbox;
    SetPixelsPerMm(4);
    CRenderingState state;
    ASSERT_TRUE(MakeState(state, 400, 20));
    EXPECT_FLOAT_EQ(state.m_pixelsPerMm.x, 4);
    ASSERT_TRUE(state.SetOrthoProjection(1, -100, 100));
    ASSERT_TRUE(state.SetModelView({0, 0, 0, 1}, {0, 0, 0}));
    state.SetDefaultState(0);
    // Draws one white point on black and searches the whole picture for it, so the answer does not
    // depend on which pixel the point is rounded to.
    const auto drawn = [&](float x) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_POINTS);
        glVertex3f(x, 0, 0);
        glEnd();
        glFinish();
        for (int column = 0; column < 400; ++column)
            for (int row = 0; row < 20; ++row)
                if (PixelAt(state, column, row)[0] != 0)
                    return true;
        return false;
    };
    // 400 pixels at 4 a millimetre: x from -50 to 50.
    EXPECT_TRUE(drawn(49));
    // One millimetre beyond the edge at 50, so the point is clipped and no pixel changes.
    EXPECT_FALSE(drawn(51));
}

TEST(CRenderingState, RefusesWhatItCannotMake)
{
    struct Case
    {
        const char* name;
        std::int32_t width, height, mode;
        std::uint16_t bits;
    };
    // Each case has one value that is refused, so a failure points at the check for that value.
    const Case cases[] = {
        {"no width", 0, 10, 2, 0},
        {"too high", 10, 16385, 2, 0},
        {"window mode", 10, 10, 1, 0},
        {"more bits than the surface", 10, 10, 2, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRenderingState state;
        state.m_size = {c.width, c.height};
        SRenderingRequest request;
        request.mode = c.mode;
        EXPECT_FALSE(state.Create(request, false, c.bits));
        // A refused Create leaves nothing half made: neither a context nor bits, and so nothing to
        // make current.
        EXPECT_FALSE(state.HasContext());
        EXPECT_FALSE(state.HasBits());
        EXPECT_FALSE(state.MakeCurrent());
    }
}

TEST(CRenderingState, WithoutTheGLLibraryNothingIsMade)
{
    // The constructor can take the function that supplies the GL entry points. Returning null
    // stands for a library that could not be loaded, and each later step must then answer false.
    CRenderingState state([]() -> const SOffscreenEntries* { return nullptr; });
    state.m_size = {10, 10};
    EXPECT_FALSE(state.Create({}, false, 0));
    EXPECT_FALSE(state.HasBits());
    EXPECT_FALSE(state.MakeCurrent());
    EXPECT_FALSE(state.SetViewport());
    EXPECT_FALSE(state.SetDefaultState(0));

    CRenderingState never;
    // Release is allowed on a state that was never created, and more than once.
    never.Release();
    never.Release();
    EXPECT_FALSE(never.HasContext());
}

TEST(CRenderingState, ReleaseDeletesTheRecordedListsWithTheContext)
{
    CRenderingState state;
    ASSERT_TRUE(MakeState(state, 4, 4));
    glNewList(1000, GL_COMPILE);
    glEndList();
    state.AddDisplayList(1000);
    // Recording the same list again adds nothing, so it is held once.
    state.AddDisplayList(1000);
    EXPECT_EQ(state.m_displayLists.size(), 1u);
    EXPECT_TRUE(state.HasDisplayList(1000));
    state.Release();
    EXPECT_TRUE(state.m_displayLists.empty());
    // The record is emptied and the context is no longer current. List numbers belong to a
    // context, so none may be kept after it.
    EXPECT_FALSE(state.IsCurrent());
}

TEST(CRenderingState, StatesOnTwoThreadsDrawTheirOwnPictures)
{
    // Each thread writes its own element and the main thread reads them only after both joins, so
    // no lock is needed. An element left at zero, as when MakeState fails, does not match the
    // expected colour.
    std::array<std::array<unsigned char, 4>, 2> seen{};
    const auto draw = [&](int i, std::uint32_t background) {
        // The state is made inside the thread that draws with it, because GL's current context
        // belongs to a thread.
        CRenderingState state;
        if (!MakeState(state, 8, 8))
            return;
        state.SetDefaultState(background);
        // Repeated clears make it likely that the two threads draw at the same time, so that a
        // shared context or buffer would mix the colours.
        for (int k = 0; k < 50; ++k) {
            glClear(GL_COLOR_BUFFER_BIT);
            glFinish();
        }
        seen[static_cast<std::size_t>(i)] = PixelAt(state, 3, 3);
    };
    std::thread red(draw, 0, 0x000000FFu);
    std::thread green(draw, 1, 0x0000FF00u);
    red.join();
    green.join();
    EXPECT_EQ(seen[0], (std::array<unsigned char, 4>{255, 0, 0, 0}));
    EXPECT_EQ(seen[1], (std::array<unsigned char, 4>{0, 255, 0, 0}));
}

TEST(CMemoryBitmap, SavesAnRGBPictureTopRowFirst)
{
    CScratchFolder folder;
    CMemoryBitmap bitmap;
    EXPECT_FALSE(bitmap.SaveImage(folder / "none.png"));
    ASSERT_TRUE(bitmap.Create(3, 2, 0));
    // The bottom row red, the top row blue.
    for (int column = 0; column < 3; ++column) {
        std::memcpy(bitmap.Bits() + 4 * column, "\xFF\x00\x00\xFF", 4);
        // Pixels 3 to 5 are the second row in memory, which is the top of the picture.
        std::memcpy(bitmap.Bits() + 4 * (3 + column), "\x00\x00\xFF\xFF", 4);
    }
    const std::string path = folder / "two-rows.png";
    ASSERT_TRUE(bitmap.SaveImage(path));
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    // The PNG starts with the top row, so the first pixel is blue. A row is 3 pixels of 3 bytes,
    // so byte 9 begins the bottom row, which is red.
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[2], 255);
    EXPECT_EQ(rgb[9], 255);
    EXPECT_EQ(rgb[11], 0);
    // The folder does not exist, so the file cannot be opened and the save reports failure.
    EXPECT_FALSE(bitmap.SaveImage(folder / "missing-folder/x.png"));
}

TEST(GLPrimitives, OrientationTurnsPlusZOntoTheDirection)
{
    CRenderingState state;
    ASSERT_TRUE(MakeState(state, 4, 4));
    struct Case
    {
        const char* name;
        Cxyz<double> direction;
        Cxyz<double> turnedZ, turnedY;
    };
    // A direction need not have unit length: {2, 0, 0} turns Z onto {1, 0, 0}. Y tells which axis
    // was turned about: it is reversed by the half turn about X and kept by the turn about Y. A
    // zero vector gives no direction, so the matrix stays the identity.
    const Case cases[] = {
        {"up stays", {0, 0, 1}, {0, 0, 1}, {0, 1, 0}},
        {"down turns half a turn about X", {0, 0, -1}, {0, 0, -1}, {0, -1, 0}},
        {"along x", {2, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"zero is left alone", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        ApplyOrientation(c.direction);
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        // GL stores matrices by column, so elements 8 to 10 are where +Z ends up and elements 4 to
        // 6 where +Y does.
        EXPECT_NEAR(m[8], c.turnedZ.x, 1e-6);
        EXPECT_NEAR(m[9], c.turnedZ.y, 1e-6);
        EXPECT_NEAR(m[10], c.turnedZ.z, 1e-6);
        EXPECT_NEAR(m[4], c.turnedY.x, 1e-6);
        EXPECT_NEAR(m[5], c.turnedY.y, 1e-6);
        EXPECT_NEAR(m[6], c.turnedY.z, 1e-6);
    }
}
