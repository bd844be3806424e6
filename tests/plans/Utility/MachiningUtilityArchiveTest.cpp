/*
 * Saves five kinds of plan into a memory archive and loads them back, checking the leading version
 * words and that an edited parameter text survives. The saved bytes are then reused with their
 * first word overwritten, so the version is the one difference between the record that loads and
 * those that are refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Database/DatabaseFactory.h"
#include "Database/MemoryArchive.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "plans/Framework/PlanBase.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
// The index counts 4-byte words, so index 1 reads bytes 4 to 7, which the buffer must hold. memcpy
// avoids reading an int32 through a byte pointer that may not be aligned.
std::int32_t FirstWord(const std::vector<std::uint8_t>& bytes, std::size_t index)
{
    std::int32_t word = 0;
    std::memcpy(&word, bytes.data() + 4 * index, 4);
    return word;
}

TEST(MachiningUtilityPlans, RecordIsVersionOneThenTheBaseRecordAndOtherVersionsAreRefused)
{
    struct SCase
    {
        std::int32_t kind;
        std::int32_t baseVersion;  // 0: the plain plan record follows
    };
    const SCase cases[] = {
        {5231, 5}, {5135, 5}, {5134, 5}, {5180, 0}, {5236, 5},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(c.kind);
        auto& plan = dynamic_cast<CPlanBase&>(*entity);
        plan.FindParameter(MachParam::ToolARotation)->defaultText = "12.5";
        CMemoryEntityArchive archive;
        plan.Save(archive);
        EXPECT_EQ(FirstWord(archive.Bytes(), 0), 1);
        if (c.baseVersion != 0) {
            EXPECT_EQ(FirstWord(archive.Bytes(), 1), c.baseVersion);
        }

        const std::unique_ptr<CEntityBase> loaded = CDatabaseFactory::Instance().Create(c.kind);
        CMemoryEntityArchive copy;
        // The reload reads a second archive, and the first keeps its bytes for the version cases
        // below.
        copy.Write(archive.Bytes().data(), archive.Bytes().size());
        loaded->Load(copy);
        // Nothing left over means that Load consumed exactly what Save wrote.
        EXPECT_EQ(copy.BytesLeft(), 0u);
        EXPECT_EQ(
            dynamic_cast<CPlanBase&>(*loaded).FindParameter(MachParam::ToolARotation)->defaultText,
            "12.5");

        // Both neighbours of 1 are refused, the lower 0 with the same text as the higher 2.
        for (const std::int32_t version : {0, 2}) {
            std::vector<std::uint8_t> bytes = archive.Bytes();
            std::memcpy(bytes.data(), &version, 4);
            CMemoryEntityArchive wrong;
            wrong.Write(bytes.data(), bytes.size());
            const std::unique_ptr<CEntityBase> refused =
                CDatabaseFactory::Instance().Create(c.kind);
            EXPECT_EQ(FailureText([&] { refused->Load(wrong); }), kArchiveNewerVersionText);
        }
    }
}
}  // namespace
