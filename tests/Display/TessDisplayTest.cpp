#include "Display/TessDisplay.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"

namespace {
// The line vertices that GL receives while f draws, in model units: a
// feedback buffer under a view that maps model x, y and z in [-10, 10]
// one to one onto window units divided by 10.
std::vector<Cxyz<float>> Fed(const std::function<void()>& f)
{
    std::vector<GLfloat> buffer(8192);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glViewport(-1, -1, 2, 2);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    f();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<Cxyz<float>> vertices;
    const auto take = [&](GLint at) {
        const Cxyz<float> p{buffer[at] * 10, buffer[at + 1] * 10, (1 - 2 * buffer[at + 2]) * 10};
        if (vertices.empty() || Length(vertices.back() - p) > 1e-4f)
            vertices.push_back(p);
    };
    for (GLint i = 0; i < used;) {
        const auto token = static_cast<GLint>(buffer[i]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            take(i + 1);
            take(i + 4);
            i += 7;
        } else if (token == GL_POLYGON_TOKEN) {
            const auto n = static_cast<GLint>(buffer[i + 1]);
            for (GLint k = 0; k < n; ++k)
                take(i + 2 + 3 * k);
            i += 2 + 3 * n;
        } else {
            ++i;
        }
    }
    return vertices;
}

void ExpectNear(const Cxyz<float>& p, const Cxyz<float>& q, float tolerance = 1e-3f)
{
    EXPECT_LT(Length(p - q), tolerance) << p.x << ", " << p.y << ", " << p.z;
}
}  // namespace

TEST(CTessDisplay, LinesAreLiftedAndArrowed)
{
    COffscreenContext gl;
    CTessDisplay display(nullptr);
    display.m_arrowMode = 2;
    const std::vector<Cxyz<float>> headed = Fed([&] {
        display.DrawLine({0, 0, 0}, {2, 0, 0}, false, 0);
        display.EndPrimitive();
    });
    // The head of a segment over 1 is 0.1 long, its barbs 0.05 to the sides.
    ASSERT_EQ(headed.size(), 5u);
    ExpectNear(headed[1], {2, 0, 0});
    ExpectNear(headed[2], {1.9f, -0.05f, 0});
    ExpectNear(headed[3], {1.9f, 0.05f, 0});
    ExpectNear(headed[4], {2, 0, 0});

    display.m_arrowMode = 0;
    display.m_liftDistance = 2;
    const struct
    {
        Cxyz<float> direction, lift;
    } lifts[] = {{{0, 0, 1}, {0, 0, 2}}, {{1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {0, 0, 2}}};
    for (const auto& c : lifts) {
        const std::vector<Cxyz<float>> lifted = Fed([&] {
            display.DrawLine({0, 0, 0}, {1, 1, 0}, false, 0, c.direction, c.direction);
            display.EndPrimitive();
        });
        ASSERT_EQ(lifted.size(), 2u);
        ExpectNear(lifted[0], c.lift);
        ExpectNear(lifted[1], Cxyz<float>{1, 1, 0} + c.lift);
    }
}

TEST(CTessDisplay, HelicesAreCutIntoChordsWithinAPixel)
{
    COffscreenContext gl;
    // A half turn of radius 5 at a pixel size that asks for eight chords.
    CTessDisplay display(nullptr, {0, 0, 0, 1}, 0.1f);
    const std::vector<Cxyz<float>> helix = Fed([&] {
        display.DrawArc(false, {5, 0, 0}, {0, 0, 0}, {-5, 0, 10}, false, 0, {0, 0, 1}, {0, 0, 1});
        display.EndPrimitive();
    });
    ASSERT_EQ(helix.size(), 9u);
    for (std::size_t i = 0; i < helix.size(); ++i) {
        EXPECT_NEAR(helix[i].z, 1.25f * static_cast<float>(i), 1e-3f) << i;
        EXPECT_NEAR(std::hypot(helix[i].x, helix[i].y), 5.0f, 1e-3f) << i;
        EXPECT_GE(helix[i].y, -1e-4f) << i;  // anticlockwise from +x runs through +y
    }

    // A sagitta already within the pixel is one chord.
    CTessDisplay coarse(nullptr, {0, 0, 0, 1}, 10.0f);
    EXPECT_EQ(
        Fed([&] {
            coarse.DrawArc(true, {5, 0, 0}, {0, 0, 0}, {0, -5, 0}, false, 0, {0, 0, 1}, {0, 0, 1});
            coarse.EndPrimitive();
        }).size(),
        2u);
    EXPECT_TRUE(coarse.IsBoxInView(FloatBox{}));
}

TEST(CTessDisplayDrawBase, CircleArcIsFourCounterClockwiseQuartersInOneStrip)
{
    COffscreenContext context;
    CRecordingDrawTarget target;
    target.DrawCircleArc({1, 2, 3}, 2, 0, 2 * std::acos(-1.0));
    const std::vector<std::string> expected = {
        "arc ccw (3, 2, 3) (1, 2, 3) (1, 4, 3)",
        "arc ccw (1, 4, 3) (1, 2, 3) (-1, 2, 3) continuing",
        "arc ccw (-1, 2, 3) (1, 2, 3) (1, 0, 3) continuing",
        "arc ccw (1, 0, 3) (1, 2, 3) (3, 2, 3) continuing",
    };
    EXPECT_EQ(target.CallsStartingWith("arc"), expected);
    EXPECT_EQ(target.calls.back(), "end");
}

TEST(CTessDisplayDrawBase, ArrowHeadIsOneSizeLongAndFacesTheViewer)
{
    COffscreenContext context;
    CRecordingDrawTarget target;
    target.DrawArrow({0, 0, 0}, {10, 0, 0}, 2.1f);
    ASSERT_GE(target.calls.size(), 4u);
    EXPECT_EQ(target.calls[0].rfind("line", 0), 0u);
    EXPECT_EQ(target.calls[1], "end");
    // Seen from +Z the head lies in the XY plane, 2 / 2.1 sizes wide.
    EXPECT_EQ(target.CallsStartingWith("triangle"),
              std::vector<std::string>{"triangle (10, 0, 0) (7.9, 1, 0) (7.9, -1, 0) m4 e0"});
    EXPECT_EQ(target.calls.back(), "end");
}
