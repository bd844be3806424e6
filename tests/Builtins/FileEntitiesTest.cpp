/*
 * Checks how file entities pass through an archive: a memory archive is filled by Save or with
 * hand-made bytes, then read by Load.
 */
#include "PostProcessing/FileEntities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"
#include "Support/TestEntities.h"

namespace {
// Spells out each word as four bytes, lowest first, so the expected archive does not depend on the
// machine's byte order: 2 becomes 2, 0, 0, 0.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    return bytes;
}
}  // namespace

TEST(CTapeFileEntity, OpenFileIsArchivedAsVersionsOnlyAndReadBackClosed)
{
    CScratchFolder folder;
    CTapeFileEntity tape;
    ASSERT_TRUE(tape.File().Open(folder / "a.tap", false));
    CMemoryArchive archive;
    tape.Save(archive);
    // Twelve bytes in all, so neither the path nor the open state is stored.
    EXPECT_EQ(archive.Bytes(), Words({2, 1, 3}));
    CTapeFileEntity loaded;
    loaded.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_FALSE(loaded.File().IsOpen());
    // Closing an entity that has no open file counts as success.
    EXPECT_TRUE(loaded.Close());
}

TEST(CCLDFileEntity, OldAndUnknownVersionsAreRefused)
{
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        bool deprecated;
    };
    // The cases differ in the first word alone: 1 is refused as deprecated, 3 as too new.
    const Case cases[] = {{Words({1, 1, 3}), true}, {Words({3, 1, 3}), false}};
    for (const Case& c : cases) {
        CMemoryArchive archive;
        archive.Write(c.bytes.data(), c.bytes.size());
        CCLDFileEntity loaded;
        if (c.deprecated) {
            EXPECT_THROW(loaded.Load(archive), CDeprecatedEntityException);
        } else {
            EXPECT_EQ(FailureText([&] { loaded.Load(archive); }),
                      "This archive was created with a newer version of the software or is "
                      "corrupt. Some or all of the archive has not been read.");
        }
    }
}
