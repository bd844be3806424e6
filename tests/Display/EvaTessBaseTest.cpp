/*
 * Checks how an evaluator chooses its display mode and colours, prepares a draw target and names
 * itself for picking, and how a collection of evaluators follows the entity list it was built
 * from. The tests put entities in a local database, build evaluators on their keys and draw into a
 * recording target, then compare the strings it noted, the target's fields or the GL state. Tests
 * that draw create the offscreen context before any GL call or render. A collection starts empty,
 * so its members are inspected only after an update or a draw.
 */
#include "Display/EvaTessBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Display/DisplayFixtures.h"
#include "Display/EvaTessBaseCollection.h"
#include "Display/EvaTessRawSurface.h"
#include "Display/EvaTriangulatedSurface.h"
#include "Support/FailureText.h"
#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"
#include "Tessellation/TessRawSurface.h"

namespace {
CEntityKey RawMesh(CEntityDatabase& database, std::int32_t type)
{
    // The key is declared outside the block because it must outlive the holder: the commit and the
    // return value both use it.
    CEntityKey key = kNoEntity;
    {
        // The inner block ends the holder's life before the entity is committed, so the commit
        // sees a finished mesh that nobody is still writing.
        CEntityHolderW<CTessRawSurface> mesh(&database, static_cast<std::uint32_t>(type), key);
        mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->RecomputeExtents();
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Draws one triangle over the origin, so that a pick there names it.
struct SPickedTriangle : EvaTessBase
{
    using EvaTessBase::EvaTessBase;
    // The triangle is large enough to cover the origin with room to spare: at y = 0 it spans x
    // from -5 to 5. The scale is ignored, so the pick does not depend on a display mode.
    void Draw(CTessDisplayDrawBase& context, float) override
    {
        context.DrawTriangle({-10, -10, 0}, {10, -10, 0}, {0, 10, 0}, kGLTriangles, 0);
        context.EndPrimitive();
    }
};

// Keeps the points a visit hands over, so a test can count them. The range, direction and slabs
// that steer the visit are base fields, which the test fills in first.
struct SClippedRecorder : CClippedPointVisitor
{
    void AddPoint(const Cxyz<float>& p, std::int32_t) override { points.push_back(p); }
    std::vector<Cxyz<float>> points;
};

// Notes in each style call whether depth writes were on, which tells which
// pass a member was drawn in.
struct SDepthRecorder : CRecordingDrawTarget
{
    using CRecordingDrawTarget::CRecordingDrawTarget;
    void SetDisplayStyle(std::int32_t style) override
    {
        // The entry replaces the recorder's usual "style 11" text, and the call below goes
        // straight to CTessDisplay. Going through the recorder's own override would note a second
        // "style" entry and upset the counts.
        Record(std::string("style ") + (DepthMaskOn() ? "depth" : "no depth"));
        CTessDisplay::SetDisplayStyle(style);
    }
};
}  // namespace

TEST(EvaTessBase, ChoosesTheModeByScaleAndPreparesTheContext)
{
    CEntityDatabase database;
    const CEntityKey surface = MakeTriangle(database);
    EvaTriangulatedSurface evaluator(database, surface, 13, 17, 0);
    // The first mode belongs to a scale of exactly 1. A thousandth to either side, 0.999 or 1.001,
    // already gives the second, so the comparison has no tolerance.
    const struct
    {
        float scale;
        std::int32_t mode;
    } scales[] = {{1.0f, 13}, {0.999f, 17}, {1.001f, 17}};
    for (const auto& c : scales)
        EXPECT_EQ(evaluator.GetDisplayMode(c.scale), c.mode) << c.scale;

    COffscreenContext gl;
    // Both meshes are asked for mode 13, yet the raw surface is prepared with style 11 and only
    // the stereolithography one keeps 13. The entity type therefore takes part in the choice of
    // style.
    const struct
    {
        std::int32_t type;
        std::string style;
    } meshes[] = {{kTypeTessRawSurface, "style 11"},
                  {kTypeTessStereoLithographySurface, "style 13"}};
    for (const auto& c : meshes) {
        EvaTessRawSurface mesh(database, RawMesh(database, c.type), 13, 13, 0);
        CRecordingDrawTarget target(&database);
        mesh.PrepareRender(target, 1.0f, true);
        EXPECT_EQ(target.CallsStartingWith("style"), std::vector<std::string>{c.style}) << c.type;
    }
}

TEST(EvaTessBase, OverrideColoursFillTheContextKeys)
{
    CEntityDatabase database;
    const CEntityKey surface = MakeTriangle(database);
    // The surface's own colour is half transparent while red and blue use the default, so
    // transparency tells which colour is in force.
    const CEntityKey red = Colour(database), blue = Colour(database), own = Colour(database, 0.5f);
    GiveColours(database, surface, {own});
    COffscreenContext gl;

    EvaTriangulatedSurface evaluator(database, surface, 11, 11, 0);
    EXPECT_TRUE(evaluator.IsTransparent());
    CRecordingDrawTarget target(&database);
    evaluator.PrepareRender(target, 1.0f, true);
    EXPECT_EQ(target.m_colorKeys.Elements(), std::vector<CEntityKey>{own});
    EXPECT_FALSE(target.m_twoSided);

    // The setters return whether anything changed, and order does not count: {blue, red} after
    // {red, blue} is no change. A third key is a change, and so is going back to two.
    EXPECT_TRUE(evaluator.SetColorKeys(Keys({red, blue})));
    EXPECT_FALSE(evaluator.SetColorKeys(Keys({blue, red})));
    EXPECT_TRUE(evaluator.SetColorKeys(Keys({blue, red, own})));
    EXPECT_TRUE(evaluator.SetColorKeys(Keys({red, blue})));
    evaluator.PrepareRender(target, 1.0f, true);
    // Two override keys make the target two-sided; the surface's single colour above did not.
    EXPECT_TRUE(target.m_twoSided);
    EXPECT_EQ(target.m_colorKeys.Size(), 2u);

    EXPECT_TRUE(evaluator.SetColorKey(red));
    EXPECT_FALSE(evaluator.SetColorKey(red));
    EXPECT_FALSE(evaluator.IsDrawnTransparent());  // the override colour is opaque
    evaluator.PrepareRender(target, 1.0f, true);
    EXPECT_FALSE(target.m_twoSided);
    EXPECT_EQ(target.m_colorKeys.Elements(), std::vector<CEntityKey>{red});

    // The single override has to be cleared as well, so that the list of one key is what the next
    // preparation uses.
    EXPECT_TRUE(evaluator.SetColorKeys(Keys({red})));
    EXPECT_TRUE(evaluator.SetColorKey(kNoEntity));
    evaluator.PrepareRender(target, 1.0f, true);
    EXPECT_FALSE(target.m_twoSided);  // one key is one-sided
}

TEST(EvaTessBase, PickingPushesTheLowBitsOfTheKeyAndLeavesTheStyle)
{
    CEntityDatabase database;
    const CEntityKey surface = MakeTriangle(database);
    COffscreenContext gl;
    SPickedTriangle evaluator(database, surface, 11, 11, 0);
    CRecordingDrawTarget target(&database);
    target.m_colorKeys.Add(Colour(database));
    target.m_twoSided = true;

    // The buffer must be given to GL before selection mode is entered, and the name stack
    // initialised inside it. Leaving the mode returns the number of hit records.
    GLuint hits[64] = {};
    glSelectBuffer(64, hits);
    glRenderMode(GL_SELECT);
    glInitNames();
    evaluator.Render(target, 1.0f, false);
    ASSERT_EQ(glRenderMode(GL_RENDER), 1);
    // A hit record holds the name count, the minimum and maximum depth, then the names, so the
    // first name is at index 3. GL names are 32 bits wide, hence the masked key.
    EXPECT_EQ(hits[0], 1u);  // one name on the stack
    EXPECT_EQ(hits[3], static_cast<GLuint>(surface & 0xFFFFFFFFu));
    // Rendering with the last argument false empties the colour keys but leaves the sidedness and
    // the style as the caller set them.
    EXPECT_TRUE(target.m_colorKeys.IsEmpty());
    EXPECT_TRUE(target.m_twoSided);
    EXPECT_TRUE(target.CallsStartingWith("style").empty());
    GLint depth = -1;
    glGetIntegerv(GL_NAME_STACK_DEPTH, &depth);
    // The name pushed for the pick must be popped again, or later hits would carry it too.
    EXPECT_EQ(depth, 0);
}

TEST(EvaTessBaseCollection, MembersFollowTheCollection)
{
    CEntityDatabase database;
    std::vector<CEntityKey> surfaces;
    for (int i = 0; i < 5; ++i)
        surfaces.push_back(MakeTriangle(database, static_cast<float>(i)));
    const CEntityKey key = MakeCollection(database, surfaces);
    EvaTessBaseCollection collection(database, key, 11, 11, 0, true);
    EXPECT_TRUE(collection.IsEmpty());
    collection.UpdateMembers(true);
    ASSERT_EQ(collection.GetCount(), 5u);
    // The last triangle starts at 4 and the extents end at 5, so they cover the members up to the
    // last one.
    EXPECT_EQ(collection.GetExtents().xmax, 5.0f);
    const EvaTessBase* first = collection.GetMember(0);

    SetMembers(database, key, {surfaces[0], surfaces[1], surfaces[2]});
    collection.UpdateMembers(true);
    ASSERT_EQ(collection.GetCount(), 3u);
    // The allocator may hand a rebuilt member its old address, so only its
    // key tells what it was built from.
    EXPECT_EQ(collection.GetMember(0)->GetEntityKey(), surfaces[0]);
    EXPECT_EQ(collection.GetMember(2)->GetEntityKey(), surfaces[2]);
    // The pointer is read again because the shortened list may have rebuilt the members; the check
    // for kept members below needs the current address.
    first = collection.GetMember(0);

    SetMembers(database, key, surfaces);
    collection.UpdateMembers(true);
    ASSERT_EQ(collection.GetCount(), 5u);
    EXPECT_EQ(collection.GetMember(0), first);  // kept, two appended
    EXPECT_EQ(collection.GetMember(4)->GetEntityKey(), surfaces[4]);

    // Highlighting without an override colour has no colour to give.
    collection.HighlightedKeys().Add(surfaces[1]);
    collection.UpdateMembers(true);
    EXPECT_EQ(collection.GetMember(1)->GetColorKey(), kNoEntity);
    EXPECT_FALSE(collection.IsHighlightTransparent());
    const CEntityKey glass = Colour(database, 0.25f);
    collection.SetColorKey(glass);
    collection.UpdateMembers(true);
    // Only the highlighted member receives the collection's override colour; its neighbour stays
    // without one.
    EXPECT_EQ(collection.GetMember(1)->GetColorKey(), glass);
    EXPECT_EQ(collection.GetMember(0)->GetColorKey(), kNoEntity);
    EXPECT_TRUE(collection.IsHighlightTransparent());
}

TEST(EvaTessBaseCollection, RestartsAndPasses)
{
    CEntityDatabase database;
    const CEntityKey a = MakeTriangle(database), b = MakeTriangle(database, 1),
                     glass = MakeTriangle(database, 2);
    GiveColours(database, glass, {Colour(database, 0.5f)});
    const CEntityKey key = MakeCollection(database, {a, b, glass});
    COffscreenContext gl;
    EvaTessBaseCollection collection(database, key, 11, 11, 0);

    SDepthRecorder target(&database);
    // The return values are not numbers of members drawn: 1 comes back after two opaque members,
    // and 2 after one transparent member.
    EXPECT_EQ(collection.DrawOpaqueMembers(target, 1.0f, true, 0), 1);
    EXPECT_EQ(target.CallsStartingWith("style"),
              (std::vector<std::string>{"style depth", "style depth"}));
    target.calls.clear();
    EXPECT_EQ(collection.DrawTransparentMembers(target, 1.0f, true, 0), 2);
    EXPECT_EQ(target.CallsStartingWith("style"), std::vector<std::string>{"style no depth"});
    // Transparent members are drawn with depth writes off, so that they do not hide what is drawn
    // behind them later. The mask must be on again afterwards, or the next opaque drawing would
    // leave no depth.
    EXPECT_TRUE(DepthMaskOn());

    // Over an unchanged list both rounds draw all three members. Once the list grows from three to
    // five, the same call draws two, as many as were added.
    for (int round = 0; round < 2; ++round) {
        target.calls.clear();
        EXPECT_EQ(collection.DrawMembers(target, 1.0f, true, 1, 2), 0);
        EXPECT_EQ(target.CallsStartingWith("style").size(), 3u) << round;
    }
    SetMembers(database, key, {a, b, glass, MakeTriangle(database, 3), MakeTriangle(database, 4)});
    target.calls.clear();
    collection.DrawMembers(target, 1.0f, true, 1, 2);
    EXPECT_EQ(target.CallsStartingWith("style").size(), 2u);

    collection.MarkedKeys().Add(b);
    target.calls.clear();
    // With 2 in place of 1, one member is drawn out of five, matching the single marked key.
    collection.DrawMembers(target, 1.0f, true, 2, 2);
    EXPECT_EQ(target.CallsStartingWith("style").size(), 1u);
    target.calls.clear();
    // A last argument of 7 draws nothing and returns 0.
    EXPECT_EQ(collection.DrawMembers(target, 1.0f, true, 0, 7), 0);
    EXPECT_TRUE(target.CallsStartingWith("style").empty());
}

TEST(EvaTessBaseCollection, ModesOffsetsAndCulling)
{
    CEntityDatabase database;
    const CEntityKey key = MakeCollection(database, {MakeTriangle(database, 50)});
    EvaTessBaseCollection collection(database, key, 11, 11, 0);
    // Only the pair 11 and 9 culls. Having 11 as the second mode, beside 16, is not enough.
    const struct
    {
        std::int32_t primary, secondary;
        bool culling;
    } modes[] = {{9, 9, false}, {11, 9, true}, {16, 11, false}, {8, 8, false}, {10, 1, false}};
    for (const auto& c : modes) {
        collection.SetDisplayModes(c.primary, c.secondary);
        EXPECT_EQ(collection.IsCulling(), c.culling) << c.primary;
    }
    EXPECT_TRUE(collection.SetZOffset(0.5f));
    EXPECT_FALSE(collection.SetZOffset(0.5f));

    // A member outside the pick region is left out while culling is on.
    COffscreenContext gl;
    collection.UpdateMembers(true);
    GLuint hits[64] = {};
    // The triangle lies near x = 50 while the projection covers -1 to 1, so it can never be hit.
    // What is counted is the draw call: mode 11 culls the member before drawing, and mode 10 still
    // draws it.
    for (const auto& [mode, drawn] : {std::pair{11, 0u}, std::pair{10, 1u}}) {
        collection.SetDisplayModes(mode, mode);
        collection.GetMember(0)->SetDisplayModes(11, 11);  // a member that draws its facets
        CRecordingDrawTarget target(&database);
        glSelectBuffer(64, hits);
        glRenderMode(GL_SELECT);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        collection.Render(target, 1.0f, false);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glRenderMode(GL_RENDER);
        EXPECT_EQ(target.CallsStartingWith("triangle").size(), drawn) << mode;
    }
}

TEST(EvaTessBaseCollection, ClippedVisitsSkipMembersThatCannotWidenTheRange)
{
    CEntityDatabase database;
    const CEntityKey key =
        MakeCollection(database, {MakeTriangle(database, 0), MakeTriangle(database, 10),
                                  MakeTriangle(database, 20)});
    EvaTessBaseCollection collection(database, key, 11, 11, 0);
    collection.UpdateMembers(true);
    // The triangles span x from 0 to 1, 10 to 11 and 20 to 21, with three points each. With a
    // count of 0 the range 0 to 0 means nothing is measured yet, so all nine points arrive. With a
    // count of 1 and the range 9 to 12, the middle triangle cannot widen it and is skipped,
    // leaving six.
    const struct
    {
        const char* name;
        std::uint32_t taken;
        float minimum, maximum;
        std::int32_t slabOctant;
        std::size_t points;
    } cases[] = {
        {"nothing measured", 0, 0, 0, -1, 9},
        {"middle inside the range", 1, 9, 12, -1, 6},
        {"slab over the first", 0, 0, 0, 4, 3},
    };
    for (const auto& c : cases) {
        SClippedRecorder visitor;
        visitor.direction = {1, 0, 0};
        visitor.pointCount = c.taken;
        visitor.minimum = c.minimum;
        visitor.maximum = c.maximum;
        // An octant of -1 leaves the slab out of play: the same bounds, -1 to 2, drop nothing in
        // the first case. With octant 4 they leave only the first triangle's three points.
        visitor.slabs[0] = {{1, 0, 0}, -1, 2, c.slabOctant};
        collection.VisitMembersClipped(visitor);
        EXPECT_EQ(visitor.points.size(), c.points) << c.name;
    }
}

TEST(EvaTessBaseCollection, ContainsAllSearchesSortedAndUnsortedLists)
{
    // The same four keys go into both lists, so the answers must agree whichever way a list is
    // searched. An empty list is contained in either, and {5, 7} fails although 5 is present.
    EntityList sorted(true);
    for (const CEntityKey key : {3, 9, 5, 1})
        sorted.Add(key);
    const EntityList unsorted = Keys({9, 3, 5, 1});
    const EntityList* lists[] = {&sorted, &unsorted};
    for (const EntityList* whole : lists) {
        EXPECT_TRUE(ContainsAll(*whole, Keys({})));
        EXPECT_TRUE(ContainsAll(*whole, Keys({5, 9})));
        EXPECT_FALSE(ContainsAll(*whole, Keys({5, 7})));
    }
}
