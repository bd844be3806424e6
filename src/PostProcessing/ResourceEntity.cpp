#include "PostProcessing/ResourceEntity.h"

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "Templates/TypedDtbObjectPtr.h"

namespace {
constexpr std::uint32_t kResourceVersion = 1;
constexpr std::uint32_t kFileEntityVersion = 2;
constexpr std::uint32_t kDeprecatedFileEntityVersion = 1;
}  // namespace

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

void CResourceEntity::SaveFileEntity(CResourceEntity& entity, EntityArchive& archive)
{
    archive.WriteUInt32(kFileEntityVersion);
    entity.CResourceEntity::Save(archive);
}

void CResourceEntity::LoadFileEntity(CResourceEntity& entity, EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version == kDeprecatedFileEntityVersion)
        ThrowDeprecatedEntityException();
    if (version != kFileEntityVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    entity.CResourceEntity::Load(archive);
}

void CloseRunResources(CEntityDatabase& database, MSet<CEntityKey>& keys)
{
    while (keys.Size() > 0) {
        const CEntityKey key = keys.Elements().front();
        try {
            CTypedDtbObjectPtrW<CResourceEntity> resource;
            resource.Attach(&database, key);
            resource->Close();
        } catch (const CException& error) {
            CLogFilePtr(kLogError, &database).AppendString(ExceptionText(error));
        }
        if (keys.IsSorted())
            keys.RemoveSorted(key);
        else
            keys.RemoveUnsorted(key);
    }
}
