/*
 * Stores a frame window as a version number, the entity base, its kind and two key lists, and
 * reads it back from version 2 or from either layout of version 3. Both layouts of version 3 carry
 * the same number, so Load tells them apart by measuring the unread bytes before it consumes a
 * list. The macro writer at the end turns the window into a CreateFrameWindow call.
 */
#include "Dialogs/FrameWindowEntity.h"

#include <cstring>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/PlanMacroWriter.h"

void CFrameWindowEntity::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Unite(plans);
    keys.Unite(secondList);
}

namespace {

constexpr std::uint32_t kDeprecatedVersion = 1;
constexpr std::uint32_t kSingleListVersion = 2;
constexpr std::size_t kFlagBytes = sizeof(std::uint32_t);

// Whether the two key lists, each with or without its sorted flag, fill the
// unread record exactly.
bool ListsFillRecord(const EntityArchive::SUnreadRecord& record, bool withFlags)
{
    // Walks both lists by their counts without consuming anything. If counts, flags and keys take
    // 4 bytes each, lists of 2 and 1 keys fill 4+8+4+4 = 20 bytes without flags and 28 with them,
    // and only an exact fit counts.
    if (record.size < record.trailerBytes)
        return false;
    const std::size_t size = record.size - record.trailerBytes;
    const std::size_t head = (withFlags ? kFlagBytes : 0) + record.countBytes;
    std::size_t position = 0;
    for (int list = 0; list < 2; ++list) {
        if (size - position < head)
            return false;
        std::uint64_t count = 0;
        std::memcpy(&count, record.data + position + head - record.countBytes, record.countBytes);
        position += head;
        // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
        // overflowing. The caller has ruled out a key size of 0.
        if (count > (size - position) / record.keyBytes)
            return false;
        position += static_cast<std::size_t>(count) * record.keyBytes;
    }
    return position == size;
}

// Earlier builds of this program wrote version 3 without the lists' sorted
// flags, and their files name no writing version: a record that only the
// flagless layout fills is one of theirs.
bool HasFlaglessLists(EntityArchive& archive)
{
    EntityArchive::SUnreadRecord record;
    if (!archive.ViewUnreadRecord(record) || record.keyBytes == 0 || record.countBytes == 0 ||
        record.countBytes > sizeof(std::uint64_t))
        return false;
    // A record that fits both layouts is read as the one with flags.
    return !ListsFillRecord(record, true) && ListsFillRecord(record, false);
}

void ReadFlaglessList(EntityArchive& archive, EntityList& list)
{
    std::vector<CEntityKey> keys;
    archive.ReadKeys(keys);
    list.Clear();
    list.SetSorted(false);
    for (const CEntityKey key : keys)
        list.Add(key);
}

}  // namespace

void CFrameWindowEntity::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    CEntityBase::Save(archive);
    archive.WriteValue(kind);
    archive.WriteKeyList(plans);
    archive.WriteKeyList(secondList);
}

void CFrameWindowEntity::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version == kDeprecatedVersion)
        ThrowDeprecatedEntityException();
    if (version != kSingleListVersion && version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    archive.ReadEntityBase(*this);
    archive.ReadValue(kind);
    if (version == kSingleListVersion) {
        archive.ReadKeyList(plans);
        // Version 2 has a single number where the second list now stands; it is read only to move
        // past it.
        std::uint32_t unused = 0;
        archive.ReadUInt32(unused);
        secondList.Clear();
        secondList.SetSorted(false);
        return;
    }
    if (HasFlaglessLists(archive)) {
        ReadFlaglessList(archive, plans);
        ReadFlaglessList(archive, secondList);
        return;
    }
    archive.ReadKeyList(plans);
    archive.ReadKeyList(secondList);
}

bool WriteFrameWindowMacro(CPlanMacroWriter& writer, CEntityKey key)
{
    // The read lock is held until the list is written, because the plans are passed by reference.
    writer.BeginWriting(key);
    CEntityHolderR<CFrameWindowEntity> window(&writer.Database(), key);
    return writer.WriteListEntity(key, window->plans, "Frame window", "ekFrameWindow%u",
                                  "CreateFrameWindow", CString());
}
