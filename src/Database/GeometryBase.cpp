#include "Database/GeometryBase.h"

#include "Core/TrivialOperations.h"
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

void CGeometryBase::CollectBoundaryKeys(MSet<CEntityKey>&)
{
    NoOperation();
}

bool CGeometryBase::IsReversed()
{
    return false;
}
