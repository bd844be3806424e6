/*
 * Tests the markers, circles, arcs and labels a display draws, mostly by their geometry. Vertices
 * are collected through Fed while a drawing call runs, then compared with the shape's equation.
 * Labels are tested by pixels instead, because their glyphs do not appear in that feedback; those
 * tests set up a full CRenderingState, whose list record the display shares. The remaining tests
 * cover GL state that must survive a marker, and degenerate or non-finite input.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Display/GLPrimitives.h"
#include "Display/RenderingState.h"
#include "Display/TessDisplay.h"
#include "DisplayFixtures.h"
#include "FeedbackVertices.h"
#include "Support/LogCapture.h"
#include "Support/OffscreenContext.h"
#include "Support/ScratchFolder.h"

namespace {
// Runs f and returns the vertices that reached GL; an empty result means nothing was drawn. The
// polygon count is written only for callers that pass a pointer.
std::vector<Cxyz<float>> Fed(const std::function<void()>& f, std::size_t* polygons = nullptr)
{
    return FedVertices(f, false, polygons);
}

// Sphere colours as the markers ask for them, the drawing left to GL.
class CSphereColours : public CTessDisplay
{
public:
    using CTessDisplay::CTessDisplay;
    void DrawSphere(const Cxyz<double>& centre, double radius, float red, float green, float blue,
                    float alpha) override
    {
        // Recorded before forwarding, so the list holds the requested colours in call order and
        // the sphere is still drawn as usual.
        colours.push_back({red, green, blue, alpha});
        CTessDisplay::DrawSphere(centre, radius, red, green, blue, alpha);
    }
    std::vector<std::array<float, 4>> colours;
};
}  // namespace

TEST(CTessDisplay, MarkersOfStyleZeroDrawNothing)
{
    COffscreenContext gl;
    CEntityDatabase database;
    CTessDisplay display(&database);
    display.SetColorKey(Colour(database));
    // The style is the first argument for the cone and the torus, and the value varied here is 0
    // in each call.
    const std::function<void()> draws[] = {
        [&] {
            display.DrawSectionCone(0, {0, 0, 0}, {0, 0, 1}, 2, 1, 1, 8, 2, 0);
        },
        [&] {
            display.DrawElementDisk(0, {0, 0, 0}, {0, 0, 1}, 0, 2, 0);
        },
        [&] {
            display.DrawElementTorus(0, {0, 0, 0}, {0, 0, 1}, 1, 3, 360, 0);
        },
    };
    for (const auto& draw : draws)
        EXPECT_TRUE(Fed(draw).empty());
}

TEST(CTessDisplay, WireSectionConeHasAtLeastOneStack)
{
    COffscreenContext gl;
    CTessDisplay display(nullptr);
    const std::vector<Cxyz<float>> fed = Fed([&] {
        // The cone starts at z = 1 and is 3 long, with radius 2 narrowing to 1. The stack count is
        // passed as 0 and must be raised to 1, or there would be no side to draw.
        display.DrawSectionCone(1, {0, 0, 1}, {0, 0, 1}, 3, 2, 1, 8, 0, 0);
    });
    ASSERT_FALSE(fed.empty());
    std::set<int> heights;
    for (const Cxyz<float>& p : fed) {
        // Heights are rounded to hundredths, so that float noise does not split one ring into
        // several set entries.
        heights.insert(static_cast<int>(std::lround(p.z * 100)));
        const float r = std::hypot(p.x, p.y);
        // With one stack there are only two rings, at z = 1 and z = 4, and 2.5 lies midway between
        // them.
        EXPECT_NEAR(r, p.z < 2.5f ? 2.0f : 1.0f, 1e-3f);
    }
    EXPECT_EQ(heights, (std::set<int>{100, 400}));
}

TEST(CTessDisplay, WireTorusLeavesThePolygonModes)
{
    COffscreenContext gl;
    CTessDisplay display(nullptr);
    // Front and back get different modes, so restoring one value to both faces would be noticed.
    glPolygonMode(GL_FRONT, GL_POINT);
    glPolygonMode(GL_BACK, GL_FILL);
    display.DrawElementTorus(1, {0, 0, 0}, {0, 0, 1}, 1, 3, 360, 0);
    GLint modes[2] = {};
    // GL answers this query with two values, front first and then back.
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_POINT);
    EXPECT_EQ(modes[1], GL_FILL);
    EXPECT_FALSE(Fed([&] {
                     display.DrawElementTorus(2, {0, 0, 0}, {0, 0, 1}, 1, 3, 360, 0);
                 }).empty());
}

TEST(CTessDisplay, CircleLiesOnItsRadiusWithinAPixel)
{
    COffscreenContext gl;
    constexpr float kPixel = 0.01f;
    // The last argument is the size of a pixel in model units; the circle picks its number of
    // lines from it.
    CTessDisplay display(nullptr, {0, 0, 0, 1}, kPixel);
    const std::vector<Cxyz<float>> fed = Fed([&] {
        display.DrawCircle({1, 1, 2}, {0, 0, 1}, 5, 0);
    });
    ASSERT_GT(fed.size(), 16u);
    for (std::size_t i = 0; i < fed.size(); ++i) {
        EXPECT_NEAR(std::hypot(fed[i].x - 1, fed[i].y - 1), 5.0f, 2e-3f);
        EXPECT_NEAR(fed[i].z, 2.0f, 1e-3f);
        if (i % 2 == 1) {  // each line's two ends: its midpoint is within a pixel
            // A chord's midpoint is where it strays furthest from the circle. For radius 5 and a
            // gap of 0.01 the half angle is acos(1 - 0.01 / 5), about 0.063 radians, so roughly 50
            // lines are needed.
            const Cxyz<float> m = (fed[i] + fed[i - 1]) * 0.5f;
            EXPECT_LE(5.0f - std::hypot(m.x - 1, m.y - 1), kPixel * 1.01f);
        }
    }
    // A radius this small draws nothing, and neither does one that is not a number.
    EXPECT_TRUE(Fed([&] { display.DrawCircle({0, 0, 0}, {0, 0, 1}, 0.0009f, 0); }).empty());
    EXPECT_TRUE(Fed([&] { display.DrawCircle({0, 0, 0}, {0, 0, 1}, NAN, 0); }).empty());
}

TEST(CTessDisplay, ElementMarkerTakesTheColourJustSelected)
{
    COffscreenContext gl;
    CEntityDatabase database;
    CSphereColours display(&database);
    display.SetColorKey(Colour(database, 0.5f));  // (0.5, 0.25, 1, 0.5)
    // Must come before the markers: DrawOrientedMarker is given no element index, so it can only
    // use the colour selected last.
    display.SelectElementColor(0);
    display.DrawMarker({0, 0, 0}, 1, 0);
    display.DrawOrientedMarker({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(display.colours.size(), 2u);
    for (const auto& colour : display.colours)
        EXPECT_EQ(colour, (std::array<float, 4>{0.5f, 0.25f, 1.0f, 1.0f}));
}

TEST(CTessDisplay, LabelBuildsItsGlyphListsOnceAndCallsThemInOrder)
{
    CRenderingState state;
    state.m_viewRect = {0, 0, 96, 64};
    state.m_size = {96, 64};
    state.m_origin = {0, 64};
    ASSERT_TRUE(state.Create({}, false, 0));
    // Set after Create and before SetOrthoProjection, which works out the visible width from it:
    // 96 pixels at 4 a millimetre show 24 mm.
    state.m_pixelsPerMm = {4, 4, 0};
    ASSERT_TRUE(state.SetViewport());
    ASSERT_TRUE(state.SetOrthoProjection(1, -100, 100));
    ASSERT_TRUE(state.SetDefaultState(0));
    CTessDisplay display({0, 0, 0, 1}, {0, 0, 0}, 1.0f, nullptr, &state, nullptr);
    // Each picture starts from the same view and a cleared buffer, so two results can be compared
    // byte by byte. The pixels are copied because the next call draws over them.
    const auto picture = [&](const std::string& text) {
        state.SetModelView({0, 0, 0, 1}, {0, 0, 0});
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        display.DrawLabel({0, -4, 0}, text, 4, 0.5, 0.5, 1, 1, 1);
        glFinish();
        return std::vector<unsigned char>(state.Bits(), state.Bits() + 96 * 64 * 4);
    };
    // The first label builds the lists; the checks that follow depend on this call.
    const std::vector<unsigned char> ab = picture("AB");
    EXPECT_TRUE(state.HasDisplayList(1000));
    EXPECT_TRUE(state.HasDisplayList(1255));
    EXPECT_EQ(state.m_displayLists.size(), 256u);
    // A glyph's list is 1000 plus its character code, so 'A', code 65, is list 1065 and the 256
    // lists end at 1255.
    EXPECT_TRUE(glIsList(1065));

    // The glyph lists in order after the plates of the text's width.
    const std::vector<unsigned char> plates = picture("");
    EXPECT_NE(ab, plates);
    // Both texts are equally wide and use the same glyphs, so only the drawing order can make the
    // pictures differ.
    EXPECT_NE(ab, picture("BA"));
    EXPECT_EQ(ab, picture("AB"));
    // A code point above 255 adds neither width nor a glyph.
    EXPECT_EQ(picture("A\u20ACB"), ab);
    // Feeding back (and picking) the label is its plates alone.
    std::size_t polygons = 0, platesOnly = 0;
    Fed([&] { display.DrawLabel({0, 0, 0}, "AB", 2, 0.2, 0.1, 1, 0, 0); }, &polygons);
    Fed([&] { display.DrawLabel({0, 0, 0}, "", 2, 0.2, 0.1, 1, 0, 0); }, &platesOnly);
    // Rules out that the two counts agree merely because nothing was fed back.
    EXPECT_GT(polygons, 0u);
    EXPECT_EQ(polygons, platesOnly);

    // Built once: lists deleted behind the display's back stay deleted.
    glDeleteLists(1000, 256);
    picture("AB");
    EXPECT_FALSE(glIsList(1065));
    // The record still names the lists deleted above. GL ignores the deletion of a list that does
    // not exist, so Release can go through it as usual.
    state.Release();
    EXPECT_TRUE(state.m_displayLists.empty());
}

TEST(CTessDisplay, LabelChangesThePixelsAtItsAnchor)
{
    CRenderingState state;
    state.m_viewRect = {0, 0, 64, 64};
    state.m_size = {64, 64};
    state.m_origin = {0, 64};
    ASSERT_TRUE(state.Create({}, false, 0));
    state.m_pixelsPerMm = {4, 4, 0};
    ASSERT_TRUE(state.SetViewport());
    ASSERT_TRUE(state.SetOrthoProjection(1, -100, 100));
    ASSERT_TRUE(state.SetModelView({0, 0, 0, 1}, {0, 0, 0}));
    ASSERT_TRUE(state.SetDefaultState(0));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CTessDisplay display({0, 0, 0, 1}, {0, 0, 0}, 1.0f, nullptr, &state, nullptr);
    display.DrawLabel({0, 0, 0}, "W", 4, 0.5, 0.5, 1, 1, 1);
    glFinish();
    // The anchor is the picture's centre; the text stands above it.
    int changed = 0;
    for (int row = 32; row < 52; ++row)
        for (int column = 26; column < 38; ++column)
            changed += state.Bits()[4 * (row * 64 + column)] != 0;
    EXPECT_GT(changed, 20);
}

TEST(CTessDisplay, LabelWithoutItsFontDrawsThePlatesAndSaysWhichFile)
{
    CSettingsSandbox sandbox;
    const std::string missing = sandbox.Folder() / "no-such-font.ttf";
    // Written before the first label is drawn, since that is when the font is needed.
    ASSERT_TRUE(CRegistrySettings::Instance().WriteString(RegistryKeys().graphicsOptions,
                                                          "LabelFontFile", missing));
    // Declared before the display, which is given a pointer to its database, so the database is
    // destroyed after the display.
    SCapturedLogDatabase logged;
    CRenderingState state;
    state.m_viewRect = {0, 0, 64, 64};
    state.m_size = {64, 64};
    state.m_origin = {0, 64};
    ASSERT_TRUE(state.Create({}, false, 0));
    state.m_pixelsPerMm = {4, 4, 0};
    ASSERT_TRUE(state.SetViewport());
    ASSERT_TRUE(state.SetOrthoProjection(1, -100, 100));
    ASSERT_TRUE(state.SetDefaultState(0));
    CTessDisplay display({0, 0, 0, 1}, {0, 0, 0}, 1.0f, &logged.database, &state, nullptr);
    const auto picture = [&](const std::string& text) {
        state.SetModelView({0, 0, 0, 1}, {0, 0, 0});
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        display.DrawLabel({0, 0, 0}, text, 4, 0.5, 0.5, 1, 1, 1);
        glFinish();
        return std::vector<unsigned char>(state.Bits(), state.Bits() + 64 * 64 * 4);
    };
    // Without a font the characters add neither glyphs nor width, so the plates look the same with
    // and without text.
    EXPECT_EQ(picture("AB"), picture(""));
    const std::vector<std::string> lines = logged.window.Texts();
    // Two labels were drawn but the missing font is reported once, and the message names the file.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(missing), std::string::npos) << lines[0];
}

TEST(CTessDisplay, BadInputDrawsWithoutFailing)
{
    COffscreenContext gl;
    CEntityDatabase database;
    CTessDisplay display(&database, {0, 0, 0, 1}, 0.01f);
    display.SetColorKey(Colour(database));
    const float nan = NAN;
    const float inf = INFINITY;
    // Each call has an input that gives no usable geometry: equal end points, a zero or non-finite
    // direction, or a coordinate that is not a number. The calls must return normally, whatever
    // they draw.
    const std::function<void()> draws[] = {
        [&] {
            display.DrawArrow({1, 1, 1}, {1, 1, 1}, 0.5f);
        },
        [&] {
            display.DrawArc(false, {nan, 0, 0}, {0, 0, 0}, {1, 0, 0}, false, 0, {0, 0, 1},
                            {0, 0, 1});
        },
        [&] {
            display.DrawArc(true, {inf, 0, 0}, {0, 0, 0}, {0, 1, 0}, false, 0, {0, 0, 1},
                            {0, 0, 1});
        },
        [&] {
            display.DrawMarker({nan, 0, 0}, 1, 0);
        },
        [&] {
            display.DrawCircle({0, 0, 0}, {0, 0, 0}, 2, 0);
        },
        [&] {
            display.DrawCircle({0, 0, 0}, {nan, 0, 1}, 2, 0);
        },
        [&] {
            display.DrawSectionCone(2, {0, 0, 0}, {0, 0, 0}, 1, 1, 1, 8, 1, 0);
        },
        [&] {
            display.DrawElementTorus(1, {0, 0, 0}, {0, 0, 0}, 1, 2, 360, 0);
        },
        [&] {
            display.DrawSolidDisc({0, 0, 0}, {inf, 0, 0}, 1, 0);
        },
        [&] {
            // Neither byte is valid UTF-8 here: 0xFF never occurs in it, and 0xC3 starts a
            // sequence that the end of the text cuts short. The text height is not a number
            // either.
            display.DrawLabel({0, 0, 0}, "\xFF\xC3", nan, 0.1, 0.1, 1, 1, 1);
        },
    };
    for (const auto& draw : draws) {
        Fed([&] {
            draw();
            // The display may keep a primitive open between calls to join further vertices to it.
            // Closing it inside the feedback run keeps one case from leaking into the next.
            display.EndPrimitive();
        });
        EXPECT_EQ(display.m_currentPrimitive, kNoPrimitive);
    }
    // A zero normal defines no plane, so the circle is left out entirely.
    EXPECT_TRUE(Fed([&] { display.DrawCircle({0, 0, 0}, {0, 0, 0}, 2, 0); }).empty());
}

TEST(GLPrimitives, BoxEdgesAndTorusSectionHaveTheirShape)
{
    COffscreenContext gl;
    FloatBox box;
    box.Extend({-1, -2, -3});
    box.Extend({1, 2, 3});
    const std::vector<Cxyz<float>> edges = Fed([&] { DrawBoxEdges(box); });
    ASSERT_EQ(edges.size(), 24u);  // twelve edges, each along one axis
    for (std::size_t i = 0; i < edges.size(); i += 2) {
        // Vertices come in pairs, one pair for each line. Exactly one component may differ between
        // the two ends, which excludes diagonals as well as edges of no length.
        const Cxyz<float> d = edges[i + 1] - edges[i];
        EXPECT_EQ((d.x != 0) + (d.y != 0) + (d.z != 0), 1) << i;
    }

    // The quarter torus of a rounded corner: on the tube about the ring,
    // below the centre and outside the ring's inner edge.
    constexpr float kTube = 1, kRing = 3;
    const std::vector<Cxyz<float>> torus = Fed([&] {
        DrawTorusSection({0, 0, 0}, {0, 0, 1}, kTube, kRing, 360, 10);
    });
    ASSERT_FALSE(torus.empty());
    for (const Cxyz<float>& p : torus) {
        // The distance from the ring's centre line must equal the tube radius: (4, 0, 0) gives
        // hypot(4 - 3, 0) = 1, and (3, 0, -1) gives hypot(0, -1) = 1. The two checks below keep
        // only the quarter between those points.
        EXPECT_NEAR(std::hypot(std::hypot(p.x, p.y) - kRing, p.z), kTube, 1e-3f);
        EXPECT_LE(p.z, 1e-3f);
        EXPECT_GE(std::hypot(p.x, p.y), kRing - 1e-3f);
    }
}

TEST(CTessDisplay, MarkersGiveBackTheColourAndStateTheyFound)
{
    COffscreenContext gl;
    CEntityDatabase database;
    CTessDisplay display(&database);
    display.SetColorKey(Colour(database));
    const std::function<void()> draws[] = {
        [&] {
            display.DrawMarker({0, 0, 0}, 1, 0);
        },
        [&] {
            display.DrawCone({0, 0, 0}, {0, 0, 1}, 1, 2, 1, 0, 0);
        },
        [&] {
            display.DrawDisk({0, 0, 0}, {0, 0, 1}, 1, 1, 0, 0);
        },
        [&] {
            display.DrawSolidDisc({0, 0, 0}, {0, 0, -1}, 1, 0);
        },
        [&] {
            display.DrawSectionCone(1, {0, 0, 0}, {1, 0, 0}, 1, 1, 0.5, 8, 2, 0);
        },
        [&] {
            display.DrawCircleMarker({0, 0, 0}, {0, 0, 1}, 1);
        },
    };
    for (const auto& draw : draws) {
        // Set again for each marker, so that state left behind by one does not affect the check of
        // the next. The colour differs from the display's own, so a marker that fails to restore
        // it is caught.
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        glDisable(GL_LIGHTING);
        glBlendFunc(GL_ONE, GL_ZERO);
        draw();
        GLfloat colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[0], 0.1f);
        EXPECT_FLOAT_EQ(colour[3], 0.4f);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        GLint source = 0;
        // Markers may change the blend function for their own drawing; the caller's source factor
        // has to be back afterwards.
        glGetIntegerv(GL_BLEND_SRC, &source);
        EXPECT_EQ(source, GL_ONE);
    }
}

TEST(CTessDisplay, LabelMarginsAreInTextHeights)
{
    struct Case
    {
        const char* name;
        double height, space, width, inner, outer;
    };
    // Margins are divided by the text height: a space of 0.5 over 2 gives an inner margin of 0.25,
    // and space plus width, 1 over 2, gives an outer one of 0.5. Height 0 cannot be divided by, so
    // both margins are then 1.
    const Case cases[] = {
        {"height 2", 2, 0.5, 0.5, 0.25, 0.5},
        {"height 0 takes margins 1", 0, 0.5, 0.5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto margins = CTessDisplay::LabelMargins(c.height, c.space, c.width);
        EXPECT_DOUBLE_EQ(margins.inner, c.inner);
        EXPECT_DOUBLE_EQ(margins.outer, c.outer);
    }
}
