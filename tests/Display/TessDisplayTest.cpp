/*
 * Checks what the drawing class sends to OpenGL, by two routes. Draw calls on a real CTessDisplay
 * run inside Fed, which hands back the vertices they produced, while CRecordingDrawTarget turns
 * calls into text that is compared with expected strings. Each test first sets up an OpenGL
 * context, either a COffscreenContext or a CRenderingState made current, because drawing and state
 * queries need one. Vertices and normals are looked at only after EndPrimitive has closed the open
 * primitive. Pixel size and culling are asked of the display directly.
 */
#include "Display/TessDisplay.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Display/RenderingState.h"
#include "FeedbackVertices.h"
#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"
#include "Support/ScratchFolder.h"

namespace {
std::vector<Cxyz<float>> Fed(const std::function<void()>& f)
{
    return FedVertices(f, true);
}

// Compares by the length of the difference, so one tolerance covers all three coordinates
// together; a failure prints only the first point, the one that was drawn.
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
    // The strip runs start, tip, barb, barb, tip. Coming back to the tip closes the head and
    // leaves the strip at the segment's end, where a following segment can join on.
    ExpectNear(headed[1], {2, 0, 0});
    ExpectNear(headed[2], {1.9f, -0.05f, 0});
    ExpectNear(headed[3], {1.9f, 0.05f, 0});
    ExpectNear(headed[4], {2, 0, 0});

    // Heads are switched off so that each line gives exactly two vertices, which leaves the lift
    // as the only thing that moves them.
    display.m_arrowMode = 0;
    display.m_liftDistance = 2;
    // The lift is the direction times the lift distance: {1, 0, 0} at distance 2 moves both ends
    // by {2, 0, 0}. A zero direction falls back to +Z, so it gives {0, 0, 2} and not an unlifted
    // line.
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
    // Eight chords have nine vertices, and the rise of 10 is shared equally among them, 1.25 for
    // each chord.
    ASSERT_EQ(helix.size(), 9u);
    for (std::size_t i = 0; i < helix.size(); ++i) {
        EXPECT_NEAR(helix[i].z, 1.25f * static_cast<float>(i), 1e-3f) << i;
        EXPECT_NEAR(std::hypot(helix[i].x, helix[i].y), 5.0f, 1e-3f) << i;
        EXPECT_GE(helix[i].y, -1e-4f) << i;  // anticlockwise from +x runs through +y
    }

    // A sagitta already within the pixel is one chord.
    CTessDisplay coarse(nullptr, {0, 0, 0, 1}, 10.0f);
    // Clockwise from +x to -y is a quarter turn, with a sagitta of 5 * (1 - cos(45 degrees)),
    // about 1.46, far below the pixel size of 10. One chord still needs both its end vertices.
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
    // With centre (1, 2, 3) and radius 2 the quarter points are (3, 2), (1, 4), (-1, 2) and (1,
    // 0). Each recorded arc lists start, centre and end, and "continuing" marks the ones that join
    // the strip already open, so only the first lacks it.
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
    // A rfind that starts at position 0 can match only there, so this tests the prefix. The shaft
    // has to be ended before the head, since lines and triangles cannot share a primitive.
    EXPECT_EQ(target.calls[0].rfind("line", 0), 0u);
    EXPECT_EQ(target.calls[1], "end");
    // Seen from +Z the head lies in the XY plane, 2 / 2.1 sizes wide.
    EXPECT_EQ(target.CallsStartingWith("triangle"),
              std::vector<std::string>{"triangle (10, 0, 0) (7.9, 1, 0) (7.9, -1, 0) m4 e0"});
    EXPECT_EQ(target.calls.back(), "end");
}

