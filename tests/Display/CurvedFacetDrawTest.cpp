/*
 * Checks that a curved facet, given as three corners followed by three control points, is drawn as
 * the flat triangle of its corners. One test reads the recorded call, the other renders the facet
 * into a memory buffer and samples pixels inside and outside the triangle.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <cstdint>
#include <vector>

#include "Display/TessDisplayDrawBase.h"
#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"

namespace {
using Point = Cxyz<double>;

// Corners (8, 8), (56, 8), (8, 56) with control points lifted off the
// midpoints, so that only the corners can put the triangle in place.
const Point kFacet[6] = {{8, 8, 0}, {56, 8, 0}, {8, 56, 0}, {33, 9, 4}, {31, 33, -2}, {9, 31, 3}};

TEST(CTessDisplayDrawBase, CurvedFacetDrawsTheTriangleOfItsCorners)
{
    const COffscreenContext gl;
    CRecordingDrawTarget target;
    target.DrawCurvedFacet(kFacet);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0], "triangle (8, 8, 0) (56, 8, 0) "
                               "(8, 56, 0) m4 e0");
}

// Draws triangles in white through the fixed-function pipeline; every other
// primitive is left out.
class CGLTriangleTarget final : public CRecordingDrawTarget
{
public:
    void DrawTriangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                      std::uint32_t, std::int32_t) override
    {
        // White puts 255 into the red byte, which is what the coverage check looks for.
        glColor3f(1, 1, 1);
        glBegin(GL_TRIANGLES);
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        glVertex3f(c.x, c.y, c.z);
        glEnd();
    }
};

TEST(CTessDisplayDrawBase, CurvedFacetCoversItsCornerTriangleInAnOffScreenBuffer)
{
    constexpr int kSize = 64;
    std::vector<std::uint8_t> pixels(kSize * kSize * 4, 0);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, kSize, kSize));
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, so the facet's corners can be read as pixel positions.
    glOrtho(0, kSize, 0, kSize, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CGLTriangleTarget target;
    target.DrawCurvedFacet(kFacet);
    // Drawing has to be finished before the buffer is read directly.
    glFinish();
    // Four bytes to a pixel, red first: (12, 12) is found at (12 * 64 + 12) * 4 = 3120.
    const auto covered = [&](int x, int y) { return pixels[(y * kSize + x) * 4] == 255; };
    EXPECT_TRUE(covered(12, 12));  // near the right-angle corner
    EXPECT_TRUE(covered(50, 10));
    EXPECT_TRUE(covered(10, 50));
    // The long side runs along x + y = 64, so (28, 28) with 56 is inside and (40, 40) with 80 is
    // not.
    EXPECT_TRUE(covered(28, 28));
    EXPECT_FALSE(covered(40, 40));  // beyond the hypotenuse
    EXPECT_FALSE(covered(4, 4));
    OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    OSMesaDestroyContext(context);
}
}  // namespace
