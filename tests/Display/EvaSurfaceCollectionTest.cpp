/*
 * Tests the evaluator for a collection of surfaces in its two forms: given a rotation it makes its
 * members in the constructor, given display options it waits for UpdateMembers. Frags in the
 * collection become one tool box and are not counted as members. Work on the members runs in a
 * fixed order: vertices are prepared, then edge tables are built, then positions are smoothed.
 */
#include "Display/EvaSurfaceCollection.h"

#include <gtest/gtest.h>

#include "Core/LiveWorkUnit.h"
#include "Display/DisplayFixtures.h"
#include "Display/EvaTriangulatedSurface.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/TessSurfaceCollection.h"

namespace {
// The rotation is set in a second step, since MakeCollection takes just the members and the type.
// The value a is what GetARotation gives back; the other two angles stay 0.
CEntityKey Surfaces(CEntityDatabase& database, const std::vector<CEntityKey>& members, double a = 0)
{
    const CEntityKey key =
        MakeCollection<CTessSurfaceCollection>(database, members, kTypeTessSurfaceCollection);
    CEntityHolderW<CTessSurfaceCollection> held;
    held.Attach(&database, key);
    held->SetRotation(a, 0, 0);
    return key;
}
}  // namespace

TEST(EvaSurfaceCollection, RotationFormBuildsItsAreasAtOnce)
{
    CEntityDatabase database;
    const CEntityKey a = MakeTriangle(database), b = MakeTriangle(database, 2);
    // With the scalar part last this is a quarter turn about Z, as sin 45° = cos 45° = sqrt(0.5).
    const Quaternion turn{0, 0, std::sqrt(0.5), std::sqrt(0.5)};
    EvaSurfaceCollection collection(database, Surfaces(database, {a, b}), turn, 0);
    ASSERT_EQ(collection.GetCount(), 2u);
    EXPECT_FALSE(collection.IsEmpty());
    EXPECT_FALSE(collection.GetFragToolBox());
    const auto* first = dynamic_cast<const EvaTessArea*>(collection.GetMember(0));
    ASSERT_NE(first, nullptr);
    // Making the areas does not prepare their points; the call on the collection does so for its
    // members.
    EXPECT_FALSE(first->HasPreparedPoints());
    collection.PrepareVertices();
    EXPECT_TRUE(first->HasPreparedPoints());
    EXPECT_EQ(collection.BuildEdgeTable(), 0);  // no triangles of its own

    EvaSurfaceCollection empty(database, Surfaces(database, {}), turn, 0);
    EXPECT_TRUE(empty.IsEmpty());

    // The frags are no members: they stand for one stock model's tool box.
    RegisterTestToolpathType();
    // A closed square of side 4, with the first point repeated as the fifth.
    STestPass outline{
        {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}}, {0, 1, 2, 3, 4}, {}, 3};
    const CEntityKey frag = CreateTestFrag(database, outline, 5076);
    const EvaSurfaceCollection withFrags(database, Surfaces(database, {a, frag}), turn, 0);
    EXPECT_EQ(withFrags.GetCount(), 1u);
    EXPECT_TRUE(withFrags.GetFragToolBox());
    const EvaSurfaceCollection onlyFrags(database, Surfaces(database, {frag}), turn, 0);
    EXPECT_EQ(onlyFrags.GetCount(), 0u);
    // A count of 0 does not mean empty here: the tool box made from the frag is content too.
    EXPECT_FALSE(onlyFrags.IsEmpty());
}

TEST(EvaSurfaceCollection, DisplayFormTakesTheCollectionsAnglesAndMakesMembersLater)
{
    CEntityDatabase database;
    const CEntityKey key = Surfaces(database, {MakeTriangle(database)}, 0.5);
    EvaSurfaceCollection collection(database, key, 11, 11, 0);
    EXPECT_EQ(collection.GetARotation(), 0.5);
    // The angle is known from construction on, while the members do not exist yet.
    EXPECT_TRUE(collection.IsEmpty());
    collection.UpdateMembers(true);
    EXPECT_EQ(collection.GetCount(), 1u);

    // Neither tessellated geometry nor a surface collection.
    const CEntityKey plain = MakeCollection(database, {});
    // The whole message is compared, so the file and line named in its text are part of what must
    // stay the same.
    EXPECT_EQ(FailureText([&] {
                  EvaSurfaceCollection(database, plain, Quaternion{0, 0, 0, 1}, 0);
              }),
              "Entity wrong type in evaluator. [exception thrown from "
              "Tessellation\\evatessarea, line 171.]");
}

TEST(EvaSurfaceCollection, BuildsAndSmoothsItsMembersTables)
{
    CEntityDatabase database;
    // A tilted triangle, which smooths, and a level one, which does not.
    const CEntityKey tilted =
        MakeTriangulatedSurface(database, {{0, 0, 0}, {1, 0, 0.3f}, {0, 1, 0.2f}},
                                {{FacetRunStart(kRunTriangleList, 0), 1, 2}});
    const CEntityKey level = MakeTriangle(database, 5);
    EvaSurfaceCollection collection(database, Surfaces(database, {tilted, level}),
                                    Quaternion{0, 0, 0, 1}, 0);
    collection.PrepareVertices();
    LiveWorkUnit progress;
    // Two triangles with three edges each, and 40 for each edge, give 240.
    EXPECT_EQ(collection.BuildMemberEdgeTables(progress), 2 * 3 * 40);
    SmoothingParameters parameters;
    parameters.SetDisplayDefaults();
    collection.SmoothMemberPositions(parameters, progress);
    const auto smoothed = [&](std::size_t member) {
        const auto* area = dynamic_cast<EvaTessArea*>(collection.GetMember(member));
        std::size_t marked = 0;
        // An edge counts once even if both bits are set, so a count of 3 covers the triangle's
        // three edges.
        for (const std::uint32_t flags : const_cast<EvaTessArea*>(area)->GetEdgeFlags())
            marked += (flags & (EdgeUpSmoothed | EdgeDownSmoothed)) != 0;
        return marked;
    };
    EXPECT_EQ(smoothed(0), 3u);
    EXPECT_EQ(smoothed(1), 0u);
}
