/*
 * Stores source entities in an archive and creates new ones in a database. Each record opens with
 * its own version number, and the derived record nests a whole CSourceEntity record, with a second
 * version, between its own version and its time stamp. Load must consume the fields in the order
 * Save wrote them.
 */
#include "Database/SourceEntity.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"

void CSourceEntity::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kRecordVersion);
    CEntityBase::Save(archive);
    archive.WriteString(text1).WriteString(text2).WriteString(text3);
    archive.WriteValue(scale);
}

void CSourceEntity::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != 1 && version != kRecordVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    archive.ReadEntityBase(*this);
    archive.ReadString(text1);
    if (version == kRecordVersion) {
        archive.ReadString(text2).ReadString(text3);
    } else {
        // A version 1 record holds only text1, so the others are emptied lest a reloaded object
        // keep old text.
        text2.clear();
        text3.clear();
    }
    archive.ReadValue(scale);
}

void CSolidWorksSourceEntity::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    CSourceEntity::Save(archive);
    archive.WriteValue(timeStamp);
}

void CSolidWorksSourceEntity::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    CSourceEntity::Load(archive);
    archive.ReadValue(timeStamp);
}

CEntityKey CreateSourceEntity(CEntityKey& key, CEntityDatabase& database, const CString& text1,
                              const CString& text2, const CString& text3, float scale)
{
    key = kNoEntity;
    {
        CEntityHolderW<CSourceEntity> source(&database, kTypeSourceEntity, key);
        source->text1 = text1;
        source->text2 = text2;
        source->text3 = text3;
        source->scale = scale;
    }
    // The inner block ends first, so the holder is destroyed before the entity is committed.
    database.GetEntityStore().CommitEntity(key);
    return key;
}