TEST(CTessDisplay, ArcsOverAHalfTurnStayOnTheirCircleWithinAPixel)
{
    COffscreenContext gl;
    constexpr float kPixel = 0.01f;
    CTessDisplay display(nullptr, {0, 0, 0, 1}, kPixel);
    struct Case
    {
        const char* name;
        bool clockwise;
        Cxyz<float> start, end;
        // The start and end of the full helix turn coincide in X and Y, so it must come out as a
        // whole turn and not as an arc of no length.
        float turns;  // signed, anticlockwise positive
    };
    const Case cases[] = {
        {"three quarters anticlockwise", false, {5, 0, 0}, {0, -5, 0}, 0.75f},
        {"three quarters clockwise", true, {0, -5, 0}, {5, 0, 0}, -0.75f},
        {"a full helix turn", false, {5, 0, 0}, {5, 0, 4}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Cxyz<float>> fed = Fed([&] {
            display.DrawArc(c.clockwise, c.start, {0, 0, 0}, c.end, false, 0, {0, 0, 1}, {0, 0, 1});
            display.EndPrimitive();
        });
        // Guards the loop below, which would pass without checking a single chord if only one
        // vertex came back.
        ASSERT_GT(fed.size(), 8u);
        double swept = 0;
        for (std::size_t i = 0; i < fed.size(); ++i) {
            EXPECT_NEAR(std::hypot(fed[i].x, fed[i].y), 5.0f, 2e-3f) << i;
            if (i == 0)
                continue;
            const Cxyz<float> p = fed[i - 1], q = fed[i];
            const double half = std::hypot(q.x - p.x, q.y - p.y) / 2;
            // The sagitta is worked back from the chord: the chord's middle lies sqrt(25 - half *
            // half) from the centre, and the rest of the radius 5 is the error. The 1 % allowance
            // takes up float rounding.
            EXPECT_LE(5 - std::sqrt(25 - half * half), kPixel * 1.01) << i;
            // The remainder brings each step into -pi to pi, so a chord across the negative x
            // axis, where atan2 jumps by a full turn, adds its small true angle. The signed sum
            // then tells 0.75 from -0.75 and from the shorter way round.
            swept += std::remainder(std::atan2(q.y, q.x) - std::atan2(p.y, p.x), 2 * M_PI);
        }
        EXPECT_NEAR(swept / (2 * M_PI), c.turns, 1e-3);
        EXPECT_NEAR(fed.back().z, c.end.z, 1e-3f);
    }
}

TEST(CTessDisplay, PictureViewGivesThePixelSizeAndCullsPicksByTheSlabs)
{
    CSettingsSandbox sandbox;
    // The setting is stored in the sandbox before any display is built. Four pixels per millimetre
    // at scale 2 make eight pixels per model millimetre, hence a pixel size of 1 / 8 = 0.125.
    ASSERT_TRUE(CRegistrySettings::Instance().WriteFloat(RegistryKeys().graphicsOptions,
                                                         "PixelsPerMillimetre", 4.0f));
    CRenderingState state;
    state.m_size = {200, 100};
    ASSERT_TRUE(state.Create({}, false, 0));
    ASSERT_TRUE(state.MakeCurrent());
    CTessDisplay zoomed({0, 0, 0, 1}, {0, 0, 0}, 2.0f, nullptr, &state, nullptr);
    EXPECT_FLOAT_EQ(zoomed.m_pixelSize, 0.125f);

    // At scale 1 the picture shows x from -25 to 25 and y from -12.5 to 12.5,
    // moved by the offset.
    CTessDisplay display({0, 0, 0, 1}, {10, 0, 0}, 1.0f, nullptr, &state, nullptr);
    const auto box = [](float x0, float x1, float y0, float y1) {
        FloatBox b;
        b.Extend({x0, y0, 0});
        b.Extend({x1, y1, 1});
        return b;
    };
    // The offset of 10 is added to the model before the limits apply. This box moves to x -20 to
    // -10 and is seen; the next moves from 16..20 to 26..30, past 25; the third is past 12.5 in y.
    const FloatBox inside = box(-30, -20, -1, 1);
    const FloatBox beyondX = box(16, 20, -1, 1);
    const FloatBox beyondY = box(0, 1, 13, 14);
    std::vector<GLuint> hits(64);
    // OpenGL wants the selection buffer set before GL_SELECT is entered, and it keeps the pointer,
    // so the vector must live until the mode is left.
    glSelectBuffer(static_cast<GLsizei>(hits.size()), hits.data());
    glRenderMode(GL_SELECT);
    EXPECT_TRUE(display.IsBoxInView(inside));
    EXPECT_FALSE(display.IsBoxInView(beyondX));
    EXPECT_FALSE(display.IsBoxInView(beyondY));
    // Turned a quarter about Z the model's x runs up the screen, where the
    // picture is narrower.
    const FloatBox farRight = box(13, 14, -1, 1);
    EXPECT_TRUE(display.IsBoxInView(farRight));
    // The box's 13 to 14 now lies along the screen's y, beyond 12.5, though along x it was moved
    // to 23 to 24 and fitted within 25.
    display.SetModelRotation(0, 0, static_cast<float>(M_PI / 2));
    EXPECT_FALSE(display.IsBoxInView(farRight));
    display.SetModelRotation(0, 0, 0);
    // Culling belongs to GL_SELECT alone: back in GL_RENDER, the two boxes refused above count as
    // in view.
    glRenderMode(GL_RENDER);
    EXPECT_TRUE(display.IsBoxInView(beyondX));
    EXPECT_TRUE(display.IsBoxInView(beyondY));
}

TEST(CTessDisplay, ShadedTriangleSendsTheNegatedNormals)
{
    COffscreenContext gl;
    CTessDisplay display(nullptr);
    display.DrawShadedTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1},
                               {0.6f, 0, 0.8f}, true, false);
    display.EndPrimitive();
    GLfloat normal[4] = {};
    // OpenGL keeps the last normal it was sent, so this reads the third corner's, {0.6, 0, 0.8}
    // with its sign turned. The query is not allowed between glBegin and glEnd, which is why
    // EndPrimitive comes first.
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_FLOAT_EQ(normal[0], -0.6f);
    EXPECT_FLOAT_EQ(normal[2], -0.8f);

    display.DrawShadedTriangle({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1},
                               false, false);
    display.EndPrimitive();
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    // With the first flag false the given normals are ignored: the edges (2, 0, 0) and (0, 2, 0)
    // have the cross product (0, 0, 4), which is sent without a change of sign.
    EXPECT_FLOAT_EQ(normal[2], 4.0f);  // the facet normal, not normalised
    EXPECT_EQ(display.m_currentPrimitive, kNoPrimitive);
}

