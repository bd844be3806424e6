/*
 * Saves, loads and reads what the derived records share: the display flag and two parameter
 * ranges. Save and Load must keep the same order, class version first, because values are read
 * back by position. ReadTrailer picks the layout by the words left, so a caller must have read its
 * own data before.
 */
#include "Kavrel/KVBase.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Kavrel/KVFileReader.h"
#include "Kavrel/KVRecordPtr.h"

namespace {
constexpr std::int32_t kOldVersion = 8996;
}  // namespace

void ReadKVClassVersion(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != KVBase::kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}

void KVBase::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    archive.WriteGeometryBase(*this);
    archive.WriteValue(static_cast<std::int32_t>(topLevel ? 1 : 0));
    archive.WriteValue(rangeStart1).WriteValue(rangeEnd1);
    archive.WriteValue(rangeStart2).WriteValue(rangeEnd2);
}

void KVBase::Load(EntityArchive& archive)
{
    ReadKVClassVersion(archive);
    archive.ReadGeometryBase(*this);
    std::int32_t flag = 0;
    archive.ReadValue(flag);
    topLevel = flag != 0;
    archive.ReadValue(rangeStart1).ReadValue(rangeEnd1);
    archive.ReadValue(rangeStart2).ReadValue(rangeEnd2);
}

void KVBase::ReadTrailer(CKVRecordPtr& record)
{
    // The oldest circles keep their range in the trailer's first two words.
    if (GetTypeNumber() == kTypeKVCircle && record.Reader() &&
        record.Reader()->Header().versionFlag == kOldVersion) {
        rangeStart2 = record.ReadReal();
        rangeEnd2 = record.ReadReal();
        record.SkipWords(13);
        return;
    }
    // A 20-word trailer holds six words some types use and six unread ones
    // before the common eight, a 15-word trailer seven unread ones.
    const std::size_t left = record.WordsLeftInSpan();
    // left keeps its first value, so the skips add up: 20 words skip 6 + 6, 15 skip 1 + 6 and 14
    // skip 6, each time leaving the common eight.
    if (left == 20)
        record.SkipWords(6);
    else if (left >= 15)
        record.SkipWords(1);
    if (left >= 14)
        record.SkipWords(6);
    // A shorter trailer is not an error; the ranges keep the values they had.
    if (left < 8)
        return;
    record.SkipWords(2);
    rangeStart1 = record.ReadReal();
    rangeEnd1 = record.ReadReal();
    rangeStart2 = record.ReadReal();
    rangeEnd2 = record.ReadReal();
    record.SkipWords(2);
}
