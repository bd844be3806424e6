/*
 * Exercises the evaluators that work on collections of entities: one that visits the positions of
 * drilled holes, and a base one that builds a display evaluator for each member. Hole and
 * Collection commit the entities, and the collection refers to its members by key. The tests pin
 * down when a problem shows: on construction for a wrong collection type, but only on visiting or
 * updating for a wrong member.
 */
#include "Display/EvaHoleDataCollection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Support/FailureText.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"

namespace {
// Records the points in the order they are visited, which is what the member order test compares.
struct SPointRecorder : CPointVisitor
{
    void AddPoint(const Cxyz<float>& point, std::int32_t) override { points.push_back(point); }
    std::vector<Cxyz<float>> points;
};

CEntityKey Hole(CEntityDatabase& database, const Cxyz<double>& position)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CDrillingData> hole(&database, kTypeDrillingData, key);
        hole->position = position;
        hole->axis = {0, 0, 1};
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// T and type must describe the same collection class, since the holder is given both. Members are
// not checked here, so a test can add an entity that does not belong.
template <class T>
CEntityKey Collection(CEntityDatabase& database, std::int32_t type,
                      std::initializer_list<CEntityKey> members)
{
    // A list made with false keeps repeated keys, which the order test needs: shallow, deep,
    // shallow must stay three members.
    EntityList keys(false);
    for (const CEntityKey member : members)
        keys.Add(member);
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<T> collection(&database, static_cast<std::uint32_t>(type), key);
        collection->AddKeys(keys);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
}  // namespace

TEST(EvaHoleDataCollection, VisitsTheHoleTopsInMemberOrder)
{
    CEntityDatabase database;
    // Its 0.1 has no exact float form, so comparing it later with 0.1f shows the narrowing from
    // double.
    const CEntityKey deep = Hole(database, {0.1, -2, 30});
    const CEntityKey shallow = Hole(database, {5, 5, 0});
    CEntityKey key = Collection<CHoleDataCollection>(database, kTypeHoleDataCollection,
                                                     {shallow, deep, shallow});
    const auto evaluator = CreateEvaluatorWithOptions(database, key, 3, 4);
    auto* holes = dynamic_cast<EvaHoleDataCollection*>(evaluator.get());
    ASSERT_NE(holes, nullptr);
    EXPECT_EQ(holes->GetDisplayMode(1.0f), 3);
    SPointRecorder recorder;
    holes->VisitPoints(recorder);
    // The repeated hole is visited twice, and the order is that of the list, not of depth or key.
    ASSERT_EQ(recorder.points.size(), 3u);
    EXPECT_EQ(recorder.points[0].x, 5.0f);
    EXPECT_EQ(recorder.points[1].x, 0.1f);  // rounded to single precision
    EXPECT_EQ(recorder.points[1].z, 30.0f);
    EXPECT_EQ(recorder.points[2].y, 5.0f);
}

TEST(EvaHoleDataCollection, RefusesWhatIsNoHoleData)
{
    CEntityDatabase database;
    const CEntityKey surface = MakeTwoTriangleSurface(database);
    CEntityKey mixed =
        Collection<CHoleDataCollection>(database, kTypeHoleDataCollection, {surface});
    // Construction succeeds although the member is a surface; members are first looked at by
    // VisitPoints, which is where the failure comes.
    EvaHoleDataCollection holes(database, mixed, 1, 1, 0);
    SPointRecorder recorder;
    // A result of 0 from rfind with position 0 means the text starts with this message; the place
    // that follows it is left unchecked.
    EXPECT_EQ(FailureText([&] {
                  holes.VisitPoints(recorder);
              }).rfind("Record is not of the expected type.", 0),
              0u);

    // The collection is empty, so the refusal can only be due to its type, and it comes from the
    // constructor.
    CEntityKey drilling =
        Collection<CDrillingDataCollection>(database, kTypeDrillingDataCollection, {});
    EXPECT_EQ(FailureText([&] {
                  EvaHoleDataCollection(database, drilling, 1, 1, 0);
              }).rfind("Record is not of the expected type.", 0),
              0u);
}

// Follows the members through their late creation, a failure halfway and collections that yield
// none.
TEST(EvaTessBaseCollection, KeepsTheDisplayEvaluatorsOfItsMembers)
{
    CEntityDatabase database;
    const CEntityKey surface = MakeTwoTriangleSurface(database);
    // A colour definition has no display evaluator of its own.
    CEntityKey colour = kNoEntity;
    {
        // Constructing the holder is enough to create the entity and set its key; no field needs
        // filling.
        CEntityHolderW<CColorDefinition> made(&database, kTypeColorDefinition, colour);
    }
    database.GetEntityStore().CommitEntity(colour);
    // The surface comes before the colour on purpose: its evaluator already exists when the colour
    // fails. In the reverse order there would be nothing to keep.
    CEntityKey key = Collection<CTessCollection>(database, kTypeTessCollection, {surface, colour});
    EvaTessBaseCollection collection(database, key, 2, 2, 0);
    EXPECT_TRUE(collection.IsEmpty());  // members are made on first need
    EXPECT_EQ(FailureText([&] {
                  collection.UpdateMembers(true);
              }).rfind("Entity wrong type in evaluator.", 0),
              0u);
    EXPECT_EQ(collection.GetCount(), 1u);  // the members before the failure stay
    EXPECT_EQ(collection.GetPlanKey(), kNoEntity);
    SPointRecorder recorder;
    collection.VisitPoints(recorder);
    // Two triangles give six points, so shared corners are visited once per triangle here. The
    // visit works with the kept member and does not fail again.
    EXPECT_EQ(recorder.points.size(), 6u);  // the surface's two triangles
    EXPECT_EQ(recorder.points[0].z, 1.0f);

    CEntityKey empty = Collection<CTessCollection>(database, kTypeTessCollection, {});
    EvaTessBaseCollection none(database, empty, 1, 1, 0);
    none.UpdateMembers(false);
    EXPECT_TRUE(none.IsEmpty());
    // Unlike the hole collection, this evaluator accepts an entity that is no collection and
    // simply ends up without members.
    EvaTessBaseCollection notCollection(database, surface, 1, 1, 0);
    notCollection.UpdateMembers(false);
    EXPECT_TRUE(notCollection.IsEmpty());
}
