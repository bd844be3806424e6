/*
 * Moves toolpath positions to and from an archive as a bare run of fields with no names or lengths
 * between them, so a reader has to take them in exactly the order they were written. Both readers
 * share one index rule and one tail for the point and the code.
 */
#include "Machining/Toolpath/FragPosition.h"

#include "Database/EntityArchive.h"

std::uint64_t ReadArchiveIndex(EntityArchive& archive)
{
    if (archive.UsesLongCounts()) {
        std::uint64_t index = 0;
        archive.ReadValue(index);
        return index;
    }
    std::uint32_t index = 0;
    archive.ReadUInt32(index);
    return index;
}

namespace {
void ReadPointAndCode(EntityArchive& archive, FragPosition& position)
{
    archive.ReadValue(position.point.x).ReadValue(position.point.y).ReadValue(position.point.z);
    archive.ReadValue(position.code);
}
}  // namespace

void WriteFragPosition(EntityArchive& archive, const FragPosition& position)
{
    archive.WriteValue(position.index);
    archive.WriteValue(position.point.x).WriteValue(position.point.y).WriteValue(position.point.z);
    archive.WriteValue(position.code);
}

void ReadFragPosition(EntityArchive& archive, FragPosition& position)
{
    position.index = ReadArchiveIndex(archive);
    ReadPointAndCode(archive, position);
}

void ReadOldFragPosition(EntityArchive& archive, std::uint64_t& passIndex, FragPosition& position)
{
    // The pass index comes first in the stream; swapping these two reads would exchange pass and
    // vertex without raising anything.
    passIndex = ReadArchiveIndex(archive);
    position.index = ReadArchiveIndex(archive);
    ReadPointAndCode(archive, position);
}
