#include "IGES/IGESBRepEntities.h"

#include "Core/LogFile.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityHelpers.h"
#include "IGES/IGESFile.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESRecordPtr.h"
#include "IGES/IGESTrimmingEntities.h"
#include "Templates/EntityHolder.h"

namespace {
// The one system whose solids point at the entry after their shell.
constexpr const char* kLateShellPointerSystem = "Veldra by Osterlind Systems Corporation";

}  // namespace

void ClearTopologyDirectory(IGESBase& entity, bool keepTransformation)
{
    entity.structureKey = kNoEntity;
    entity.lineFontKey = kNoEntity;
    entity.viewKey = kNoEntity;
    if (!keepTransformation)
        entity.SetTransformKey(kNoEntity);
    if (entity.colorNumber > 8)
        entity.colorNumber = 0;
    if (!entity.GetDatabase())
        return;
    CEntityAttributesHolderW attributes(entity);
    SetLineWeight(*attributes, 0);
}

bool IGESVertexList::CheckDirectoryEntry(CIGESFile& file)
{
    ClearTopologyDirectory(*this, false);
    if (GetDatabase()) {
        CEntityAttributesHolderW attributes(*this);
        attributes->level = 0;
    }
    return CheckStatus(file, "??01??**");
}

bool IGESVertexList::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    VertexCount = record.ReadCount(3);
    const auto n = static_cast<std::size_t>(VertexCount);
    VertexX.assign(n, 0);
    VertexY.assign(n, 0);
    VertexZ.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        VertexX[i] = record.ReadReal();
        VertexY[i] = record.ReadReal();
        VertexZ[i] = record.ReadReal();
    }
    EndParameters(record);
    CheckForm(1, 1, 1);
    return true;
}

void IGESVertexList::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteValue(VertexCount);
    for (const std::vector<double>* values : {&VertexX, &VertexY, &VertexZ})
        WriteRealArray(archive, *values);
}

void IGESVertexList::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadValue(VertexCount);
    for (std::vector<double>* values : {&VertexX, &VertexY, &VertexZ})
        ReadRealArray(archive, *values);
}

bool IGESEdgeList::CheckDirectoryEntry(CIGESFile& file)
{
    ClearTopologyDirectory(*this, false);
    return CheckStatus(file, "??01??01");
}

bool IGESEdgeList::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    EdgeCount = record.ReadCount(5);
    const auto n = static_cast<std::size_t>(EdgeCount);
    EdgeCurveKeys.assign(n, kNoEntity);
    StartVertexListKeys.assign(n, kNoEntity);
    StartVertexIndices.assign(n, 0);
    EndVertexListKeys.assign(n, kNoEntity);
    EndVertexIndices.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        EdgeCurveKeys[i] = record.ReadPointer();
        StartVertexListKeys[i] = record.ReadPointer();
        StartVertexIndices[i] = record.ReadInteger();
        EndVertexListKeys[i] = record.ReadPointer();
        EndVertexIndices[i] = record.ReadInteger();
    }
    EndParameters(record);
    CheckForm(1, 1, 1);
    return true;
}

void IGESEdgeList::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    for (std::size_t i = 0; i < EdgeCurveKeys.size(); ++i) {
        keys.Add(EdgeCurveKeys[i]);
        if (i < StartVertexListKeys.size())
            keys.Add(StartVertexListKeys[i]);
        if (i < EndVertexListKeys.size())
            keys.Add(EndVertexListKeys[i]);
    }
}

void IGESEdgeList::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteValue(EdgeCount);
    archive.WriteKeys(EdgeCurveKeys).WriteKeys(StartVertexListKeys);
    WriteIntArray(archive, StartVertexIndices);
    archive.WriteKeys(EndVertexListKeys);
    WriteIntArray(archive, EndVertexIndices);
}

void IGESEdgeList::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadValue(EdgeCount);
    archive.ReadKeys(EdgeCurveKeys).ReadKeys(StartVertexListKeys);
    ReadIntArray(archive, StartVertexIndices);
    archive.ReadKeys(EndVertexListKeys);
    ReadIntArray(archive, EndVertexIndices);
}

bool IGESShell::CheckDirectoryEntry(CIGESFile& file)
{
    ClearTopologyDirectory(*this, false);
    return CheckStatus(file, "????????");
}

