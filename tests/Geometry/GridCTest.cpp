/*
 * Checks lists of vertex codes in their two forms, and the records that store them. In run form
 * the point indices count up from the start and only codes with something besides an index are
 * stored; in plain form each code is stored whole. A closed grid reads its first point again at
 * the last position. Most tests build a grid, read each position through a view with ReadAll and
 * compare the codes. The record tests also feed in older, corrupt and cut-off data and expect the
 * target grid to stay as it was.
 */
#include "Geometry/GridC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Database/GeometryRecords.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"

namespace {
constexpr std::int32_t kMinus = CGridVal::kFlagsClassMinus;

CGridVal Code(std::uint64_t code)
{
    return CGridVal::FromCode(code);
}

// Works on a copy of the view, since reading a point moves the cursor and the source is const.
std::vector<std::uint64_t> ReadAll(const FGridC& source)
{
    FGridC view(source);
    std::vector<std::uint64_t> codes;
    for (std::uint64_t p = 0; p < view.count; ++p)
        codes.push_back(GetGridPoint(view, p).code);
    return codes;
}

template <class Grid> std::vector<std::uint64_t> ReadAll(const Grid& grid)
{
    // This goes to the overload above, which the language prefers over the template for an FGridC
    // argument. Without that overload the call would recurse without end.
    return ReadAll(FGridC(grid));
}

// Hands over all codes at once, so the constructor picks the form; Append and AppendExplicit each
// lead to a fixed one.
TGridC FromCodes(const std::vector<std::uint64_t>& codes)
{
    std::vector<CGridVal> values;
    for (const std::uint64_t code : codes)
        values.push_back(Code(code));
    return TGridC(values.data(), values.size());
}

// Copies field by field, so a field added to both grid types has to be added here too, or the
// record tests would not see it.
GridC Persistent(const TGridC& grid)
{
    GridC persistent;
    persistent.passKind = grid.passKind;
    persistent.start = grid.start;
    persistent.count = grid.count;
    persistent.closed = grid.closed;
    persistent.run = grid.run;
    persistent.values.assign(grid.values.begin(), grid.values.end());
    return persistent;
}

// A version-2 record with the given fields and entries.
void WriteRecord(CMemoryArchive& archive, std::uint64_t start, std::uint64_t count, bool closed,
                 bool run, const std::vector<std::uint64_t>& entries)
{
    // Count and entries are written as given, with no check of one against the other, so a caller
    // can build records that contradict themselves.
    archive.WriteUInt32(2).WriteUInt32(25).WriteValue(start).WriteValue(count);
    archive.WriteUInt32(closed).WriteUInt32(run).WriteCount(entries.size());
    for (const std::uint64_t entry : entries)
        archive.WriteValue(entry);
}
}  // namespace

TEST(TGridC, AppendKeepsOnlyExplicitEntries)
{
    TGridC grid;
    EXPECT_EQ(grid.count, 0u);
    EXPECT_TRUE(grid.run);
    EXPECT_FALSE(grid.closed);
    // The first code only sets the start; being plain, it needs no entry.
    grid.Append(CGridVal(40));
    EXPECT_EQ(grid.start, 40u);
    EXPECT_TRUE(grid.values.empty());

    grid.Append(CGridVal(41, 0, kMinus));
    grid.Append(CGridVal(42));
    EXPECT_EQ(grid.count, 3u);
    ASSERT_EQ(grid.values.size(), 1u);
    // A stored entry holds its position in place of a point index. Reading adds the start back:
    // position 1 of a run from 40 gives index 41 with the flag kept.
    EXPECT_EQ(grid.values[0].code, 0x40000000u | 1);
    EXPECT_EQ(ReadAll(grid), (std::vector<std::uint64_t>{40, 0x40000000u | 41, 42}));

    // Later indices are not read: position 1 names start + 1.
    TGridC ignored;
    ignored.Append(CGridVal(40));
    ignored.Append(CGridVal(99, CGridVal::kKindClockwiseArc));
    EXPECT_EQ(ReadAll(ignored), (std::vector<std::uint64_t>{40, 0x4000000u | 41}));
}

