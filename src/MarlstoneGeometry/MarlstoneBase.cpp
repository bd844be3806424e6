/*
 * Stores and restores a base class and a coordinate system built on it, with each Load reading in
 * exactly the order its Save writes. The base's version word comes after the geometry base, but
 * the datum's comes first, ahead of the whole base record.
 */
#include "MarlstoneGeometry/MarlstoneBase.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"

namespace {
void ReadVersionOne(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != 1)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}
}  // namespace

void CMarlstoneBase::Save(EntityArchive& archive)
{
    archive.WriteGeometryBase(*this);
    archive.WriteUInt32(kClassVersion);
    archive.WriteValue(blankStatus).WriteValue(dependency);
}

void CMarlstoneBase::Load(EntityArchive& archive)
{
    archive.ReadGeometryBase(*this);
    ReadVersionOne(archive);
    archive.ReadValue(blankStatus).ReadValue(dependency);
}

void CMarlstoneDatum::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    CMarlstoneBase::Save(archive);
    // Twelve doubles, three to a vector; the order of this list is the stored order.
    for (const Cxyz<double>* v : {&xAxis, &yAxis, &zAxis, &origin})
        archive.WriteValue(v->x).WriteValue(v->y).WriteValue(v->z);
}

void CMarlstoneDatum::Load(EntityArchive& archive)
{
    ReadVersionOne(archive);
    CMarlstoneBase::Load(archive);
    for (Cxyz<double>* v : {&xAxis, &yAxis, &zAxis, &origin})
        archive.ReadValue(v->x).ReadValue(v->y).ReadValue(v->z);
}
