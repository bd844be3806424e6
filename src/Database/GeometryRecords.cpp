#include "Database/GeometryRecords.h"

#include <algorithm>
#include <cstdint>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Geometry/FloatBox.h"
#include "Geometry/GridC.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"

namespace {
constexpr std::uint32_t kBoxVersionOlder = 1;
constexpr std::uint32_t kBoxVersion = 2;

constexpr std::size_t kLongCodeBytes = 8;
constexpr std::size_t kShortCodeBytes = 4;
constexpr std::size_t kGridValBlock = 256;

constexpr std::uint32_t kGridVersionOlder = 1;
constexpr std::uint32_t kGridVersion = 2;
constexpr std::uint32_t kCodeListGridVersionOlder = 1;
constexpr std::uint32_t kCodeListGridVersion = 2;

// The old marker kind: bit 24 without the arc-centre bit 26.
constexpr std::uint64_t kOldMarkerBit = 0x1000000;
constexpr std::uint64_t kArcCentreBit = 0x4000000;

constexpr std::uint32_t kPointArrayVersion = 1;
constexpr int kReservedDoubles = 3;

bool ReadFlag(EntityArchive& archive)
{
    std::uint32_t flag = 0;
    archive.ReadUInt32(flag);
    return flag != 0;
}
}  // namespace

void FloatBox::Write(EntityArchive& archive) const
{
    archive.WriteUInt32(kBoxVersion).WriteValue(count);
    archive.WriteValue(xmin).WriteValue(xmax).WriteValue(ymin).WriteValue(ymax);
    archive.WriteValue(zmin).WriteValue(zmax);
}

void FloatBox::Read(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != kBoxVersionOlder && version != kBoxVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    archive.ReadValue(count);
    archive.ReadValue(xmin).ReadValue(xmax).ReadValue(ymin).ReadValue(ymax);
    archive.ReadValue(zmin).ReadValue(zmax);
}

void CGridVal::Write(EntityArchive& archive) const
{
    archive.WriteValue(code);
}

void CGridVal::Read(EntityArchive& archive)
{
    if (archive.UsesLongCounts()) {
        archive.ReadValue(code);
        return;
    }
    std::uint32_t shortCode = 0;
    archive.ReadValue(shortCode);
    code = shortCode;
}

// A list holds plain values, stored as CGridVal::Write and Read store one,
// and goes through the archive in blocks: a toolpath holds a code per point,
// and a call per code was most of the time its record took to write or read.
void WriteGridValList(EntityArchive& archive, const std::vector<CGridVal>& values)
{
    archive.WriteCount(values.size());
    std::uint64_t block[kGridValBlock];
    for (std::size_t done = 0; done < values.size();) {
        const std::size_t n = std::min(kGridValBlock, values.size() - done);
        for (std::size_t i = 0; i < n; ++i)
            block[i] = values[done + i].code;
        archive.Write(block, n * sizeof block[0]);
        done += n;
    }
}

template <class TCode> void ReadGridValCodes(EntityArchive& archive, std::vector<CGridVal>& values)
{
    TCode block[kGridValBlock];
    for (std::size_t done = 0; done < values.size();) {
        const std::size_t n = std::min(kGridValBlock, values.size() - done);
        archive.Read(block, n * sizeof block[0]);
        for (std::size_t i = 0; i < n; ++i)
            values[done + i].code = block[i];
        done += n;
    }
}

void ReadGridValList(EntityArchive& archive, std::vector<CGridVal>& values)
{
    const bool longCodes = archive.UsesLongCounts();
    values.resize(archive.ReadBoundedCount(longCodes ? kLongCodeBytes : kShortCodeBytes));
    if (longCodes)
        ReadGridValCodes<std::uint64_t>(archive, values);
    else
        ReadGridValCodes<std::uint32_t>(archive, values);
}

void GridC::Write(EntityArchive& archive) const
{
    archive.WriteUInt32(kGridVersion).WriteValue(passKind);
    archive.WriteValue(start).WriteValue(count);
    archive.WriteUInt32(closed ? 1 : 0).WriteUInt32(run ? 1 : 0);
    WriteGridValList(archive, values);
}

void GridC::Read(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    GridC read;
    if (version == kGridVersion) {
        archive.ReadValue(read.passKind);
        archive.ReadCount(read.start).ReadCount(read.count);
        read.closed = ReadFlag(archive);
        read.run = ReadFlag(archive);
        ReadGridValList(archive, read.values);
    } else if (version == kGridVersionOlder) {
        std::vector<CGridVal> codes;
        ReadGridValList(archive, codes);
        const TGridC built(codes.data(), codes.size());
        archive.ReadValue(read.passKind);
        FloatBox dropped;
        dropped.Read(archive);
        read.start = built.start;
        read.count = built.count;
        read.closed = built.closed;
        read.run = built.run;
        read.values.assign(built.values.begin(), built.values.end());
    } else {
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    }
    if (!IsConsistentGrid(read))
        ThrowEntityArchiveException(kMsgArchiveCorrupt);
    *this = std::move(read);
}

void CGrid::Write(EntityArchive& archive) const
{
    archive.WriteUInt32(kCodeListGridVersion);
    WriteGridValList(archive, codes);
    archive.WriteValue(userValue);
    box.Write(archive);
}

void CGrid::Read(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != kCodeListGridVersion && version != kCodeListGridVersionOlder)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadGridValList(archive, codes);
    archive.ReadValue(userValue);
    box.Read(archive);
    if (version == kCodeListGridVersion)
        return;
    for (CGridVal& value : codes) {
        if ((value.code & kOldMarkerBit) != 0 && (value.code & kArcCentreBit) == 0)
            value.code = value.PointIndex() |
                         static_cast<std::uint64_t>(FlagBitsOfVertexClass(value.VertexClass()));
    }
}

void MsArray::Write(EntityArchive& archive) const
{
    WritePointArray(archive, *this);
}

void MsArray::Read(EntityArchive& archive)
{
    ReadPointArray(archive, *this);
}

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
        archive.ReadValue(array.directionCos).ReadValue(array.directionSin).ReadValue(array.offset);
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
