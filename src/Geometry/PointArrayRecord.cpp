#include "Geometry/PointArrayRecord.h"

#include <cstdint>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Geometry/MsArray.h"

namespace {
constexpr std::uint32_t kPointArrayVersion = 1;
constexpr int kReservedDoubles = 3;
}  // namespace

void WritePointArray(EntityArchive& archive, const MsArray& array)
{
    archive.WriteUInt32(kPointArrayVersion).WriteUInt32(array.planar ? 1 : 0);
    for (int i = 0; i < kReservedDoubles; ++i)
        archive.WriteValue(0.0);
    if (array.planar)
        archive.WriteValue(array.directionCos)
            .WriteValue(array.directionSin)
            .WriteValue(array.offset);
    WriteFloatList(archive, array.floats);
}

void ReadPointArray(EntityArchive& archive, MsArray& array)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != kPointArrayVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    std::uint32_t planar = 0;
    archive.ReadUInt32(planar);
    array.planar = planar != 0;
    double reserved[kReservedDoubles];
    ReadThreeDoubles(archive, reserved);
    if (array.planar)
        archive.ReadValue(array.directionCos)
            .ReadValue(array.directionSin)
            .ReadValue(array.offset);
    ReadFloatList(archive, array.floats);
}

void WriteFloatList(EntityArchive& archive, const std::vector<float>& floats)
{
    archive.WriteCount(floats.size());
    if (!floats.empty())
        archive.Write(floats.data(), floats.size() * sizeof(float));
}

void ReadFloatList(EntityArchive& archive, std::vector<float>& floats)
{
    floats.resize(archive.ReadBoundedCount(sizeof(float)));
    if (!floats.empty())
        archive.Read(floats.data(), floats.size() * sizeof(float));
}

void ReadThreeDoubles(EntityArchive& archive, double* three)
{
    archive.ReadValue(three[0]).ReadValue(three[1]).ReadValue(three[2]);
}
