/*
 * Checks the packed code of one vertex and how codes are archived. From the lowest bit up, a code
 * holds a 20-bit point index, a 4-bit factor level, the kind from bit 24 and flags above it that
 * give the vertex class. The first tests pack fields and read them back through the accessors; the
 * later ones write single codes and lists, with 8-byte values or the 4-byte ones of older
 * archives.
 */
#include "Geometry/GridVal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Database/GeometryRecords.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"

namespace {

// Takes finished bit patterns through FromCode, so nothing is packed on the way and a list can be
// compared code by code.
std::vector<CGridVal> Codes(std::initializer_list<std::uint64_t> codes)
{
    std::vector<CGridVal> values;
    for (const std::uint64_t code : codes)
        values.push_back(CGridVal::FromCode(code));
    return values;
}
}  // namespace

TEST(CGridVal, ConstructionPlacesIndexKindFlagsAndLevel)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::uint64_t index;
        std::int32_t kind, flags;
        double factor;
        std::uint64_t code;
        int level;
        int vertexClass;
    };
    // Level 0 stands for a factor of exactly 1, and NaN is stored the same way. Other factors get
    // a level from 1 to 15: negative ones go to 1 and those above two to 15. So 1.0000001 already
    // takes level 8, and 0.5 takes level 4, which is 0x400000 in place.
    const Case cases[] = {
        {"plain", 5, 0, 0, 1.0, 5, 0, 1},
        {"clockwise arc centre", 5, CGridVal::kKindClockwiseArc, 0, 1.0, 0x4000005, 0, 1},
        {"class -1 with a factor", 7, 0, 0x40000000, 0.5, 0x40400007, 4, -1},
        {"NaN factor", 7, 0, 0, nan, 7, 0, 1},
        {"just above one", 7, 0, 0, 1.0000001, 0x800007, 8, 1},
        {"negative factor", 7, 0, 0, -3, 0x100007, 1, 1},
        {"zero factor", 7, 0, 0, 0, 0x100007, 1, 1},
        {"factor two", 7, 0, 0, 2.0, 0xF00007, 15, 1},
        {"factor above two", 7, 0, 0, 9.0, 0xF00007, 15, 1},
        {"flag part 0x60000000", 1, 0, 0x60000000, 1.0, 0x60000001, 0, 0},
        {"largest index", 0xFFFFF, 0, 0, 1.0, 0xFFFFF, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CGridVal value(c.index, c.kind, c.flags, c.factor);
        EXPECT_EQ(value.code, c.code);
        EXPECT_EQ(value.FactorLevel(), c.level);
        EXPECT_EQ(value.VertexClass(), c.vertexClass);
        EXPECT_EQ(value.PointIndex(), c.index);
    }
}

