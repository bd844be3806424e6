/*
 * Edits collections of tessellated entities and measures them in turned frames, checking that the
 * member list, the collection's own extent and its cache of measured extents agree after each
 * step. Members are mostly single straight moves made by Line, and Committed or SFilling puts them
 * in a collection that is either finished or still open for writing. That difference matters,
 * because extents are cached only once the collection is committed. GetExtents answers the stored
 * extent when asked for the collection's own rotation; for another rotation it measures the
 * members' points or finds an earlier answer in the cache.
 */
#include "Tessellation/TessCollections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessGeometryBase.h"

namespace {

// A sorted list holds a key once and in ascending order; an unsorted one keeps duplicates and the
// order of adding. The expected member lists below rely on both.
EntityList Keys(std::initializer_list<CEntityKey> keys, bool sorted = false)
{
    EntityList list(sorted);
    for (const CEntityKey key : keys)
        list.Add(key);
    return list;
}

// A frag of one straight move.
CEntityKey Line(CEntityDatabase& database, const Cxyz<float>& from, const Cxyz<float>& to)
{
    return CreateTestFrag(database, {{from, to}, {0, 1}, {}, std::nullopt},
                          kTypeTessToolpathDrilling);
}

// The union of the members' boxes, every occurrence counted.
FloatBox BoxesOf(CEntityDatabase& database, const std::vector<CEntityKey>& keys)
{
    FloatBox box = EmptyFloatRange();
    for (const CEntityKey key : keys) {
        // Opened as the common geometry base, so that the box of any kind of member can be read.
        CEntityHolderR<CTessGeometryBase> member(&database, key);
        box.Merge(member->box);
    }
    return box;
}

// Whether f raises the message, whatever place it names after it.
bool Raises(const std::function<void()>& f, const std::string& message)
{
    return FailureText(f).rfind(message, 0) == 0;
}

// Compares exactly, with no tolerance, since both sides come from the same float values. The count
// is compared too, which shows a box merged twice even where the bounds do not change.
void ExpectSameBox(const FloatBox& actual, const FloatBox& expected)
{
    EXPECT_EQ(actual.count, expected.count);
    EXPECT_EQ(actual.xmin, expected.xmin);
    EXPECT_EQ(actual.xmax, expected.xmax);
    EXPECT_EQ(actual.ymin, expected.ymin);
    EXPECT_EQ(actual.ymax, expected.ymax);
    EXPECT_EQ(actual.zmin, expected.zmin);
    EXPECT_EQ(actual.zmax, expected.zmax);
}

void ExpectEmpty(const FloatBox& box)
{
    ExpectSameBox(box, EmptyFloatRange());
    // The bounds are also pinned by value, because a changed EmptyFloatRange would pass the
    // comparison above. The minimum lies above the maximum, which no box holding a point can show.
    EXPECT_EQ(box.xmin, 99999.99f);
    EXPECT_EQ(box.xmax, -8.88888e28f);
}

// A collection being filled: held for writing, not yet committed.
struct SFilling
{
    // The holder fills in key while it is constructed, so key has to be declared before it. In the
    // other order the initializer of key would run last and wipe the new key.
    SFilling(CEntityDatabase& database) : holder(&database, kTypeTessCollection, key) {}
    CEntityKey key = kNoEntity;
    CEntityHolderW<CTessCollection> holder;
};

// Makes a collection of the members and commits it after the holder has gone out of scope. A
// sorted list makes a sorted collection.
CEntityKey Committed(CEntityDatabase& database, const EntityList& members)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessCollection> collection(&database, kTypeTessCollection, key);
        // Sorted while still empty, so that the members are added under the rules of a sorted
        // collection.
        if (members.IsSorted())
            collection->Sort();
        collection->AddKeys(members);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
}  // namespace

