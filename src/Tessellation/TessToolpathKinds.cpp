#include "Tessellation/TessToolpathKinds.h"

#include "Database/EntityArchive.h"

void CTessToolpathMill::WriteTessToolpathMillPart(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessToolpathPart(archive);
}

void CTessToolpathMill::ReadTessToolpathMillPart(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTessToolpathPart(archive);
}

CEntityKey CTessToolpathMill::CopyWithOffset(CEntityKey target, double distance,
                                             std::int32_t toolpathNumber)
{
    if (target == kNoEntity)
        target = CreateCopyTarget<CTessToolpathMill>(kTypeTessToolpathMill);
    return CTessToolpath::CopyWithOffset(target, distance, toolpathNumber);
}