bool IGESShell::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    FaceCount = record.ReadCount(2);
    const auto n = static_cast<std::size_t>(FaceCount);
    FaceKeys.assign(n, kNoEntity);
    FaceOrientations.assign(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        FaceKeys[i] = record.ReadPointer();
        FaceOrientations[i] = record.ReadInteger() != 0;
    }
    EndParameters(record);
    CheckForm(1, 1, 1);
    return true;
}

bool IGESShell::Resolve(MSet<CEntityKey>&)
{
    for (std::size_t i = 0; i < FaceKeys.size(); ++i) {
        if (FaceKeys[i] == kNoEntity)
            continue;
        CEntityHolderW<IGESFace> face;
        face.Attach(GetDatabase(), FaceKeys[i]);
        face->InShell = true;
        face->ShellOrientation = i < FaceOrientations.size() && FaceOrientations[i];
    }
    return true;
}

void IGESShell::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    for (const CEntityKey key : FaceKeys)
        keys.Add(key);
}

void IGESShell::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteValue(FaceCount);
    archive.WriteKeys(FaceKeys).WriteBits(FaceOrientations);
}

void IGESShell::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadValue(FaceCount);
    archive.ReadKeys(FaceKeys).ReadBits(FaceOrientations);
}

bool IGESManifoldSolidBRepObject::CheckDirectoryEntry(CIGESFile& file)
{
    ClearTopologyDirectory(*this, true);
    return CheckStatus(file, "????????");
}

bool IGESManifoldSolidBRepObject::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    const bool late = record.IGESFile()->Global().originatingSystem == kLateShellPointerSystem;
    const auto readShell = [&]() -> CEntityKey {
        if (!late)
            return record.ReadPointer();
        const std::int32_t number = record.ReadInteger();
        CIGESFile& file = *record.IGESFile();
        const CEntityKey key = file.LookupDirectoryNumber(number);
        if (key != kNoEntity &&
            GetDatabase()->GetEntityStore().GetEntityType(key) == kTypeIGESShell)
            return key;
        // The directory entry before: two records up.
        return number > 2 ? file.LookupDirectoryNumber(number - 2) : kNoEntity;
    };
    ShellKey = readShell();
    OuterShellOrientation = record.ReadInteger() != 0;
    VoidShellCount = record.ReadCount(2);
    const auto n = static_cast<std::size_t>(VoidShellCount);
    VoidShellKeys.assign(n, kNoEntity);
    VoidShellOrientations.assign(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        VoidShellKeys[i] = readShell();
        VoidShellOrientations[i] = record.ReadInteger() != 0;
    }
    EndParameters(record);
    CheckForm(0, 0, 0);
    return true;
}

bool IGESManifoldSolidBRepObject::CheckShell(CEntityKey key) const
{
    if (key == GetKey()) {
        LogMessage(kLogError, kMsgIGESSolidReferencesItself, sequenceNumber);
        return false;
    }
    if (key == kNoEntity || GetDatabase()->GetEntityStore().GetEntityType(key) != kTypeIGESShell) {
        LogMessage(kLogError, kMsgIGESSolidWithoutShell, sequenceNumber);
        return false;
    }
    return true;
}

bool IGESManifoldSolidBRepObject::Resolve(MSet<CEntityKey>&)
{
    if (!CheckShell(ShellKey))
        return false;
    for (const CEntityKey key : VoidShellKeys)
        if (!CheckShell(key))
            return false;
    return true;
}

void IGESManifoldSolidBRepObject::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Add(ShellKey);
    for (const CEntityKey key : VoidShellKeys)
        keys.Add(key);
}

void IGESManifoldSolidBRepObject::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteKey(ShellKey);
    WriteIGESFlag(archive, OuterShellOrientation);
    archive.WriteValue(VoidShellCount);
    archive.WriteKeys(VoidShellKeys).WriteBits(VoidShellOrientations);
    archive.WriteKeyList(KeyList);
}

void IGESManifoldSolidBRepObject::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadKey(ShellKey);
    ReadIGESFlag(archive, OuterShellOrientation);
    archive.ReadValue(VoidShellCount);
    archive.ReadKeys(VoidShellKeys).ReadBits(VoidShellOrientations);
    archive.ReadKeyList(KeyList);
}
