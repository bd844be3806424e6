/*
 * Draws spheres, cylinders, circles and a collection of holes into small off-screen pictures and
 * asks at chosen model points whether anything was drawn. The picture class sets up the context,
 * the view and the display in its Open, which has to succeed before the display is used. Test
 * points lie a little inside and a little outside the expected outline, so both a missing shape
 * and one of the wrong size are caught. Shapes are drawn on black, and any pixel that isn't black
 * counts as drawn.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Display/EvaHoleDataCollection.h"
#include "Display/RenderingState.h"
#include "Display/TessDisplay.h"
#include "DisplayFixtures.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"

namespace {
// A 64 x 64 picture at 4 pixels a millimetre seen from the top: model x and
// y from -8 to 8 mm, on black, lit from the viewer, drawn in one colour.
class CMarkerPicture
{
public:
    static constexpr int kSide = 64;
    static constexpr double kPixelsPerMm = 4;

    // Stops at the first step that fails, leaving display null. The display is made last, once the
    // context it draws into is ready.
    bool Open()
    {
        m_state.m_viewRect = {0, 0, kSide, kSide};
        m_state.m_size = {kSide, kSide};
        m_state.m_origin = {0, kSide};
        if (!m_state.Create({}, false, 0))
            return false;
        // Sets the scale directly on the state, and before the projection is set up. 64 pixels at
        // 4 a millimetre make the 16 mm from -8 to 8.
        m_state.m_pixelsPerMm = {kPixelsPerMm, kPixelsPerMm, 0};
        if (!m_state.SetViewport() || !m_state.SetOrthoProjection(1, -100, 100) ||
            !m_state.SetModelView({0, 0, 0, 1}, {0, 0, 0}) || !m_state.SetDefaultState(0))
            return false;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_LIGHT0);
        display = std::make_unique<CTessDisplay>(Quaternion{0, 0, 0, 1}, Cxyz<float>{0, 0, 0}, 1.0f,
                                                 &database, &m_state, nullptr);
        colour = Colour(database);
        display->SetColorKey(colour);
        return true;
    }

    // Whether any pixel within reach pixels of model (x, y) is not black.
    bool Drawn(double x, double y, int reach = 0) const
    {
        glFinish();
        // Rounds down, so that negative values go to the right pixel too: x 2 gives column 40, and
        // y -1 gives row 28.
        const int column = static_cast<int>(std::floor((x + 8) * kPixelsPerMm));
        // Not turned over, because the bitmap's first row is the lowest y.
        const int row = static_cast<int>(std::floor((y + 8) * kPixelsPerMm));
        // The window is cut to the picture, so a point near the edge reads nothing outside the
        // bitmap, and one far outside gives an empty loop and false.
        for (int r = std::max(0, row - reach); r <= std::min(kSide - 1, row + reach); ++r)
            for (int c = std::max(0, column - reach); c <= std::min(kSide - 1, column + reach);
                 ++c) {
                const unsigned char* p = m_state.Bits() + 4 * (r * kSide + c);
                if (p[0] != 0 || p[1] != 0 || p[2] != 0)
                    return true;
            }
        return false;
    }

    CEntityDatabase database;
    CEntityKey colour = kNoEntity;
    std::unique_ptr<CTessDisplay> display;

private:
    CRenderingState m_state;
};
}  // namespace

TEST(CTessDisplay, ElementSphereCoversItsDisc)
{
    CMarkerPicture picture;
    ASSERT_TRUE(picture.Open());
    // With radius 1.5 about (2, -1), points 1.2 mm away must be covered and points 1.8 mm away
    // must not. The point (-4, 4) shows that the rest stays black.
    picture.display->DrawElementSphere({2, -1, 0}, 1.5f, 0);
    EXPECT_TRUE(picture.Drawn(2, -1));
    EXPECT_TRUE(picture.Drawn(2 + 1.2, -1));
    EXPECT_TRUE(picture.Drawn(2, -1 - 1.2));
    EXPECT_FALSE(picture.Drawn(2 + 1.8, -1));
    EXPECT_FALSE(picture.Drawn(2, -1 + 1.8));
    EXPECT_FALSE(picture.Drawn(-4, 4));
}

TEST(CTessDisplay, LiftedSphereStandsLiftedAlongItsDirection)
{
    CMarkerPicture picture;
    ASSERT_TRUE(picture.Open());
    picture.display->m_liftDistance = 4;
    // The direction has length 2, yet the centre is expected at x 4, not 8: it gives the way and
    // not the distance. Points at 4.7 and 5.3 lie either side of the edge at x 5.
    picture.display->DrawLiftedSphere({0, 0, 0}, {2, 0, 0});  // lifted 4 along +x, radius 1
    EXPECT_TRUE(picture.Drawn(4, 0));
    EXPECT_TRUE(picture.Drawn(4.7, 0));
    EXPECT_FALSE(picture.Drawn(5.3, 0));
    EXPECT_FALSE(picture.Drawn(0, 0));
    picture.display->m_liftDistance = 0;
    // With no lift the sphere stands on the given point itself.
    picture.display->DrawLiftedSphere({-4, -4, 0}, {0, 0, 1});
    EXPECT_TRUE(picture.Drawn(-4, -4));
}

// The radius at height y is 2 - (y + 3) / 6. At y -2.5 it is about 1.92, so x 1.6 is inside; at y
// 2.5 it is about 1.08, so the same x is outside.
TEST(CTessDisplay, ElementCylinderIsItsTaperSeenFromTheSide)
{
    // Along +y from y -3, radius 2 there and 1 at y 3: seen from the top a
    // trapezoid; the wire frame shows its slice lines, style 0 nothing.
    struct Case
    {
        const char* name;
        std::int32_t style;
        bool drawn;
    };
    const Case cases[] = {{"shaded", 2, true}, {"opaque", 3, true}, {"none", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new picture for each style, so that nothing drawn by one case can satisfy the next.
        CMarkerPicture picture;
        ASSERT_TRUE(picture.Open());
        picture.display->DrawElementCylinder(c.style, {0, -3, 0}, {0, 1, 0}, 6, 2, 1, 8, 2, 0);
        EXPECT_EQ(picture.Drawn(0, 0), c.drawn);
        EXPECT_EQ(picture.Drawn(1.6, -2.5), c.drawn);
        EXPECT_EQ(picture.Drawn(-1.6, -2.5), c.drawn);
        EXPECT_FALSE(picture.Drawn(1.6, 2.5)) << "the top is narrower";
        EXPECT_FALSE(picture.Drawn(0, 3.5));
        EXPECT_FALSE(picture.Drawn(0, -3.5));
        EXPECT_FALSE(picture.Drawn(2.5, 0));
    }
    CMarkerPicture wire;
    ASSERT_TRUE(wire.Open());
    wire.display->DrawElementCylinder(1, {0, -3, 0}, {0, 1, 0}, 6, 2, 1, 8, 0, 0);
    // The outline's side through (-1.5, 0) and its two end circles.
    EXPECT_TRUE(wire.Drawn(-1.5, 0, 1));
    // Lines are thin, so a reach of one pixel allows for rounding. Halfway up the radius is 1.5,
    // which is where the side is looked for.
    EXPECT_TRUE(wire.Drawn(0, -3, 1));
    EXPECT_TRUE(wire.Drawn(0, 3, 1));
    EXPECT_FALSE(wire.Drawn(2.5, 0, 1));
}

TEST(CTessDisplay, ElementCircle3DLiesInItsPlane)
{
    CMarkerPicture flat;
    ASSERT_TRUE(flat.Open());
    // The axis has length 3, but the radius must remain 5: it serves as a direction. Centred on
    // (1, 1), the circle reaches 6 and stays inside the picture.
    flat.display->DrawElementCircle3D({1, 1, 0}, {0, 0, 3}, 5, 0);
    for (const double angle : {0.3, 1.9, 3.5, 5.1}) {
        SCOPED_TRACE(angle);
        EXPECT_TRUE(flat.Drawn(1 + 5 * std::cos(angle), 1 + 5 * std::sin(angle), 1));
        // Radius 4 is 4 pixels inside the circle, beyond the reach of one, so a filled disc would
        // fail here and at the centre.
        EXPECT_FALSE(flat.Drawn(1 + 4 * std::cos(angle), 1 + 4 * std::sin(angle), 1));
    }
    EXPECT_FALSE(flat.Drawn(1, 1, 2));

    // About x, seen edge on: the segment x 0, y from -5 to 5.
    CMarkerPicture edge;
    ASSERT_TRUE(edge.Open());
    edge.display->DrawElementCircle3D({0, 0, 0}, {1, 0, 0}, 5, 0);
    EXPECT_TRUE(edge.Drawn(0, 4, 1));
    EXPECT_TRUE(edge.Drawn(0, -4, 1));
    // The circle has no width when seen edge on, so a point 2 mm to the side must be black; a
    // circle lying flat would still pass this, but not the points at y 4 and -4.
    EXPECT_FALSE(edge.Drawn(2, 0, 1));
    EXPECT_FALSE(edge.Drawn(0, 6, 1));

    CMarkerPicture tiny;
    ASSERT_TRUE(tiny.Open());
    // A radius this small is expected to draw nothing, not even a dot at the centre.
    tiny.display->DrawElementCircle3D({0, 0, 0}, {0, 0, 1}, 0.0009, 0);
    EXPECT_FALSE(tiny.Drawn(0, 0, 3));
}

// A hole data collection of one hole, drawn solid from the top: its top
// disc of radius 3 about the hole's centre, whichever way it is drawn.
TEST(EvaHoleDataCollection, DrawsEachHoleWhereItStands)
{
    CSettingsSandbox sandbox;
    ASSERT_TRUE(CRegistrySettings::Instance().WriteInt(RegistryKeys().graphicsOptions,
                                                       "DrillingDataRenderStyle", 2));
    for (const bool throughRender : {true, false}) {
        SCOPED_TRACE(throughRender ? "Render" : "Draw");
        CMarkerPicture picture;
        ASSERT_TRUE(picture.Open());
        CEntityDatabase& database = picture.database;
        CEntityKey hole = kNoEntity;
        {
            CEntityHolderW<CDrillingData> data(&database, kTypeDrillingData, hole);
            data->position = {2, -1, 0};
            data->axis = {0, 0, 1};
            data->SetShape(4, 6, 2);
        }
        // The holder's block ends first, so the hole is fully written before it is committed, and
        // committed before the collection takes up its key.
        database.GetEntityStore().CommitEntity(hole);
        GiveColours(database, hole, {picture.colour, picture.colour, picture.colour});
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CHoleDataCollection> holes(&database, kTypeHoleDataCollection, key);
            holes->AddKeys(Keys({hole}));
        }
        database.GetEntityStore().CommitEntity(key);
        const auto evaluator = CreateEvaluatorWithOptions(database, key, 3, 3);
        // The pointer form of the cast gives null for another kind, so the next line can report it
        // as a failed check and leave the test.
        auto* collection = dynamic_cast<EvaHoleDataCollection*>(evaluator.get());
        ASSERT_NE(collection, nullptr);
        if (throughRender)
            collection->Render(*picture.display, 1.0f, true);
        else
            collection->Draw(*picture.display, 1.0f);
        picture.display->EndPrimitive();
        EXPECT_EQ(collection->GetCount(), 1u);
        EXPECT_TRUE(picture.Drawn(2, -1));
        EXPECT_TRUE(picture.Drawn(2 + 2.6, -1));
        EXPECT_TRUE(picture.Drawn(2, -1 - 2.6));
        // The diagonal points test that the outline is round: 1.8 each way is about 2.55 from the
        // centre, inside radius 3, while 2.4 each way is about 3.39, outside it. A square of half
        // side 3 would cover both.
        EXPECT_TRUE(picture.Drawn(2 - 1.8, -1 + 1.8));
        EXPECT_FALSE(picture.Drawn(2 + 3.4, -1));
        EXPECT_FALSE(picture.Drawn(2, -1 + 3.4));
        EXPECT_FALSE(picture.Drawn(2 - 2.4, -1 + 2.4));
        EXPECT_FALSE(picture.Drawn(-6, 6));
    }
}
