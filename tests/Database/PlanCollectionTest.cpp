/*
 * Checks the byte layout in which entity and plan collections are saved and read back. One test
 * saves a factory-made plan collection, compares its raw bytes and loads them again; the others
 * compose records by hand to try an older layout and unknown version numbers. Each test writes
 * first, then turns the same archive round with SetWriting(false) before loading from it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Database/DatabaseFactory.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Tessellation/EntityCollection.h"

namespace {
void Put32(CMemoryArchive& archive, std::uint32_t value)
{
    archive.WriteUInt32(value);
}

void Put64(CMemoryArchive& archive, std::uint64_t value)
{
    archive.WriteValue(value);
}

// Lays out each word lowest byte first, so the word 3 at width 4 becomes 3, 0, 0, 0. The width
// must not exceed 8, because a larger one would shift a 64-bit word by 64 bits or more.
std::vector<std::uint8_t> BytesOf(std::initializer_list<std::uint64_t> words, std::size_t width)
{
    std::vector<std::uint8_t> bytes;
    for (const std::uint64_t word : words)
        for (std::size_t i = 0; i < width; ++i)
            bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    return bytes;
}
}  // namespace

TEST(CPlanCollection, RecordHoldsTheCollectionRecordAndReadsBackInOrder)
{
    EntityList members;
    for (const CEntityKey key : {5ull, 3ull, 5ull})
        members.Add(key);
    const auto made = CDatabaseFactory::Instance().Create(kTypePlanCollection);
    auto* collection = dynamic_cast<CPlanCollection*>(made.get());
    ASSERT_NE(collection, nullptr);
    collection->AddKeys(members);
    CMemoryArchive archive;
    collection->Save(archive);

    // Four 32-bit words followed by four 64-bit ones, 48 bytes in all. The count is already 64
    // bits wide, which is why it is built together with the keys.
    std::vector<std::uint8_t> expected = BytesOf({1, 2, 3, 0}, 4);
    for (const std::uint8_t byte : BytesOf({3, 5, 3, 5}, 8))
        expected.push_back(byte);
    EXPECT_EQ(archive.Bytes(), expected) << "versions 1, 2 and 3, the flag, the count and the keys";

    CPlanCollection loaded;
    archive.SetWriting(false);
    loaded.Load(archive);
    EXPECT_FALSE(loaded.GetMembers().IsSorted());
    EXPECT_EQ(loaded.GetMembers().Elements(), (std::vector<CEntityKey>{5, 3, 5}));
    EXPECT_EQ(archive.BytesLeft(), 0u);
}

TEST(CEntityCollection, OlderRecordDropsItsIntegersAndSortedFlagIsKept)
{
    CMemoryArchive archive;
    Put32(archive, 1);  // collection version with integers
    Put32(archive, 3);  // entity base
    Put32(archive, 7);  // any non-zero flag is sorted
    Put64(archive, 2);
    // Stored as 9 before 4, so the expected 4, 9 shows that a sorted list is put in order on
    // loading.
    Put64(archive, 9);
    Put64(archive, 4);
    Put64(archive, 2);  // the integers
    Put32(archive, 11);
    Put32(archive, 12);
    Put32(archive, 0xABCD);  // what follows the record
    archive.SetWriting(false);

    CEntityCollection collection;
    collection.Load(archive);
    EXPECT_TRUE(collection.GetMembers().IsSorted());
    EXPECT_EQ(collection.GetMembers().Elements(), (std::vector<CEntityKey>{4, 9}));
    // Finding this word next proves that the load consumed the dropped part too: an 8-byte count
    // and two 4-byte integers, 16 bytes.
    std::uint32_t next = 0;
    archive.ReadUInt32(next);
    EXPECT_EQ(next, 0xABCDu);
}

TEST(CEntityCollection, UnknownVersionsRaise)
{
    struct Case
    {
        const char* name;
        std::uint32_t planVersion;  // 0: a plain entity collection
        std::uint32_t collectionVersion;
    };
    const Case cases[] = {
        {"collection version 3", 0, 3},
        {"collection version 0", 0, 0},
        {"plan collection version 2", 2, 2},
        {"collection version 3 inside a plan collection", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryArchive archive;
        if (c.planVersion != 0)
            Put32(archive, c.planVersion);
        Put32(archive, c.collectionVersion);
        // The rest is a well-formed empty record, so a version number is the only thing that can
        // raise.
        Put32(archive, 3);
        Put32(archive, 0);
        Put64(archive, 0);
        archive.SetWriting(false);
        CPlanCollection plans;
        CEntityCollection entities;
        // Load goes through a base reference, so the plan version is read only if the call reaches
        // the plan collection's own override.
        CEntityCollection& target = c.planVersion != 0 ? plans : entities;
        EXPECT_EQ(FailureText([&] { target.Load(archive); }), kArchiveNewerVersionText);
    }
}
