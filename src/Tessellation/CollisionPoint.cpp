#include "Tessellation/CollisionPoint.h"

#include "Database/EntityArchive.h"

void CCollisionPoint::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessGeometryPart(archive);
    WriteFloatPoint(archive, position);
    WriteFloatPoint(archive, direction);
}

void CCollisionPoint::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTessGeometryPart(archive);
    position = ReadFloatPoint(archive);
    direction = ReadFloatPoint(archive);
}
