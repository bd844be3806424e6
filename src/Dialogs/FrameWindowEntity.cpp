#include "Dialogs/FrameWindowEntity.h"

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

void CFrameWindowEntity::Save(EntityArchive& archive)
{
    CEntityBase::Save(archive);
    archive.WriteUInt32(kClassVersion);
    archive.WriteValue(kind);
    archive.WriteKeys(plans.Elements());
    archive.WriteKeys(secondList.Elements());
}

void CFrameWindowEntity::Load(EntityArchive& archive)
{
    archive.ReadEntityBase(*this);
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    archive.ReadValue(kind);
    for (EntityList* list : {&plans, &secondList}) {
        std::vector<CEntityKey> keys;
        archive.ReadKeys(keys);
        list->Clear();
        for (const CEntityKey key : keys)
            list->Add(key);
    }
}

bool WriteFrameWindowMacro(CPlanMacroWriter& writer, CEntityKey key)
{
    writer.BeginWriting(key);
    CEntityHolderR<CFrameWindowEntity> window(&writer.Database(), key);
    return writer.WriteListEntity(key, window->plans, "Frame window", "ekFrameWindow%u",
                                  "CreateFrameWindow", CString());
}
