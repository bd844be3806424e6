/*
 * Checks the archive format of CResourceEntity byte for byte, by saving and reloading an entity
 * and by feeding it a hand-built archive that Load must refuse.
 */
#include "PostProcessing/ResourceEntity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Support/FailureText.h"
#include "Support/TestEntities.h"

namespace {
class CClosedResource : public CResourceEntity
{
public:
    CClosedResource() : CResourceEntity(9906) {}
    bool Close() override { return true; }
    void Discard() override {}
};

// Lays each word out low byte first whatever the host's byte order, so 3 becomes 03 00 00 00.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    return bytes;
}
}  // namespace

TEST(CResourceEntity, ArchivesOnlyItsVersions)
{
    CClosedResource resource;
    CMemoryArchive archive;
    resource.Save(archive);
    EXPECT_EQ(archive.Bytes(), Words({1, 3}));
    CClosedResource loaded;
    EXPECT_NO_THROW(loaded.Load(archive));
    // Load must consume all eight bytes that Save wrote, or whatever follows in an archive would
    // be read out of step.
    EXPECT_EQ(archive.BytesLeft(), 0u);
}

TEST(CResourceEntity, UnknownVersionIsRefused)
{
    CMemoryArchive archive;
    // Only the first word differs from what Save writes, 2 against 1, so the refusal comes from
    // that word.
    const std::vector<std::uint8_t> bytes = Words({2, 3});
    archive.Write(bytes.data(), bytes.size());
    CClosedResource loaded;
    EXPECT_EQ(FailureText([&] { loaded.Load(archive); }),
              "This archive was created with a newer version of the software or is corrupt. "
              "Some or all of the archive has not been read.");
}
