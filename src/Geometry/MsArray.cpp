/*
 * Archives an MsArray by forwarding to the shared point-array record functions.
 */
#include "Geometry/MsArray.h"

#include "Geometry/PointArrayRecord.h"

void MsArray::Write(EntityArchive& archive) const
{
    WritePointArray(archive, *this);
}

void MsArray::Read(EntityArchive& archive)
{
    ReadPointArray(archive, *this);
}
