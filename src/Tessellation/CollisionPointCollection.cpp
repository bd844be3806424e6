#include "Tessellation/CollisionPointCollection.h"

void CCollisionPointCollection::Save(EntityArchive& archive)
{
    SaveVersionedRecord(archive, kClassVersion);
    toolGeometry.Save(archive);
}

void CCollisionPointCollection::Load(EntityArchive& archive)
{
    LoadVersionedRecord(archive, kClassVersion);
    toolGeometry.Load(archive);
}