TEST(CollectionEdits, EveryEditKeepsMembersExtentsAndCacheInStep)
{
    CEntityDatabase database;
    const CEntityKey a = Line(database, {1, 0, 0}, {1, 1, 0});
    const CEntityKey b = Line(database, {2, 0, 0}, {2, 2, 0});
    const CEntityKey c = Line(database, {3, 0, -1}, {3, 0, 0});
    // Reaches x = -4 and z = 9, well outside the other three, so its box shows in the extent if it
    // is merged by mistake.
    const CEntityKey d = Line(database, {-4, 0, 0}, {0, 0, 9});
    // One edit and the state it must leave. The edit starts from a, b, a, c when unsorted and from
    // a, b, c when sorted.
    struct Case
    {
        const char* name;
        bool sorted;
        std::function<void(CTessCollection&)> edit;
        std::vector<CEntityKey> members;
        // Added keys' boxes are merged again, members or not; the rest rebuild.
        std::vector<CEntityKey> boxes;
    };
    const Case cases[] = {
        {"clear", false, [](CTessCollection& t) { t.Clear(); }, {}, {}},
        {"sort", false, [](CTessCollection& t) { t.Sort(); }, {a, b, c}, {a, b, a, c}},
        {"add keys, unsorted",
         false,
         [&](CTessCollection& t) {
             // Nothing is looked up in an unsorted collection: b is appended a second time and its
             // box merged a second time.
             t.AddKeys(Keys({b, d}));
         },
         {a, b, a, c, b, d},
         {a, b, a, c, b, d}},
        {"add keys, sorted",
         true,
         [&](CTessCollection& t) {
             // Only d is new to the members, yet the box of b is merged again, so the extent's
             // count includes b twice.
             t.AddKeys(Keys({b, d}));
         },
         {a, b, c, d},
         {a, b, c, b, d}},
        {"add a member, unsorted",
         false,
         [&](CTessCollection& t) { t.AddKey(a); },
         {a, b, a, c, a},
         {a, b, a, c, a}},
        {"add a member, sorted",
         true,
         [&](CTessCollection& t) { t.AddKey(a); },
         {a, b, c},
         {a, b, c, a}},
        {"intersect keys, unsorted",
         false,
         [&](CTessCollection& t) {
             // The order and the duplicates come from the collection, not from the argument: a, b,
             // a, c cut down to {c, a} leaves a, a, c.
             t.IntersectKeys(Keys({c, a}));
         },
         {a, a, c},
         {a, a, c}},
        {"intersect keys, sorted",
         true,
         [&](CTessCollection& t) {
             t.IntersectKeys(Keys({c, a}));
         },
         {a, c},
         {a, c}},
        {"intersect a key, unsorted",
         false,
         [&](CTessCollection& t) { t.IntersectKey(a); },
         {a, a},
         {a, a}},
        {"intersect a key, sorted", true, [&](CTessCollection& t) { t.IntersectKey(a); }, {a}, {a}},
        {"remove keys, unsorted",
         false,
         [&](CTessCollection& t) {
             // Both occurrences of a go, and d, which is no member, is passed over without a
             // failure.
             t.RemoveKeys(Keys({a, d}));
         },
         {b, c},
         {b, c}},
        {"remove keys, sorted",
         true,
         [&](CTessCollection& t) {
             t.RemoveKeys(Keys({a, d}));
         },
         {b, c},
         {b, c}},
        {"remove a key, unsorted",
         false,
         [&](CTessCollection& t) { t.RemoveKey(a); },
         {b, c},
         {b, c}},
        {"remove a key, sorted", true, [&](CTessCollection& t) { t.RemoveKey(b); }, {a, c}, {a, c}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case gets a new collection, so that no edit sees the result of the one before.
        const CEntityKey key =
            Committed(database, test.sorted ? Keys({c, a, b}, true) : Keys({a, b, a, c}));
        CEntityHolderW<CTessCollection> collection;
        collection.Attach(&database, key);
        // Puts one entry in the cache for the edit to drop. The angle must differ from the
        // collection's own rotation, which is answered without an entry.
        collection->GetExtents(0, 0, 1);
        ASSERT_EQ(collection->CachedExtentCount(), 1u);
        test.edit(*collection);
        EXPECT_EQ(collection->GetMembers().Elements(), test.members);
        // The sort case alone changes this state. The std::string makes the comparison one of
        // text; two plain char pointers would compare addresses.
        EXPECT_EQ(collection->GetMembers().IsSorted(),
                  test.sorted || test.name == std::string("sort"));
        ExpectSameBox(collection->extent, BoxesOf(database, test.boxes));
        // Sorting keeps the points, and so the cache.
        EXPECT_EQ(collection->CachedExtentCount(), test.name == std::string("sort") ? 1u : 0u);
    }
}

TEST(CollectionEdits, RemovingTheOnlyMemberEmptiesExtentsAndCache)
{
    CEntityDatabase database;
    const CEntityKey only = Line(database, {0, 0, 0}, {10, 0, 0});
    const CEntityKey key = Committed(database, Keys({only}));
    CEntityHolderW<CTessCollection> collection;
    collection.Attach(&database, key);
    // The turned query fills the cache, so that the removal has an entry to drop as well as an
    // extent to empty.
    EXPECT_EQ(collection->GetExtents(0.5, 0, 0).count, 6);
    collection->RemoveKey(only);
    EXPECT_TRUE(collection->GetMembers().IsEmpty());
    ExpectEmpty(collection->extent);
    EXPECT_EQ(collection->CachedExtentCount(), 0u);
}

TEST(CollectionEdits, AddingAKeyWithoutAnEntityChangesNothing)
{
    CEntityDatabase database;
    const CEntityKey a = Line(database, {1, 0, 0}, {1, 1, 0});
    const CEntityKey b = Line(database, {2, 0, 0}, {2, 2, 0});
    SFilling filling(database);
    CTessCollection& collection = *filling.holder;
    collection.AddKey(a);
    // A key far past those created here, so no entity stands behind it.
    const CEntityKey missing = filling.key + 1000;
    EXPECT_TRUE(Raises(
        [&] {
            // The valid b comes first, so adding each key as soon as it is read would leave b
            // behind when the next one fails.
            collection.AddKeys(Keys({b, missing}));
        },
        "Record is not of expected type."));
    EXPECT_TRUE(Raises([&] { collection.AddKey(kNoEntity); }, "Record is not of expected type."));
    EXPECT_EQ(collection.GetMembers().Elements(), std::vector<CEntityKey>{a});
    ExpectSameBox(collection.extent, BoxesOf(database, {a}));
}

// A caller that read some members already hands their boxes over; the
// others are read, and a failure still leaves the collection as it was.
TEST(CollectionEdits, AddingWithKnownBoxesReadsOnlyTheOthers)
{
    CEntityDatabase database;
    const CEntityKey a = Line(database, {1, 0, 0}, {1, 1, 0});
    const CEntityKey b = Line(database, {2, 0, 0}, {2, 2, 0});
    const CEntityKey c = Line(database, {-3, 0, -1}, {3, 0, 0});
    SFilling filling(database);
    CTessCollection& collection = *filling.holder;
    // The boxes go with the keys by position: the one for a is handed over, and the empty place
    // for b makes the collection read it.
    collection.AddKeysWithBoxes(Keys({a, b}), {BoxesOf(database, {a}), std::nullopt});
    EXPECT_EQ(collection.GetMembers().Elements(), (std::vector<CEntityKey>{a, b}));
    ExpectSameBox(collection.extent, BoxesOf(database, {a, b}));

    const CEntityKey missing = filling.key + 1000;
    EXPECT_TRUE(Raises(
        [&] {
            // The known box of c reaches x = -3, so the extent would show it if it were merged
            // before the missing key fails.
            collection.AddKeysWithBoxes(Keys({c, missing}), {BoxesOf(database, {c}), std::nullopt});
        },
        "Record is not of expected type."));
    EXPECT_TRUE(Raises([&] { collection.AddKeysWithBoxes(Keys({c}), {}); },
                       "Record is not of expected type."))
        << "a box list of another length";
    EXPECT_EQ(collection.GetMembers().Elements(), (std::vector<CEntityKey>{a, b}));
    ExpectSameBox(collection.extent, BoxesOf(database, {a, b}));
}

TEST(CollectionExtents, RotatedFrameMeasuresEveryMemberPoint)
{
    CEntityDatabase database;
    const CEntityKey key = Committed(database, Keys({Line(database, {0, 0, 0}, {10, 0, 0})}));
    const double quarter = std::numbers::pi / 2;
    const Quaternion q = QuaternionFromEulerAngles({0, 0, quarter});
    // A positive third angle gives a quaternion with a negative z part. It turns (10, 0, 0) to (0,
    // -10, 0), which is why the box below runs from -10 to 0 in y.
    ASSERT_NEAR(q.z, -std::numbers::sqrt2 / 2, 1e-15);
    ASSERT_NEAR(q.w, std::numbers::sqrt2 / 2, 1e-15);

    CEntityHolderR<CTessCollection> collection(&database, key);
    const FloatBox box = collection->GetExtents(0, 0, quarter);
    EXPECT_EQ(box.count, 6);
    EXPECT_NEAR(box.xmin, 0, 1e-6);
    EXPECT_NEAR(box.xmax, 0, 1e-6);
    EXPECT_NEAR(box.ymin, -10, 1e-6);
    EXPECT_NEAR(box.ymax, 0, 1e-6);
    EXPECT_NEAR(box.zmin, 0, 1e-6);
    EXPECT_NEAR(box.zmax, 0, 1e-6);
    EXPECT_EQ(collection->CachedExtentCount(), 1u);
    // The same angles find the stored entry: the box is identical to the last bit and no second
    // entry appears.
    ExpectSameBox(collection->GetExtents(0, 0, quarter), box);
    EXPECT_EQ(collection->CachedExtentCount(), 1u);
}

TEST(CollectionExtents, OwnRotationIsUndoneBeforeTheAskedOne)
{
    CEntityDatabase database;
    const double quarter = std::numbers::pi / 2;
    const CEntityKey line = Line(database, {0, 0, 0}, {10, 0, 0});
    // The collection is given a quarter turn of its own, so its members' points count as already
    // turned.
    const CEntityKey key = CreatePassesCollection(database, {line}, 0, 0, quarter);
    CEntityHolderR<CTessCollection> collection(&database, key);
    // Asked for no rotation, the collection turned a quarter is turned back.
    const FloatBox box = collection->GetExtents(0, 0, 0);
    EXPECT_EQ(box.count, 6);
    EXPECT_NEAR(box.xmin, 0, 1e-6);
    EXPECT_NEAR(box.xmax, 0, 1e-6);
    EXPECT_NEAR(box.ymin, 0, 1e-6);
    // Undoing the quarter turn brings (10, 0, 0) to (0, 10, 0), the opposite side from the -10
    // that applying it gives.
    EXPECT_NEAR(box.ymax, 10, 1e-6);
    // Its own rotation answers the own extent, measured in its own frame.
    ExpectSameBox(collection->GetExtents(0, 0, quarter), collection->extent);
}

TEST(CollectionExtents, OwnRotationAnswersTheOwnExtentWithoutMeasuring)
{
    CEntityDatabase database;
    RegisterTestToolpathType();
    // A toolpath itself has no display evaluator: measuring it would fail.
    const CEntityKey toolpath =
        CreateTestToolpath(database, {{{0, 0, 0}, {1, 2, 3}}, {0, 1}, {}, std::nullopt});
    {
        CEntityHolderW<CTessGeometryBase> member;
        member.Attach(&database, toolpath);
        // The box is set by hand to a single point, which gives the collection an extent of count
        // 1 that is not the result of measuring.
        member->box.Extend({1, 2, 3});
    }
    const CEntityKey key = Committed(database, Keys({toolpath}));
    CEntityHolderR<CTessCollection> collection(&database, key);
    ExpectSameBox(collection->GetExtents(0, 0, 0), collection->extent);
    EXPECT_EQ(collection->extent.count, 1);
    // Any angle other than the collection's own forces a measurement, which the toolpath cannot
    // answer.
    EXPECT_TRUE(
        Raises([&] { collection->GetExtents(0.1, 0, 0); }, "Entity wrong type in evaluator."));
    // Neither the answer from the own extent nor the failed measurement leaves an entry.
    EXPECT_EQ(collection->CachedExtentCount(), 0u);
}

TEST(CollectionExtents, EmptyCollectionsCacheTheEmptyBoxOnceCommitted)
{
    CEntityDatabase database;
    CEntityKey key = kNoEntity;
    {
        SFilling filling(database);
        // While the collection is being filled, its own rotation and a foreign one both answer the
        // empty box, and neither is cached, as members may still be added.
        ExpectEmpty(filling.holder->GetExtents(0, 0, 0));
        ExpectEmpty(filling.holder->GetExtents(1, 2, 3));
        EXPECT_EQ(filling.holder->CachedExtentCount(), 0u);
        // Taken out before filling ends, since the entity is committed after its holder is
        // released.
        key = filling.key;
    }
    database.GetEntityStore().CommitEntity(key);
    CEntityHolderR<CTessCollection> committed(&database, key);
    ExpectEmpty(committed->GetExtents(1, 2, 3));
    EXPECT_EQ(committed->CachedExtentCount(), 1u);
}

TEST(CollectionExtents, AnglesThatAreNoNumbersAreRefused)
{
    CEntityDatabase database;
    SFilling filling(database);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each of the three angles is the bad one once. The collection is empty and would otherwise
    // answer the empty box, so the angles have to be checked before that shortcut.
    for (const SAngleTriple& angles : {SAngleTriple{nan, 0, 0}, {0, nan, 0}, {0, 0, inf}})
        EXPECT_TRUE(Raises([&] { filling.holder->GetExtents(angles.a, angles.b, angles.c); },
                           "Bad input data."));
}

TEST(CollectionExtents, ConcurrentReadersAgreeAndLeaveOneEntry)
{
    CEntityDatabase database;
    EntityList members(false);
    // Twenty moves at x = 0 to 19 with heights cycling through 0, 1 and 2, so the box depends on
    // many members.
    for (int i = 0; i < 20; ++i)
        members.Add(Line(database, {float(i), 0, 0}, {float(i), 1, float(i % 3)}));
    const CEntityKey key = Committed(database, members);
    CEntityHolderR<CTessCollection> collection(&database, key);
    // Sized before the threads start, so each reader writes an element of its own and the vector
    // never moves.
    std::vector<FloatBox> boxes(8);
    {
        // The destructors of the jthreads join them, so leaving this scope guarantees that every
        // box is written before it is read.
        std::vector<std::jthread> readers;
        // The index t is captured by value because the loop goes on changing it; by reference a
        // reader could write to another's element.
        for (std::size_t t = 0; t < boxes.size(); ++t)
            readers.emplace_back([&, t] { boxes[t] = collection->GetExtents(0.3, 0.2, 0.1); });
    }
    for (const FloatBox& box : boxes)
        ExpectSameBox(box, boxes.front());
    EXPECT_EQ(boxes.front().count, 6);
    // Readers that miss the cache at the same time must still end up sharing one entry for these
    // angles.
    EXPECT_EQ(collection->CachedExtentCount(), 1u);
}
