/*
 * Keeps a plan whose boundaries are held in an editable collection, so evaluating it only stamps
 * the output and computes no geometry. Load also accepts version 1 records and replaces their
 * output collection with an editable one holding the same members.
 */
#include "plans/Boundary/EditableBoundariesPlan.h"

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityStore.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessCollections.h"

CEditableBoundariesPlan::CEditableBoundariesPlan() : CBoundariesPlan(kTypeEditableBoundariesPlan)
{
    DeclareBoundaryToolParameters(*this);
    DeclareDisplayRotationParameters(*this);
}

void CEditableBoundariesPlan::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    CBoundariesPlan::Save(archive);
}

void CEditableBoundariesPlan::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != 1 && version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    CBoundariesPlan::Load(archive);
    // The conversion needs entities to read and create, so without a database the old key stays in
    // the record.
    if (version == 1 && archive.GetDatabase())
        ConvertVersion1Output(*archive.GetDatabase());
}

void CEditableBoundariesPlan::ConvertVersion1Output(CEntityDatabase& database)
{
    CPlanIORecord* output = nullptr;
    for (CPlanIORecord& record : Outputs())
        if (record.parameterId == static_cast<std::uint32_t>(kParamBoundaries)) {
            output = &record;
            break;
        }
    if (!output || output->key == kNoEntity)
        return;
    const CEntityKey old = output->key;
    // The block closes both holders before the new key is put in the record and the store commits
    // the collection.
    CEntityKey converted = kNoEntity;
    {
        CEntityHolderW<CEditableBoundaryCollection> collection(
            &database, static_cast<std::uint32_t>(kTypeEditableBoundaryCollection), converted);
        CEntityHolderR<CTessBoundaryCollection> source(&database, old);
        collection->CopySettingsFrom(*source);
        collection->AddKeys(source->GetMembers());
    }
    output->key = converted;
    CEntityStore& store = database.GetEntityStore();
    // Old and new collection now refer to the same attributes entity; no copy of it is made here.
    store.SetAttributesKey(converted, store.GetAttributesKey(old));
    // The run driver does not commit this kind's output: the collection
    // made here would otherwise never reach the archive.
    store.CommitEntity(converted);
}

bool EvaEditableBoundariesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    StampToolAndRotation();
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}