TEST(CGridVal, FactorReadsBackAtLevelPrecision)
{
    struct Case
    {
        double factor;
        double reads;
    };
    // Levels 1 to 15 split 0..2 into bins 2/15 wide, and a level reads back as the middle of its
    // bin, (2 * level - 1) / 15. The factor 0.5 falls in bin 4, from 6/15 to 8/15, and reads 7/15.
    const Case cases[] = {
        {0.0, 1.0 / 15}, {0.5, 7.0 / 15},  {0.7, 11.0 / 15}, {0.99, 1.0},
        {1.0, 1.0},      {1.5, 23.0 / 15}, {2.0, 29.0 / 15}, {1.0000001, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        EXPECT_DOUBLE_EQ(CGridVal(3, 0, 0, c.factor).Factor(), c.reads);
    }
    // Every factor reads back within half a bin (1/15) of itself.
    for (int i = 0; i <= 200; ++i) {
        const double f = i / 100.0;
        // 1.0 has a level of its own and no bin; the table above checks it exactly.
        if (f == 1.0)
            continue;
        SCOPED_TRACE(f);
        // The ends of the range, 0 and 2, are off by the full 1/15, so the small slack is needed
        // for rounding.
        EXPECT_LE(std::abs(CGridVal(3, 0, 0, f).Factor() - f), 1.0 / 15 + 1e-12);
    }
}

TEST(CGridVal, KindAccessors)
{
    const CGridVal ccw(2, CGridVal::kKindCounterclockwiseArc);
    EXPECT_EQ(ccw.Kind(), 5);
    EXPECT_TRUE(ccw.IsArcCentre());
    EXPECT_TRUE(ccw.IsPlanarArcCentre());
    EXPECT_FALSE(ccw.IsVerticalArcCentre());
    const CGridVal lower(2, CGridVal::kKindLowerVerticalArc);
    EXPECT_TRUE(lower.IsArcCentre());
    EXPECT_TRUE(lower.IsVerticalArcCentre());
    const CGridVal marker(2, CGridVal::kKindMarker, 0x20000000);
    EXPECT_FALSE(marker.IsArcCentre());
    EXPECT_TRUE(marker.HasFlags());
    EXPECT_EQ(marker.FlagPart(), 0x20000000u);
    // Each class has one flag pattern for writing, but reading is wider: 0x60000000 also gives
    // class 0.
    EXPECT_EQ(FlagBitsOfVertexClass(1), 0);
    EXPECT_EQ(FlagBitsOfVertexClass(-1), 0x40000000);
    EXPECT_EQ(FlagBitsOfVertexClass(0), 0x20000000);
}

TEST(CGridVal, IndexBeyondTwentyBitsIsRefused)
{
    // One past the largest index. Packed without a check, it would read as index 0 with factor
    // level 1.
    EXPECT_EQ(MaskedLine(FailureText([] { CGridVal value(0x100000); }), "Geometry\\GridVal"),
              "Generic algorithm failure. [exception thrown from Geometry\\GridVal, line N.]");
}

TEST(CGridVal, ValueWritesEightBytesAndReadsFourFromOlderArchives)
{
    CMemoryArchive archive;
    CGridVal::FromCode(0x123456789ABull).Write(archive);
    EXPECT_EQ(archive.Bytes().size(), 8u);
    CGridVal back;
    back.Read(archive);
    EXPECT_EQ(back.code, 0x123456789ABull);

    // Bit 31 of an older 4-byte code stays in the low word: class 0, not -1.
    CMemoryArchive older(nullptr, false);
    older.WriteUInt32(0x80000003u);
    back.Read(older);
    // Widening the old code as a signed number would give 0xFFFFFFFF80000003 instead.
    EXPECT_EQ(back.code, 0x80000003ull);
    EXPECT_EQ(back.VertexClass(), 0);
}

TEST(CGridVal, CodeListRoundTrips)
{
    const std::vector<CGridVal> codes = Codes({1, 0x4000002, 0x40000003});
    CMemoryArchive archive;
    WriteGridValList(archive, codes);
    EXPECT_EQ(archive.Bytes().size(), 8u + 3 * 8);
    // The target starts with a code of its own, which shows that reading replaces the list and
    // does not add to it.
    std::vector<CGridVal> back = Codes({9});
    ReadGridValList(archive, back);
    EXPECT_EQ(back, codes);

    CMemoryArchive older(nullptr, false);
    older.WriteUInt32(2).WriteUInt32(0x4000005).WriteUInt32(6);
    ReadGridValList(older, back);
    EXPECT_EQ(back, Codes({0x4000005, 6}));

    CMemoryArchive empty;
    WriteGridValList(empty, {});
    ReadGridValList(empty, back);
    EXPECT_TRUE(back.empty());
}

TEST(CGridVal, CodeListCountBeyondRecordIsRefusedBeforeSizing)
{
    CMemoryArchive huge;
    huge.WriteCount(std::uint64_t(1) << 60);
    std::vector<CGridVal> back;
    // The count has to be held against the bytes left first; sizing the vector for 2^60 codes
    // would fail in the library with some other text.
    EXPECT_EQ(FailureText([&] { ReadGridValList(huge, back); }), kArchiveTooShortText);

    // Four codes of four bytes fit exactly; a fifth does not.
    CMemoryArchive older(nullptr, false);
    older.WriteUInt32(5);
    for (int i = 0; i < 4; ++i)
        older.WriteUInt32(i);
    EXPECT_EQ(FailureText([&] { ReadGridValList(older, back); }), kArchiveTooShortText);
}
