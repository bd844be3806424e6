#include "Geometry/GridC.h"

#include <algorithm>
#include <cassert>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"

namespace {
constexpr std::uint32_t kGridVersionOlder = 1;
constexpr std::uint32_t kGridVersion = 2;
constexpr std::uint32_t kCodeListGridVersionOlder = 1;
constexpr std::uint32_t kCodeListGridVersion = 2;

// The old marker kind: bit 24 without the arc-centre bit 26.
constexpr std::uint64_t kOldMarkerBit = 0x1000000;
constexpr std::uint64_t kArcCentreBit = 0x4000000;

std::uint64_t EntryPosition(const CGridVal& entry)
{
    return entry.code & CGridVal::kIndexMask;
}

// Whether position p of a run starting at point start names a point a code
// can hold; beyond it explicit entries would also collide, their position
// field being as wide as an index.
bool RunReaches(std::uint64_t start, std::uint64_t position)
{
    return start <= CGridVal::kMaxPointIndex && position <= CGridVal::kMaxPointIndex - start;
}

// What GetGridPoint relies on: plain form has a code a position; run form
// stays within the point indices and its entries lie inside it, in strictly
// increasing position order.
bool IsConsistent(const GridC& grid)
{
    if (!grid.run)
        return grid.values.size() == grid.count;
    if (grid.count != 0 && !RunReaches(grid.start, grid.count - 1))
        return false;
    if (grid.values.size() > grid.count)
        return false;
    std::uint64_t next = 0;
    for (const CGridVal& entry : grid.values) {
        if (EntryPosition(entry) < next || EntryPosition(entry) >= grid.count)
            return false;
        next = EntryPosition(entry) + 1;
    }
    return true;
}

bool ReadFlag(EntityArchive& archive)
{
    std::uint32_t flag = 0;
    archive.ReadUInt32(flag);
    return flag != 0;
}
}  // namespace

CGridVal GetGridPoint(FGridC& view, std::uint64_t position)
{
    assert(position < view.count);
    const bool closing = view.closed && position + 1 == view.count;
    if (!view.run)
        return view.values[closing ? 0 : position];

    const std::uint64_t entries = view.values.size();
    if (position == view.cursorPosition + 1) {
        if (view.cursorSlot < entries &&
            EntryPosition(view.values[view.cursorSlot]) == view.cursorPosition)
            ++view.cursorSlot;
        view.cursorPosition = position;
    } else if (position != view.cursorPosition) {
        view.cursorPosition = position;
        const auto first = std::lower_bound(
            view.values.begin(), view.values.end(), position,
            [](const CGridVal& entry, std::uint64_t p) { return EntryPosition(entry) < p; });
        view.cursorSlot = static_cast<std::uint64_t>(first - view.values.begin());
    }
    const std::uint64_t index = closing ? view.start : view.start + position;
    if (view.cursorSlot < entries && EntryPosition(view.values[view.cursorSlot]) == position)
        return CGridVal::FromCode(index | view.values[view.cursorSlot].UpperBits());
    return CGridVal::FromCode(index);
}

TGridC::TGridC(const CGridVal* codes, std::size_t n)
{
    const bool isClosed = n >= 2 && codes[0].PointIndex() == codes[n - 1].PointIndex();
    const std::size_t tested = n - (isClosed ? 1 : 0);
    bool consecutive = n == 0 || RunReaches(codes[0].PointIndex(), n - 1);
    for (std::size_t k = 1; consecutive && k < tested; ++k)
        consecutive = codes[k].PointIndex() == codes[k - 1].PointIndex() + 1;

    if (consecutive) {
        // The closing code's own index is never read: position n - 1 of a
        // closed grid reads start.
        for (std::size_t k = 0; k < n; ++k)
            Append(codes[k]);
    } else {
        run = false;
        start = codes[0].PointIndex();
        count = n;
        values.assign(codes, codes + n);
    }
    closed = isClosed;
}

void TGridC::Append(const CGridVal& value)
{
    if (count == 0)
        start = value.PointIndex();
    else if (!RunReaches(start, count))
        ThrowSourceLocationException("Geometry\\GridC", 114, kMsgGenericAlgorithmFailure);
    if (value.UpperBits() != 0)
        values.push_back(CGridVal::FromCode(value.UpperBits() | count));
    ++count;
}

void TGridC::AppendExplicit(const CGridVal& value)
{
    if (count == 0) {
        run = false;
        start = value.PointIndex();
    }
    values.push_back(value);
    ++count;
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
    if (!IsConsistent(read))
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
