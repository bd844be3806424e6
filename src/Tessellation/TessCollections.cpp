#include "Tessellation/TessCollections.h"

#include "Database/EntityArchive.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessGeometryBase.h"

namespace {
// The rotation triple's own record version.
constexpr std::int32_t kTripleVersion = 1;
// Tool kinds of the older tool record.
constexpr std::int32_t kLegacyKindNone = 0;
constexpr std::int32_t kLegacyKindRotationOnly = 4;
}  // namespace

CTessCollection::CTessCollection(std::int32_t typeNumber)
    : CEntityCollection(typeNumber), extent(EmptyFloatRange())
{
}

void CTessCollection::Save(EntityArchive& archive)
{
    SaveTessCollectionRecord(archive);
}

void CTessCollection::Load(EntityArchive& archive)
{
    LoadTessCollectionRecord(archive);
}

void CTessCollection::SaveTessCollectionRecord(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    SaveCollectionRecord(archive);
    extent.Write(archive);
}

void CTessCollection::LoadTessCollectionRecord(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    LoadCollectionRecord(archive);
    extent.Read(archive);
}

void CTessCollection::SaveVersionedRecord(EntityArchive& archive, std::int32_t version)
{
    archive.WriteValue(version);
    SaveTessCollectionRecord(archive);
}

void CTessCollection::LoadVersionedRecord(EntityArchive& archive, std::int32_t version)
{
    ReadClassVersion(archive, {version});
    LoadTessCollectionRecord(archive);
}

void CCompletableCollection::Load(EntityArchive& archive)
{
    LoadVersionedRecord(archive, kClassVersion);
    completed = true;
}

void CTessBoundaryCollection::SaveBoundaryCollectionRecord(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    SaveTessCollectionRecord(archive);
    toolGeometry.Save(archive);
    archive.WriteValue(kTripleVersion);
    archive.WriteValue(aRotation).WriteValue(bRotation).WriteValue(cRotation);
    WriteRealList(archive, shaftProfile);
    archive.WriteValue(toolMode);
}

void CTessBoundaryCollection::LoadBoundaryCollectionRecord(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, 2, kClassVersion});
    LoadTessCollectionRecord(archive);
    if (version == kClassVersion) {
        toolGeometry.Load(archive);
        std::int32_t tripleVersion = 0;
        archive.ReadValue(tripleVersion);
        if (tripleVersion != kTripleVersion)
            ThrowEntityArchiveException(kMsgArchiveNewerVersion);
        archive.ReadValue(aRotation).ReadValue(bRotation).ReadValue(cRotation);
        ReadRealList(archive, shaftProfile);
        archive.ReadValue(toolMode);
        shaftProfileSet = true;
        return;
    }
    CLegacyToolRecord legacy;
    legacy.Load(archive);
    toolMode = legacy.kind == kLegacyKindNone           ? kModeNone
               : legacy.kind == kLegacyKindRotationOnly ? kModeRotationOnly
                                                        : kModeToolRecorded;
    if (toolMode == kModeToolRecorded)
        toolGeometry.FromLegacyRecord(legacy);
    if (toolMode != kModeNone) {
        aRotation = legacy.rotation[0];
        bRotation = legacy.rotation[1];
        cRotation = legacy.rotation[2];
    }
    shaftProfile = legacy.secondList;
    shaftProfileSet = true;
    if (version == 1 && GetTypeNumber() == kTypeTessBoundaryCollection)
        CutMembersIntoFrags();
}

void CTessBoundaryCollection::CutMembersIntoFrags()
{
    EntityList frags(false);
    for (const CEntityKey member : GetMembers().Elements()) {
        CEntityHolderR<CTessBoundary> boundary(GetDatabase(), member);
        EntityList memberFrags(true);
        for (std::size_t pass = 0; pass < boundary->passes.size(); ++pass)
            boundary->CreateFragsForPass(memberFrags, pass, false);
        frags.Unite(memberFrags);
    }
    ClearKeys();
    extent = EmptyFloatRange();
    AddMembers(frags);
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
    toolGeometry = other.toolGeometry;
    aRotation = other.aRotation;
    bRotation = other.bRotation;
    cRotation = other.cRotation;
    shaftProfile = other.shaftProfile;
    shaftProfileSet = other.shaftProfileSet;
    toolMode = other.toolMode;
}

void CTessBoundaryCollection::CopySettings(const CEntityCollection& source)
{
    CopySettingsFrom(dynamic_cast<const CTessBoundaryCollection&>(source));
}

void CTessBoundaryCollection::SetRotation(double a, double b, double c)
{
    aRotation = a;
    bRotation = b;
    cRotation = c;
    toolGeometry = CToolGeometry();
    toolMode = kModeRotationOnly;
}

void CEditableBoundaryCollection::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    SaveBoundaryCollectionRecord(archive);
}

void CEditableBoundaryCollection::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    LoadBoundaryCollectionRecord(archive);
}

void AddCollectionMembers(CEntityCollection& collection, const MSet<CEntityKey>& keys)
{
    if (auto* tessellated = dynamic_cast<CTessCollection*>(&collection))
        tessellated->AddMembers(keys);
    else
        collection.AddKeys(keys);
}
