#include "Database/GeometryBase.h"

#include "Database/EntityArchive.h"

void CGeometryBase::Save(EntityArchive& archive)
{
    archive.WriteGeometryBase(*this);
}

void CGeometryBase::Load(EntityArchive& archive)
{
    archive.ReadGeometryBase(*this);
}

CEntityKey* CGeometryBase::GetKeyAddress()
{
    return OwnKeyAddress();
}

bool CGeometryBase::IsReversed()
{
    return false;
}
