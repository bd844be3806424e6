/*
 * Checks how a frame window record is stored and read back: its kind, and two key lists that each
 * carry their own sorted flag. One test takes a record through Save and Load; the others write
 * archives field by field with WriteHead and WriteList, which must follow the layout Load reads,
 * to cover chosen flags, an older version and refused ones.
 */
#include "Dialogs/FrameWindowEntity.h"

#include <gtest/gtest.h>

#include "Support/FailureText.h"
#include "Support/TestEntities.h"

namespace {
constexpr const char* kNewerOrCorrupt =
    "This archive was created with a newer version of the software or is corrupt. "
    "Some or all of the archive has not been read.";

// The base class's version sits between the window's own version and the kind; leaving it out
// would shift the fields after it.
void WriteHead(CMemoryArchive& archive, std::uint32_t version, std::int32_t kind)
{
    archive.WriteUInt32(version);
    archive.WriteUInt32(CEntityBase::kClassVersion);
    archive.WriteValue(kind);
}

void WriteList(CMemoryArchive& archive, std::uint32_t flag, std::initializer_list<CEntityKey> keys)
{
    archive.WriteUInt32(flag);
    archive.WriteCount(keys.size());
    for (const CEntityKey key : keys)
        archive.WriteKey(key);
}
}  // namespace

TEST(CFrameWindowEntity, KindBothListsAndBothFlagsComeBack)
{
    CFrameWindowEntity window;
    window.kind = kFrameWindowKindSession;
    // Both lists get a duplicate and keys out of order: sorted, 7, 3, 7 becomes 3, 7, while the
    // unsorted 11, 5, 11 keeps its order and its duplicate.
    window.plans.SetSorted(true);
    for (const CEntityKey key : {7, 3, 7})
        window.plans.Add(key);
    for (const CEntityKey key : {11, 5, 11})
        window.secondList.Add(key);
    CMemoryArchive archive;
    window.Save(archive);

    CFrameWindowEntity loaded;
    loaded.Load(archive);
    EXPECT_EQ(loaded.kind, 2);
    EXPECT_TRUE(loaded.plans.IsSorted());
    EXPECT_EQ(loaded.plans.ToText(), "[e: 3, 7]");
    EXPECT_FALSE(loaded.secondList.IsSorted());
    EXPECT_EQ(loaded.secondList.ToText(), "[e: 11, 5, 11]");
    EXPECT_EQ(archive.BytesLeft(), 0u);
    // The lists stay references, so that following them still reaches the plans.
    MSet<CEntityKey> referenced(5, true);
    loaded.GetReferencedKeys(referenced);
    EXPECT_EQ(referenced.Elements(), (std::vector<CEntityKey>{3, 5, 7, 11}));
}

TEST(CFrameWindowEntity, ClassVersionComesFirstAndAnyNonZeroFlagIsSorted)
{
    CMemoryArchive archive;
    WriteHead(archive, CFrameWindowEntity::kClassVersion, 2);
    WriteList(archive, 7, {9, 4});
    WriteList(archive, 0, {6, 1});
    CFrameWindowEntity window;
    window.Load(archive);
    EXPECT_TRUE(window.plans.IsSorted());
    EXPECT_EQ(window.plans.ToText(), "[e: 4, 9]");
    EXPECT_FALSE(window.secondList.IsSorted());
    EXPECT_EQ(window.secondList.ToText(), "[e: 6, 1]");
}

TEST(CFrameWindowEntity, VersionTwoHasOneListAndASkippedWord)
{
    CMemoryArchive archive;
    WriteHead(archive, 2, 5);
    WriteList(archive, 1, {8, 2});
    // Filler that Load must consume. If it did not, the read below would return this word and not
    // 0x600D.
    archive.WriteUInt32(0xDEADBEEF);
    archive.WriteUInt32(0x600D);  // the next record
    CFrameWindowEntity window;
    // A leftover key shows that Load empties the second list even though version two stores none.
    window.secondList.Add(3);
    window.Load(archive);
    EXPECT_EQ(window.kind, 5);
    EXPECT_EQ(window.plans.ToText(), "[e: 2, 8]");
    EXPECT_EQ(window.secondList.ToText(), "[e: ]");
    std::uint32_t next = 0;
    archive.ReadUInt32(next);
    EXPECT_EQ(next, 0x600Du);
}

TEST(CFrameWindowEntity, OtherVersionsAreRefused)
{
    struct Case
    {
        std::uint32_t version;
        const char* text;
    };
    for (const Case& c : {Case{4, kNewerOrCorrupt}, Case{0, kNewerOrCorrupt}}) {
        CMemoryArchive archive;
        WriteHead(archive, c.version, 2);
        WriteList(archive, 0, {});
        WriteList(archive, 0, {});
        CFrameWindowEntity window;
        EXPECT_EQ(FailureText([&] { window.Load(archive); }), c.text) << c.version;
    }
    CMemoryArchive archive;
    WriteHead(archive, 1, 2);
    CFrameWindowEntity window;
    // Version 1 fails with an exception type of its own, while 0 and 4 are checked for one shared
    // message.
    EXPECT_THROW(window.Load(archive), CDeprecatedEntityException);
}
