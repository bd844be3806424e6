#include "Tessellation/TessCollections.h"

#include "Database/EntityArchive.h"
#include "Database/PendingEntity.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessGeometryBase.h"

CTessCollection::CTessCollection(std::int32_t typeNumber)
    : CEntityCollection(typeNumber), extent(EmptyFloatRange())
{
}

void CTessCollection::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    SaveCollectionRecord(archive);
    extent.Write(archive);
}

void CTessCollection::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    LoadCollectionRecord(archive);
    extent.Read(archive);
}

void CTessBoundaryCollection::Save(EntityArchive&)
{
    // Its record holds the tool geometry, which is not built yet: a
    // collection without it must never reach a file.
    RefusePendingEntitySave();
}

void CTessCollection::AddMembers(const MSet<CEntityKey>& keys)
{
    AddKeys(keys);
    for (const CEntityKey key : keys.Elements()) {
        CEntityHolderR<CEntityBase> member(GetDatabase(), key);
        if (const auto* geometry = dynamic_cast<const CTessGeometryBase*>(member.Get()))
            extent.Merge(geometry->box);
    }
}

void CTessCollection::AddMember(CEntityKey key)
{
    MSet<CEntityKey> one(kEntityType, false);
    one.Add(key);
    AddMembers(one);
}

void CTessBoundaryCollection::CopySettingsFrom(const CTessBoundaryCollection& other)
{
    aRotation = other.aRotation;
    bRotation = other.bRotation;
    cRotation = other.cRotation;
    shaftProfile = other.shaftProfile;
    shaftProfileSet = other.shaftProfileSet;
    toolMode = other.toolMode;
}

void CTessBoundaryCollection::SetRotation(double a, double b, double c)
{
    aRotation = a;
    bRotation = b;
    cRotation = c;
    shaftProfile.Clear();
    shaftProfileSet = false;
    toolMode = kModeRotationOnly;
}

void AddCollectionMembers(CEntityCollection& collection, const MSet<CEntityKey>& keys)
{
    if (auto* tessellated = dynamic_cast<CTessCollection*>(&collection))
        tessellated->AddMembers(keys);
    else
        collection.AddKeys(keys);
}
