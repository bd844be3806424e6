#include "Tessellation/DrillingDataCollections.h"

#include "Database/EntityArchive.h"
#include "Tessellation/TessGeometryBase.h"

void CDrillingDataCollection::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    SaveTessCollectionRecord(archive);
}

void CDrillingDataCollection::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    LoadTessCollectionRecord(archive);
    completed = true;
}
