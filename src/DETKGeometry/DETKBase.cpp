#include "DETKGeometry/DETKBase.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"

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
    return WriteValue(entity.detkValue1).WriteValue(entity.detkValue2);
}

EntityArchive& EntityArchive::ReadDETKEntity(CDETKBase& entity)
{
    std::uint32_t version = 0;
    ReadUInt32(version);
    if (version != CDETKBase::kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadGeometryBase(entity);
    return ReadValue(entity.detkValue1).ReadValue(entity.detkValue2);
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
    std::uint32_t version = 0;
    ReadUInt32(version);
    if (version != CDETKCompositeCurveSegment::kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadDETKEntity(segment);
    ReadValue(segment.segmentValue1).ReadValue(segment.segmentValue2);
    return ReadKey(segment.parentCurve);
}
