/*
 * Pins down the byte layout of archived data and how readers treat older, newer and corrupt input.
 * Tests write to a CMemoryArchive and read from the same object, so values have to be read in the
 * order they were written. The entity tests build records of several versions by hand and load
 * them into entities, then look up the attributes key in the database's store. The last group
 * walks references with EntityArchiveCounter, which adds up sizes, on a fixture that makes
 * entities of known payload.
 */
#include "Database/EntityArchive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Core/ValueList.h"
#include "Database/EntityArchiveCounter.h"
#include "Database/EntityDatabase.h"
#include "Support/FailureText.h"
#include "Templates/EntityHolder.h"
#include "Support/TestEntities.h"

namespace {

// Compared as a whole string, so a change of wording fails the tests. It is expected both for a
// version above the known ones and for a count that does not fit 32 bits.
constexpr const char* kNewerVersion =
    "This archive was created with a newer version of the software or is corrupt. Some or all "
    "of the archive has not been read.";
// Expected when a count promises more data than the archive has left.
constexpr const char* kTooShort =
    "The archive file is too short. Some or all of the entities have not been read.";

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    // Iterators cannot convert to bytes, so the braces pick the range constructor, which narrows
    // each int to one byte.
    return {values.begin(), values.end()};
}

TEST(EntityArchive, StringIsCountThenUtf16Units)
{
    CMemoryArchive empty;
    empty.WriteString("");
    EXPECT_EQ(empty.Bytes(), Bytes({0, 0, 0, 0}));

    CMemoryArchive archive;
    archive.WriteString("a\xC3\xA9\xF0\x9F\x98\x80");  // a, e acute, one emoji
    // The count is in UTF-16 units, not characters: a and e acute take one each and the emoji
    // takes the surrogate pair D83D DE00, which makes 4. Units are stored low byte first, with no
    // terminator.
    EXPECT_EQ(archive.Bytes(), Bytes({4, 0, 0, 0, 0x61, 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}));
    CString back;
    archive.ReadString(back);
    EXPECT_EQ(back, "a\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(EntityArchive, KeysReadBackWithLongAndShortCounts)
{
    // The middle key needs more than 32 bits, so a key cut to 4 bytes on the way would not compare
    // equal.
    const std::vector<CEntityKey> keys = {5, CEntityKey(1) << 40, 7};
    CMemoryArchive archive;
    archive.WriteKeys(keys);
    EXPECT_EQ(archive.Bytes().size(), 8u + 3 * 8);
    // The old element shows that reading replaces the contents instead of appending to them.
    std::vector<CEntityKey> back = {99};
    archive.ReadKeys(back);
    EXPECT_EQ(back, keys);

    // With false as the second argument counts are read as 4 bytes, while keys still take 8.
    CMemoryArchive older(nullptr, false);
    older.WriteUInt32(2).WriteKey(11).WriteKey(12);
    older.ReadKeys(back);
    EXPECT_EQ(back, (std::vector<CEntityKey>{11, 12}));
}

TEST(EntityArchive, KeyListKeepsOrderAndFlag)
{
    EntityList unsorted;
    for (CEntityKey key : {9, 3, 9})
        unsorted.Add(key);
    EntityList sorted(true);
    sorted.Unite(unsorted);
    CMemoryArchive archive;
    archive.WriteKeyList(unsorted).WriteKeyList(sorted);
    // Each list takes a 4-byte sorted flag and an 8-byte count. The unsorted list keeps its
    // duplicate 9 and has 3 keys, the sorted one has 2, so the total is 24 + 40 = 64 bytes.
    EXPECT_EQ(archive.Bytes().size(), 2 * (4u + 8) + 5 * 8);

    // Starts out sorted, so the first read has to take the flag from the archive; otherwise 9, 3,
    // 9 would be reordered.
    EntityList back(true);
    archive.ReadKeyList(back);
    EXPECT_FALSE(back.IsSorted());
    EXPECT_EQ(back.Elements(), (std::vector<CEntityKey>{9, 3, 9}));
    archive.ReadKeyList(back);
    EXPECT_TRUE(back.IsSorted());
    EXPECT_EQ(back.Elements(), (std::vector<CEntityKey>{3, 9}));

    CMemoryArchive disordered;
    // The flag says sorted but the keys are not. The reader has to restore order and drop the
    // second 7, not take the flag at its word.
    disordered.WriteUInt32(1).WriteKeys({7, 2, 7});
    disordered.ReadKeyList(back);
    EXPECT_EQ(back.Elements(), (std::vector<CEntityKey>{2, 7}));
}

TEST(EntityArchive, BitsAndDatesReadBack)
{
    CMemoryArchive archive;
    archive.WriteBits({true, false, true});
    COleDateTime date;
    date.m_dt = 45000.75;
    date.m_status = COleDateTime::invalid;
    archive.WriteDateTime(date);
    // An 8-byte count, 4 bytes for each bit and 8 for the date value make 28. Nothing is left for
    // the status, so the invalid one set above is lost.
    EXPECT_EQ(archive.Bytes().size(), 8u + 3 * 4 + 8);

    std::vector<bool> bits;
    archive.ReadBits(bits);
    EXPECT_EQ(bits, (std::vector<bool>{true, false, true}));
    COleDateTime back;
    // Set to null so that the valid status checked below must come from the read.
    back.m_status = COleDateTime::null;
    archive.ReadDateTime(back);
    EXPECT_EQ(back.m_dt, 45000.75);
    EXPECT_EQ(back.m_status, COleDateTime::valid);
}

TEST(EntityArchive, KeyAndBitListsReadBackWithLongAndShortCounts)
{
    const std::vector<std::vector<CEntityKey>> keyLists = {{4, 5}, {}, {CEntityKey(1) << 40}};
    const std::vector<std::vector<bool>> bitLists = {{true}, {}, {false, true}};
    CMemoryArchive archive;
    archive.WriteKeyLists(keyLists).WriteBitLists(bitLists);
    // An outer count, three inner counts and the elements: 56 bytes for the keys and 44 for the
    // bits. An empty inner list still costs its 8-byte count.
    EXPECT_EQ(archive.Bytes().size(), (8u + 3 * 8 + 3 * 8) + (8u + 3 * 8 + 3 * 4));
    std::vector<std::vector<CEntityKey>> keysBack = {{99}};
    std::vector<std::vector<bool>> bitsBack = {{false, false, false, false}};
    archive.ReadKeyLists(keysBack).ReadBitLists(bitsBack);
    EXPECT_EQ(keysBack, keyLists);
    EXPECT_EQ(bitsBack, bitLists);
    EXPECT_EQ(archive.BytesLeft(), 0u);

    // An older archive: every count in 4 bytes, a stored 7 as a set bit.
    CMemoryArchive older(nullptr, false);
    // Two key lists: one holding the key 8, then an empty one.
    older.WriteUInt32(2).WriteUInt32(1).WriteKey(8).WriteUInt32(0);
    older.WriteUInt32(1).WriteUInt32(2).WriteUInt32(7).WriteUInt32(0);
    older.ReadKeyLists(keysBack).ReadBitLists(bitsBack);
    EXPECT_EQ(keysBack, (std::vector<std::vector<CEntityKey>>{{8}, {}}));
    EXPECT_EQ(bitsBack, (std::vector<std::vector<bool>>{{true, false}}));
    EXPECT_EQ(older.BytesLeft(), 0u);
}

TEST(EntityArchive, Count32MustFit32Bits)
{
    CMemoryArchive archive;
    // The first count is the largest that fits 32 bits, the second is one more. All its bytes are
    // present, so the failure is about its size and not about a short archive.
    archive.WriteCount(0xFFFFFFFFull).WriteCount(0x100000000ull);
    std::uint32_t count = 0;
    archive.ReadCount32(count);
    EXPECT_EQ(count, 0xFFFFFFFFu);
    EXPECT_EQ(FailureText([&] { archive.ReadCount32(count); }), kNewerVersion);
}

// A corrupt count must raise before anything is sized after it.
TEST(EntityArchive, CountBeyondWhatIsLeftRaises)
{
    struct Case
    {
        const char* name;
        std::function<void(CMemoryArchive&)> read;
    };
    // Each reader runs on an archive of its own and starts with an empty target. The last entry
    // passes 16 as the size of one element.
    const Case cases[] = {
        {"keys",
         [](CMemoryArchive& a) {
             std::vector<CEntityKey> v;
             a.ReadKeys(v);
         }},
        {"bits",
         [](CMemoryArchive& a) {
             std::vector<bool> v;
             a.ReadBits(v);
         }},
        {"key lists",
         [](CMemoryArchive& a) {
             std::vector<std::vector<CEntityKey>> v;
             a.ReadKeyLists(v);
         }},
        {"bit lists",
         [](CMemoryArchive& a) {
             std::vector<std::vector<bool>> v;
             a.ReadBitLists(v);
         }},
        {"string",
         [](CMemoryArchive& a) {
             CString s;
             a.ReadString(s);
         }},
        {"counted elements", [](CMemoryArchive& a) { a.ReadBoundedCount(16); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryArchive archive;
        // Only 4 bytes follow the count. Even times 16 the count stays below 2^64, so a size
        // computed from it does not wrap round to something small.
        archive.WriteCount(0x00FFFFFFFFFFFFFFull).WriteUInt32(0);
        EXPECT_EQ(FailureText([&] { c.read(archive); }), kTooShort);
    }
    CMemoryArchive fits;
    // Two elements of 8 bytes use up exactly the 16 bytes left, so the bound has to accept
    // equality.
    fits.WriteCount(2).WriteKey(1).WriteKey(2);
    EXPECT_EQ(fits.ReadBoundedCount(8), 2u);
}

TEST(EntityArchive, EntityBaseVersions)
{
    RegisterTestEntityTypes();
    CEntityDatabase database;
    CEntityKey key = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(kTypeTestEntity, key));
    CDtbObjectPtrW<CEntityBase> entity = database.AcquireForWrite(key);
    CEntityStore& store = database.GetEntityStore();

    // Version 1 raises an exception type of its own, so callers can tell a deprecated record from
    // a newer or corrupt one.
    CMemoryArchive deprecated(&database);
    deprecated.WriteUInt32(1);
    EXPECT_THROW(entity->Load(deprecated), CDeprecatedEntityException);

    CMemoryArchive newer(&database);
    newer.WriteUInt32(4);
    EXPECT_EQ(FailureText([&] { entity->Load(newer); }), kNewerVersion);

    store.SetAttributesKey(key, 40);
    CMemoryArchive olderWithoutAttributes(&database);
    // A version 2 record has the attributes key third. A null key there must not overwrite the 40
    // already in the store, whereas the 41 in the next archive replaces it.
    olderWithoutAttributes.WriteUInt32(2).WriteUInt32(0).WriteKey(kNoEntity).WriteKey(8);
    entity->Load(olderWithoutAttributes);
    EXPECT_EQ(store.GetAttributesKey(key), 40u);

    CMemoryArchive olderWithAttributes(&database);
    olderWithAttributes.WriteUInt32(2).WriteUInt32(0).WriteKey(41).WriteKey(8);
    entity->Load(olderWithAttributes);
    EXPECT_EQ(store.GetAttributesKey(key), 41u);
    EXPECT_EQ(olderWithAttributes.BytesLeft(), 0u);

    CMemoryArchive current(&database);
    // The qualified call bypasses the override of the test type, so the archive receives the
    // base's part alone: 4 bytes of version and no attributes key.
    entity->CEntityBase::Save(current);
    EXPECT_EQ(current.Bytes(), Bytes({3, 0, 0, 0}));
    entity->CEntityBase::Load(current);
}

TEST(EntityArchive, GeometryBaseVersions)
{
    RegisterTestEntityTypes();
    CEntityDatabase database;
    CEntityKey key = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(kTypeTestGeometry, key));
    CDtbObjectPtrW<CEntityBase> held = database.AcquireForWrite(key);
    auto& geometry = static_cast<CTestGeometry&>(*held);

    geometry.SetSourceKey(21);
    geometry.SetTransformKey(22);
    CMemoryArchive archive(&database);
    geometry.Save(archive);
    // The geometry's version, the entity base's version and two 8-byte keys: 24 bytes.
    EXPECT_EQ(archive.Bytes().size(), 4u + 4 + 8 + 8);
    CTestGeometry copy;
    copy.Load(archive);
    EXPECT_EQ(copy.GetSourceKey(), 21u);
    EXPECT_EQ(copy.GetTransformKey(), 22u);

    CMemoryArchive first(&database);
    // A version 1 record goes straight on to the entity base's version 3 and holds no keys, so a
    // fresh geometry ends with both at 0.
    first.WriteUInt32(1).WriteUInt32(3);
    CTestGeometry plain;
    plain.Load(first);
    EXPECT_EQ(plain.GetSourceKey(), 0u);
    EXPECT_EQ(plain.GetTransformKey(), 0u);

    database.GetEntityStore().SetAttributesKey(key, 40);
    CMemoryArchive older(&database);
    // In version 2 the transform key, 32, comes before the source key, 31; reading them the other
    // way round would swap the two. The null attributes key ahead of them leaves 40 in the store.
    older.WriteUInt32(2).WriteUInt32(77).WriteUInt32(0).WriteKey(kNoEntity).WriteKey(32).WriteKey(
        31);
    geometry.Load(older);
    EXPECT_EQ(geometry.GetTransformKey(), 32u);
    EXPECT_EQ(geometry.GetSourceKey(), 31u);
    EXPECT_EQ(database.GetEntityStore().GetAttributesKey(key), 40u);

    CMemoryArchive newer(&database);
    newer.WriteUInt32(4);
    EXPECT_EQ(FailureText([&] { geometry.Load(newer); }), kNewerVersion);
}

TEST(EntityArchive, BaseVersionIsThisBuild)
{
    CMemoryArchive archive;
    // The minor number starts at 1 because the expected value is 0; starting at 0 would hide a
    // call that never sets it.
    int major = 0, minor = 1, build = 0;
    EXPECT_TRUE(archive.GetVersion(major, minor, build));
    EXPECT_EQ(major, 9);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(build, 48);
}

// Gives each test a database of its own and helpers to build a graph of entities whose sizes are
// known in advance.
class EntityArchiveCounterTest : public ::testing::Test
{
protected:
    EntityArchiveCounterTest() { RegisterTestEntityTypes(); }

    CEntityKey Create(std::size_t payloadBytes)
    {
        CEntityKey key = kNoEntity;
        // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns a
        // key.
        EXPECT_TRUE(database.CreateEntityObject(kTypeTestEntity, key));
        CEntityHolderW<CTestEntity> entity;
        entity.Attach(&database, key);
        entity->payloadBytes = payloadBytes;
        return key;
    }
    // Replaces the whole list of references. Entities are created first and linked afterwards,
    // because a cycle needs keys that already exist.
    void Refer(CEntityKey from, std::vector<CEntityKey> to)
    {
        CEntityHolderW<CTestEntity> entity;
        entity.Attach(&database, from);
        entity->references = std::move(to);
    }

    CEntityDatabase database;
};

TEST_F(EntityArchiveCounterTest, CycleCountsEachEntityOnce)
{
    const CEntityKey a = Create(10);
    const CEntityKey b = Create(20);
    const CEntityKey c = Create(30);
    Refer(a, {b, c});
    Refer(b, {c, a});
    Refer(c, {a});
    // Each entity: version 4, counter 4, key count 8, 4 a key, its payload.
    constexpr std::uint64_t sizeA = 16 + 2 * 4 + 10;
    constexpr std::uint64_t sizeB = 16 + 2 * 4 + 20;
    constexpr std::uint64_t sizeC = 16 + 1 * 4 + 30;

    EntityArchiveCounter counter(&database);
    // With true the walk goes on to referenced entities. From a it reaches b and c, and the
    // references back to a add nothing: 34 + 44 + 50 = 128.
    EXPECT_TRUE(counter.WriteEntity(a, true));
    EXPECT_EQ(counter.GetTotal(), sizeA + sizeB + sizeC);
    EXPECT_EQ(counter.GetTotal(), 128u);
    // The same counter remembers what it has walked across calls, which is why the size of a alone
    // is taken with a new counter below.
    EXPECT_TRUE(counter.WriteEntity(b, true));
    EXPECT_EQ(counter.GetTotal(), 128u) << "walked entities are not counted again";

    EntityArchiveCounter alone(&database);
    alone.WriteEntity(a, false);
    EXPECT_EQ(alone.GetTotal(), sizeA);
}

TEST_F(EntityArchiveCounterTest, FollowsAttributesKeyAndStopsAtSelfReference)
{
    const CEntityKey entity = Create(0);
    const CEntityKey attributes = Create(5);
    Refer(entity, {entity});
    // The attributes entity is not in the reference list, so the walk can reach it only through
    // the store. The self-reference costs 4 bytes for its key but no second visit: 20 + 21 = 41.
    database.GetEntityStore().SetAttributesKey(entity, attributes);

    EntityArchiveCounter counter(&database);
    counter.WriteEntity(entity, true);
    EXPECT_EQ(counter.GetTotal(), (16u + 4) + (16u + 5));
}

TEST_F(EntityArchiveCounterTest, KeyWithoutEntityAddsNothing)
{
    EntityArchiveCounter counter(&database);
    // No entity has this key. The call still reports success, so a dangling reference does not
    // fail a count.
    EXPECT_TRUE(counter.WriteEntity(12345, true));
    EXPECT_EQ(counter.GetTotal(), 0u);
}

TEST_F(EntityArchiveCounterTest, TotalDoesNotWrapAt4GiB)
{
    EntityArchiveCounter counter(&database);
    // The counter uses the size and not the data, so a null pointer will do. The sum of
    // 6,000,000,000 is above 2^32, where a 32-bit total would have wrapped.
    counter.Write(nullptr, 3'000'000'000u).Write(nullptr, 3'000'000'000u);
    // The emoji takes two units and the x one, so the string adds 4 + 6 = 10 bytes.
    counter.WriteString("\xF0\x9F\x98\x80x");
    EXPECT_EQ(counter.GetTotal(), 6'000'000'000u + 4 + 2 * 3);
}

}  // namespace