TEST(CTessDisplay, PlanarGridPolylinesBreakAtHiddenPositionsAndNameSegmentsByTheirEnd)
{
    COffscreenContext gl;
    CRecordingDrawTarget target;
    const std::vector<std::pair<double, double>> pairs{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}};
    const auto at = [](std::uint64_t index, std::int32_t kind = 0, std::int32_t flags = 0) {
        return CGridVal(index, kind, flags);
    };
    constexpr std::int32_t kHidden = 0x40000000;
    CGrid grid;
    // 0 -> 1, a clockwise arc about 2 to 3, a hidden 4 (nothing ends
    // there), 1, a code past the pairs, then 0 with nothing to join.
    grid.codes = {at(0), at(1), at(2, CGridVal::kKindClockwiseArc), at(3), at(4, 0, kHidden), at(1),
                  at(9), at(0)};
    // The qualified call runs the base class's own polyline code, while the lines and arcs it
    // issues still reach the recorder.
    target.CTessDisplay::DrawPlanarGridPolyline(pairs, grid, 3, 1);
    // The name is three times the position in the codes plus one: the line ending at position 1
    // gets 1 * 3 + 1 = 4, the one ending at position 5 gets 5 * 3 + 1 = 16. Both end at pair 1, so
    // the pair index plays no part. The hidden point at (3, 1) ends no line but still starts one.
    EXPECT_EQ(target.CallsStartingWith("line"),
              (std::vector<std::string>{"line (0, 0, 0) (1, 0, 0) continuing e4",
                                        "line (3, 1, 0) (1, 0, 0) continuing e16"}));
    EXPECT_EQ(target.CallsStartingWith("arc"),
              (std::vector<std::string>{"arc cw (1, 0, 0) (1, 1, 0) (2, 1, 0) continuing"}));
}
