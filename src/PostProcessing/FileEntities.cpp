#include "PostProcessing/FileEntities.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"

namespace {
constexpr std::uint32_t kFileEntityVersion = 2;
constexpr std::uint32_t kDeprecatedFileEntityVersion = 1;

// Both file entities store their version and then the resource part; the
// file itself is never archived.
void SaveFileEntity(CResourceEntity& entity, EntityArchive& archive)
{
    archive.WriteUInt32(kFileEntityVersion);
    entity.CResourceEntity::Save(archive);
}

void LoadFileEntity(CResourceEntity& entity, EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version == kDeprecatedFileEntityVersion)
        ThrowDeprecatedEntityException();
    if (version != kFileEntityVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    entity.CResourceEntity::Load(archive);
}
}  // namespace

void CTapeFileEntity::Save(EntityArchive& archive)
{
    SaveFileEntity(*this, archive);
}

void CTapeFileEntity::Load(EntityArchive& archive)
{
    LoadFileEntity(*this, archive);
}

void CCLDFileEntity::Save(EntityArchive& archive)
{
    SaveFileEntity(*this, archive);
}

void CCLDFileEntity::Load(EntityArchive& archive)
{
    LoadFileEntity(*this, archive);
}
