#include "IGES/IGESAxialSurfaces.h"

#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "IGES/IGESRecordPtr.h"

namespace {
// Physically dependent on whatever trims them; hierarchy plays no part.
constexpr const char* kAxialStatus = "**01??**";

// The cone's layout, which the torus shares: two keys, two reals, one key.
struct SConeLayout
{
    CEntityKey& location;
    CEntityKey& axis;
    double& first;
    double& second;
    CEntityKey& reference;
};

void ReadConeLayout(IGESBase& entity, CIGESRecordPtr& record, const SConeLayout& fields)
{
    entity.RequireForm(0, 1);
    fields.location = record.ReadPointer();
    fields.axis = record.ReadPointer();
    fields.first = record.ReadReal();
    fields.second = record.ReadReal();
    fields.reference = entity.formNumber == 1 ? record.ReadPointer() : kNoEntity;
    entity.EndParameters(record);
}

void SaveConeLayout(IGESBase& entity, EntityArchive& archive, const SConeLayout& fields)
{
    archive.WriteValue(IGESBase::kClassVersion);
    entity.WriteIGESBase(archive);
    archive.WriteKey(fields.location).WriteKey(fields.axis);
    archive.WriteValue(fields.first).WriteValue(fields.second);
    archive.WriteKey(fields.reference);
}

void LoadConeLayout(IGESBase& entity, EntityArchive& archive, const SConeLayout& fields)
{
    ReadIGESClassVersion(archive);
    entity.ReadIGESBase(archive);
    archive.ReadKey(fields.location).ReadKey(fields.axis);
    archive.ReadValue(fields.first).ReadValue(fields.second);
    archive.ReadKey(fields.reference);
}
}  // namespace

bool IGESRightCircularCylindricalSurface::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, kAxialStatus);
}

bool IGESRightCircularCylindricalSurface::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    RequireForm(0, 1);
    LocationKey = record.ReadPointer();
    AxisKey = record.ReadPointer();
    Radius = record.ReadReal();
    ReferenceDirectionKey = formNumber == 1 ? record.ReadPointer() : kNoEntity;
    EndParameters(record);
    return true;
}

void IGESRightCircularCylindricalSurface::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteKey(LocationKey).WriteKey(AxisKey).WriteValue(Radius);
    archive.WriteKey(ReferenceDirectionKey);
}

void IGESRightCircularCylindricalSurface::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadKey(LocationKey).ReadKey(AxisKey).ReadValue(Radius);
    archive.ReadKey(ReferenceDirectionKey);
}

bool IGESRightCircularConicalSurface::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, kAxialStatus);
}

bool IGESRightCircularConicalSurface::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    ReadConeLayout(*this, record, {LocationKey, AxisKey, Radius, SemiAngle, ReferenceDirectionKey});
    return true;
}

void IGESRightCircularConicalSurface::Save(EntityArchive& archive)
{
    SaveConeLayout(*this, archive,
                   {LocationKey, AxisKey, Radius, SemiAngle, ReferenceDirectionKey});
}

void IGESRightCircularConicalSurface::Load(EntityArchive& archive)
{
    LoadConeLayout(*this, archive,
                   {LocationKey, AxisKey, Radius, SemiAngle, ReferenceDirectionKey});
}

bool IGESSphericalSurface::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, kAxialStatus);
}

bool IGESSphericalSurface::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    RequireForm(0, 1);
    LocationKey = record.ReadPointer();
    Radius = record.ReadReal();
    AxisKey = kNoEntity;
    ReferenceDirectionKey = kNoEntity;
    if (formNumber == 1) {
        AxisKey = record.ReadPointer();
        ReferenceDirectionKey = record.ReadPointer();
    }
    EndParameters(record);
    return true;
}

void IGESSphericalSurface::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteKey(LocationKey).WriteValue(Radius);
    archive.WriteKey(AxisKey).WriteKey(ReferenceDirectionKey);
}

void IGESSphericalSurface::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadKey(LocationKey).ReadValue(Radius);
    archive.ReadKey(AxisKey).ReadKey(ReferenceDirectionKey);
}

bool IGESToroidalSurface::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, kAxialStatus);
}

bool IGESToroidalSurface::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    ReadConeLayout(*this, record,
                   {LocationKey, AxisKey, MajorRadius, MinorRadius, ReferenceDirectionKey});
    return true;
}

void IGESToroidalSurface::Save(EntityArchive& archive)
{
    SaveConeLayout(*this, archive,
                   {LocationKey, AxisKey, MajorRadius, MinorRadius, ReferenceDirectionKey});
}

void IGESToroidalSurface::Load(EntityArchive& archive)
{
    LoadConeLayout(*this, archive,
                   {LocationKey, AxisKey, MajorRadius, MinorRadius, ReferenceDirectionKey});
}
