#include "DETKGeometry/DETKBase.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"

namespace {
// Both records know one version only.
void ReadKnownVersion(EntityArchive& archive, std::uint32_t known)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != known)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}
}  // namespace

void CDETKBase::Save(EntityArchive& archive)
{
    archive.WriteDETKEntity(*this);
}

void CDETKBase::Load(EntityArchive& archive)
{
    archive.ReadDETKEntity(*this);
}

void CDETKCompositeCurveSegment::Save(EntityArchive& archive)
{
    archive.WriteDETKCompositeCurveSegment(*this);
}

void CDETKCompositeCurveSegment::Load(EntityArchive& archive)
{
    archive.ReadDETKCompositeCurveSegment(*this);
}

EntityArchive& EntityArchive::WriteDETKEntity(CDETKBase& entity)
{
    WriteUInt32(CDETKBase::kClassVersion);
    WriteGeometryBase(entity);
    return WriteValue(entity.blankedStatus).WriteValue(entity.subordinateFlag);
}

EntityArchive& EntityArchive::ReadDETKEntity(CDETKBase& entity)
{
    ReadKnownVersion(*this, CDETKBase::kClassVersion);
    ReadGeometryBase(entity);
    return ReadValue(entity.blankedStatus).ReadValue(entity.subordinateFlag);
}

EntityArchive& EntityArchive::WriteDETKCompositeCurveSegment(CDETKCompositeCurveSegment& segment)
{
    WriteUInt32(CDETKCompositeCurveSegment::kClassVersion);
    WriteDETKEntity(segment);
    WriteValue(segment.segmentValue1).WriteValue(segment.segmentValue2);
    return WriteKey(segment.parentCurve);
}

EntityArchive& EntityArchive::ReadDETKCompositeCurveSegment(CDETKCompositeCurveSegment& segment)
{
    ReadKnownVersion(*this, CDETKCompositeCurveSegment::kClassVersion);
    ReadDETKEntity(segment);
    ReadValue(segment.segmentValue1).ReadValue(segment.segmentValue2);
    return ReadKey(segment.parentCurve);
}

void CDETKCartesianTransformationOperator3D::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    archive.WriteDETKEntity(*this);
    for (const Cxyz<double>* v : {&firstAxis, &secondAxis, &localOrigin})
        archive.WriteValue(v->x).WriteValue(v->y).WriteValue(v->z);
    archive.WriteValue(scale);
    archive.WriteValue(thirdAxis.x).WriteValue(thirdAxis.y).WriteValue(thirdAxis.z);
}

void CDETKCartesianTransformationOperator3D::Load(EntityArchive& archive)
{
    ReadKnownVersion(archive, kClassVersion);
    archive.ReadDETKEntity(*this);
    for (Cxyz<double>* v : {&firstAxis, &secondAxis, &localOrigin})
        archive.ReadValue(v->x).ReadValue(v->y).ReadValue(v->z);
    archive.ReadValue(scale);
    archive.ReadValue(thirdAxis.x).ReadValue(thirdAxis.y).ReadValue(thirdAxis.z);
}