TEST(TGridC, AppendExplicitMakesPlainForm)
{
    TGridC grid;
    grid.AppendExplicit(CGridVal(7));
    // Index 3 after 7 could not be part of a run, so each code must keep its own index. The start
    // is still the first code's index.
    grid.AppendExplicit(CGridVal(3, 0, kMinus));
    EXPECT_FALSE(grid.run);
    EXPECT_EQ(grid.start, 7u);
    EXPECT_EQ(ReadAll(grid), (std::vector<std::uint64_t>{7, 0x40000000u | 3}));
}

TEST(TGridC, ConstructionFromCodesChoosesTheCompactForm)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint64_t> codes;
        bool run, closed;
        std::uint64_t start;
        // The number of entries kept, which in run form is usually less than the number of codes.
        std::size_t stored;
        std::vector<std::uint64_t> reads;
    };
    // A repeat of the first index at the end closes the grid. In a closed run a flagged repeat
    // keeps its flag as an entry, while closed plain form reads the first code again, so
    // 0x40000005 comes back as 5. A single code does not close on itself. In the last case
    // position 2 of a run from 0xFFFFE would need index 0x100000, which does not fit 20 bits, so
    // the codes are stored plain although the grid is closed.
    const Case cases[] = {
        {"closed run", {10, 11, 12, 10}, true, true, 10, 0, {10, 11, 12, 10}},
        {"closed run with a flagged repeat",
         {10, 0x4000000 | 11, 0x40000000 | 10},
         true,
         true,
         10,
         2,
         {10, 0x4000000 | 11, 0x40000000 | 10}},
        {"gap makes plain", {10, 12, 13}, false, false, 10, 3, {10, 12, 13}},
        {"closed plain reads the first", {5, 9, 0x40000000 | 5}, false, true, 5, 3, {5, 9, 5}},
        {"single code", {0x4000000 | 8}, true, false, 8, 1, {0x4000000 | 8}},
        {"empty", {}, true, false, 0, 0, {}},
        {"run past the last index is plain",
         {0xFFFFE, 0xFFFFF, 0xFFFFE},
         false,
         true,
         0xFFFFE,
         3,
         {0xFFFFE, 0xFFFFF, 0xFFFFE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGridC grid = FromCodes(c.codes);
        EXPECT_EQ(grid.run, c.run);
        EXPECT_EQ(grid.closed, c.closed);
        EXPECT_EQ(grid.start, c.start);
        EXPECT_EQ(grid.count, c.codes.size());
        EXPECT_EQ(grid.values.size(), c.stored);
        EXPECT_EQ(ReadAll(grid), c.reads);
    }
}

TEST(TGridC, RunPastTheLastPointIndexIsRefused)
{
    TGridC grid;
    // Two positions use up 0xFFFFE and 0xFFFFF. The third would need 0x100000, so it is refused,
    // and the checks below show that the failed call changed neither count nor codes.
    grid.Append(CGridVal(0xFFFFE));
    grid.Append(CGridVal(0, 0, kMinus));
    EXPECT_EQ(
        MaskedLine(FailureText([&] { grid.Append(CGridVal(0, 0, kMinus)); }), "Geometry\\GridC"),
        "Generic algorithm failure. [exception thrown from Geometry\\GridC, line N.]");
    EXPECT_EQ(grid.count, 2u);
    EXPECT_EQ(ReadAll(grid), (std::vector<std::uint64_t>{0xFFFFE, 0x40000000u | 0xFFFFF}));
}

TEST(TGridC, CopyStaysOnTheSourcesHeap)
{
    TGridC grid = FromCodes({3, 0x40000000 | 4, 5});
    grid.passKind = 32;
    const TGridC copy(grid);
    // The codes would read the same from any heap, so the allocator has to be compared for itself.
    EXPECT_EQ(copy.values.get_allocator(), grid.values.get_allocator());
    EXPECT_EQ(copy.passKind, 32);
    EXPECT_EQ(ReadAll(copy), ReadAll(grid));
}

TEST(FGridC, CursorReadsInAnyOrderAsAFreshView)
{
    TGridC grid;
    // Multiples of 3 get a kind and multiples of 7 a flag, so stored entries lie at uneven
    // distances and the cursor must cope with positions that have none.
    for (std::uint64_t i = 0; i < 40; ++i)
        grid.Append(CGridVal(100 + i, i % 3 == 0 ? CGridVal::kKindClockwiseArc : 0,
                             i % 7 == 0 ? kMinus : 0));
    const std::vector<std::uint64_t> expected = ReadAll(grid);

    FGridC view(grid);
    for (const std::uint64_t p : {5, 6, 7}) {
        EXPECT_EQ(GetGridPoint(view, p).code, expected[p]);
        EXPECT_EQ(view.cursorPosition, p);
    }
    // A step back, then the same position again: neither may depend on where the cursor stood
    // before.
    EXPECT_EQ(GetGridPoint(view, 2).code, expected[2]);
    EXPECT_EQ(GetGridPoint(view, 2).code, expected[2]);

    std::mt19937 random(3);
    std::uniform_int_distribution<std::uint64_t> position(0, grid.count - 1);
    for (int i = 0; i < 500; ++i) {
        // Mostly forward steps, with jumps.
        const std::uint64_t p =
            i % 4 == 0 ? position(random) : std::min(view.cursorPosition + 1, grid.count - 1);
        // The step is capped at the last position, 39, so repeated reads at the end occur as well.
        EXPECT_EQ(GetGridPoint(view, p).code, expected[p]) << p;
    }
    EXPECT_EQ(grid.GetGridVal(3).code, expected[3]);
}

TEST(GridC, RecordRoundTripsWithLongAndShortCounts)
{
    GridC grid = Persistent(FromCodes({10, 0x4000000 | 11, 12, 0x40000000 | 10}));
    grid.passKind = 25;
    CMemoryArchive archive;
    grid.Write(archive);
    // Version 4, pass kind 4, start 8, count 8, closed 4, run 4, entry count 8, then two codes of
    // 8. Only positions 1 and 3 carry more than an index, and so only they are stored.
    EXPECT_EQ(archive.Bytes().size(), 4u + 4 + 8 + 8 + 4 + 4 + 8 + 2 * 8);
    GridC back;
    back.Read(archive);
    EXPECT_EQ(back.passKind, 25);
    EXPECT_EQ(back.start, 10u);
    EXPECT_TRUE(back.closed);
    EXPECT_TRUE(back.run);
    EXPECT_EQ(ReadAll(back), ReadAll(grid));

    // This archive holds counts, indices and codes in 4 bytes. No bytes may be left after reading:
    // a field read at 8 bytes would shift all that follow.
    CMemoryArchive older(nullptr, false);
    older.WriteUInt32(2).WriteUInt32(32).WriteUInt32(50).WriteUInt32(3);
    older.WriteUInt32(0).WriteUInt32(1).WriteUInt32(1).WriteUInt32(0x40000001);
    GridC fromOlder;
    fromOlder.Read(older);
    EXPECT_EQ(older.BytesLeft(), 0u);
    EXPECT_EQ(fromOlder.passKind, 32);
    EXPECT_EQ(ReadAll(fromOlder), (std::vector<std::uint64_t>{50, 0x40000000u | 51, 52}));
}

TEST(GridC, VersionOneRecordBuildsTheCompactForm)
{
    CMemoryArchive archive;
    // A version 1 record has no start, count or form, only the codes, the pass kind and a box. The
    // codes 0 to 3 must be recognised as a run from 0, and the box has to be read past to reach
    // the end of the record.
    archive.WriteUInt32(1).WriteCount(4);
    for (std::uint64_t code = 0; code < 4; ++code)
        archive.WriteValue(code);
    archive.WriteUInt32(25);
    FloatBox{1, 0, 0, 0, 0, 0, 0}.Write(archive);
    GridC grid;
    grid.Read(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_TRUE(grid.run);
    EXPECT_FALSE(grid.closed);
    EXPECT_EQ(grid.start, 0u);
    EXPECT_EQ(grid.count, 4u);
    EXPECT_TRUE(grid.values.empty());
    EXPECT_EQ(grid.passKind, 25);
}

TEST(GridC, BadRecordsRaiseAndLeaveTheGridAsItWas)
{
    const GridC original = Persistent(FromCodes({4, 0x40000000 | 5}));
    // Each try reads into a grid that already holds data, so a read that fails half way would show
    // up as changed codes.
    const auto expectRefused = [&](CMemoryArchive& archive, const char* text) {
        GridC grid = original;
        EXPECT_EQ(FailureText([&] { grid.Read(archive); }), text);
        EXPECT_EQ(grid.count, original.count);
        EXPECT_EQ(ReadAll(grid), ReadAll(original));
    };

    struct Case
    {
        const char* name;
        std::uint64_t start, count;
        bool run;
        std::vector<std::uint64_t> entries;
    };
    // A run of 2^40 positions needs no entries, so only a check against the index range can stop
    // it, and a run of 2 from 0xFFFFF would end at 0x100000. Entry positions must rise strictly
    // and stay below the count: position 3 is outside a run of 3, and two entries for position 1
    // are refused even though their upper bits differ.
    const Case corrupt[] = {
        {"plain count without its codes", 0, 5, false, {1, 2}},
        {"run longer than point indices", 0, std::uint64_t(1) << 40, true, {}},
        {"run starting too high", 0xFFFFF, 2, true, {}},
        {"entry beyond the run", 0, 3, true, {0x40000003}},
        {"entries out of order", 0, 3, true, {0x40000002, 0x40000001}},
        {"entries repeated", 0, 3, true, {0x40000001, 0x4000001}},
    };
    for (const Case& c : corrupt) {
        SCOPED_TRACE(c.name);
        CMemoryArchive archive;
        WriteRecord(archive, c.start, c.count, false, c.run, c.entries);
        expectRefused(archive, kArchiveCorruptText);
    }

    CMemoryArchive newer;
    newer.WriteUInt32(3);
    expectRefused(newer, kArchiveNewerVersionText);

    CMemoryArchive hugeCount;
    hugeCount.WriteUInt32(2).WriteUInt32(0);
    hugeCount.WriteValue(std::uint64_t(0)).WriteValue(std::uint64_t(3));
    // 2^62 codes of 8 bytes make 2^65, which wraps to 0 in 64 bits, so a size check that
    // multiplies would let this count through.
    hugeCount.WriteUInt32(0).WriteUInt32(0).WriteCount(std::uint64_t(1) << 62);
    expectRefused(hugeCount, kArchiveTooShortText);

    CMemoryArchive whole;
    original.Write(whole);
    // Tries each length from nothing to one byte short, so that the record ends once inside or
    // before each field.
    for (std::size_t cut = 0; cut < whole.Bytes().size(); ++cut) {
        SCOPED_TRACE(cut);
        CMemoryArchive truncated;
        truncated.Write(whole.Bytes().data(), cut);
        expectRefused(truncated, kArchiveTooShortText);
    }
}

TEST(CGrid, RecordRoundTripsAndVersionOneDropsOldMarkers)
{
    CGrid grid;
    // A version 2 record must give these codes back bit for bit; the same list read as version 1,
    // below, comes back changed.
    grid.codes = {Code(0x1000003), Code(0x50000000 | 0x1000003), Code(0x5000004)};
    grid.userValue = -7;
    grid.box.Extend({1, 2, 3});
    CMemoryArchive archive;
    grid.Write(archive);
    CGrid back;
    back.Read(archive);
    EXPECT_EQ(back.codes, grid.codes);
    EXPECT_EQ(back.userValue, -7);
    EXPECT_EQ(back.box.count, 1);

    CMemoryArchive older;
    older.WriteUInt32(1);
    WriteGridValList(older, grid.codes);
    older.WriteValue(std::int32_t(-7));
    grid.box.Write(older);
    back.Read(older);
    // From version 1 the bit 0x1000000 goes from 0x1000003 and 0x51000003, and the upper part
    // 0x50000000 of the second becomes 0x20000000. In 0x5000004 the same bit belongs to arc kind 5
    // and has to stay.
    EXPECT_EQ(back.codes, (std::vector<CGridVal>{Code(3), Code(0x20000003), Code(0x5000004)}));

    CMemoryArchive newer;
    newer.WriteUInt32(3);
    EXPECT_EQ(FailureText([&] { back.Read(newer); }), kArchiveNewerVersionText);
}
