#include "PostProcessing/ResourceEntity.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"

void CResourceEntity::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kResourceVersion);
    CEntityBase::Save(archive);
}

void CResourceEntity::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != kResourceVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    CEntityBase::Load(archive);
}
