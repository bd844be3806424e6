/*
 * Holds the shared first parts of the tessellated records, the readers that check versions and
 * skip retired fields, and the copying of attributes from one entity to another. A geometry record
 * nests the base part behind its own version, and reading branches on that version to consume
 * exactly the fields it was written with. A transformed entity starts here with copied attributes
 * and an empty box.
 */
#include "Tessellation/TessGeometryBase.h"

#include <cstdint>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Tessellation/EntityAttributeCopy.h"

namespace {
// Retired fields of older geometry records, read and dropped.
void SkipKeys(EntityArchive& archive, int count)
{
    for (int i = 0; i < count; ++i) {
        CEntityKey retired = kNoEntity;
        archive.ReadKey(retired);
    }
}

void SkipBytes(EntityArchive& archive, std::size_t count)
{
    // The buffer bounds count to 8; the calls below pass 8 and 4.
    std::uint8_t retired[8];
    archive.Read(retired, count);
}
}  // namespace

// Returns the version it found, so that a caller accepting several can branch on it.
std::int32_t ReadClassVersion(EntityArchive& archive, std::initializer_list<std::int32_t> accepted)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    for (const std::int32_t known : accepted)
        if (version == known)
            return version;
    ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}

void WriteFloatPoint(EntityArchive& archive, const Cxyz<float>& point)
{
    archive.WriteValue(point.x).WriteValue(point.y).WriteValue(point.z);
}

Cxyz<float> ReadFloatPoint(EntityArchive& archive)
{
    Cxyz<float> point{0, 0, 0};
    archive.ReadValue(point.x).ReadValue(point.y).ReadValue(point.z);
    return point;
}

FloatBox EmptyFloatRange()
{
    FloatBox box;
    box.xmin = box.ymin = box.zmin = kNoExtent.first;
    box.xmax = box.ymax = box.zmax = kNoExtent.second;
    return box;
}

void CTessBase::WriteTessBasePart(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    CEntityBase::Save(archive);
}

void CTessBase::ReadTessBasePart(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    archive.ReadEntityBase(*this);
}

// The order is the format: ReadTessGeometryPart must take the same fields in the same sequence.
void CTessGeometryBase::WriteTessGeometryPart(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessBasePart(archive);
    archive.WriteKey(sourceKey);
    box.Write(archive);
    archive.WriteKey(workPlaneKey);
}

void CTessGeometryBase::ReadTessGeometryPart(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, 2, 3, 4, 5, kClassVersion});
    ReadTessBasePart(archive);
    archive.ReadKey(sourceKey);
    // These bytes lie in front of the box, which would be misread if they were left in place.
    if (version == 1)
        SkipBytes(archive, 8);
    box.Read(archive);
    // Older records hold no work plane, so a key left from before the load must not survive.
    workPlaneKey = kNoEntity;
    // Each case consumes what follows the box in that version. Version 4, for example, drops two
    // keys and then 4 bytes.
    switch (version) {
    case 1:
    case 2:
        SkipKeys(archive, 1);
        break;
    case 3:
        SkipKeys(archive, 2);
        break;
    case 4:
        SkipKeys(archive, 2);
        SkipBytes(archive, 4);
        break;
    case 5:
        SkipKeys(archive, 1);
        SkipBytes(archive, 4);
        break;
    // Only version 6 gets here, as the check above refused the rest. A newer version needs a case
    // of its own.
    default:
        archive.ReadKey(workPlaneKey);
        break;
    }
}

void CTessGeometryBase::TransformFrom(const CEntityBase& source, const CEntityKey&,
                                      const CEntityKey&, double, double, const Quaternion&,
                                      const Quaternion&)
{
    // Done first, so that attributes that cannot be read leave the box and source key unchanged.
    CopyAttributesFrom(source);
    box = EmptyFloatRange();
    sourceKey = kNoEntity;
}

void CTessGeometryBase::CopyAttributesFrom(const CEntityBase& source)
{
    CEntityAttributesHolderR from;
    from.OpenForEntity(source);
    CopyEntityAttributes(from, *this);
}

void CopyEntityAttributes(CEntityAttributesHolderR& from, CEntityBase& to)
{
    // One after the other, so that no two attributes entities are held at once.
    CEntityAttributes values;
    values.CopySettingsFrom(*from);
    // The whole colour list: the copy's own length is decided on writing.
    values.colours.Assign(from->colours);
    // The caller's holder comes back released; the values live on in the local copy.
    from.Reset();
    // A shared attributes entity would change every entity of the type.
    CEntityAttributesHolderW written(to);
    written->CopySettingsFrom(values);
}

void CopyEntityAttributes(CEntityDatabase* database, CEntityKey key, CEntityBase& to)
{
    CEntityAttributesHolderR from;
    from.OpenByKey(database, key, true);
    CopyEntityAttributes(from, to);
}
