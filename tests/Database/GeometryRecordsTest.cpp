/*
 * Checks the stored form of a point array by writing it to a memory archive and reading it back,
 * for planar and non-planar arrays. It pins the byte counts, including those of the counting
 * archive, and the older layout with its shorter count field. Records that are newer, cut short or
 * claim too many values must raise a set text. Several records are put together by hand, field by
 * field, so these tests also fix the order of the fields.
 */
#include "Database/GeometryRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Database/EntityArchiveCounter.h"
#include "Geometry/MsArray.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"

namespace {

MsArray TwoPoints(bool planar)
{
    MsArray array(planar, 0.6, 0.8, 2.5);
    array.AppendPoint({1, 2, 3});
    array.AppendPoint({4, 5, 6});
    return array;
}
}  // namespace

TEST(PointArrayRecord, TwoPointsWrite64BytesOr80Planar)
{
    for (const bool planar : {false, true}) {
        SCOPED_TRACE(planar);
        const MsArray array = TwoPoints(planar);
        // Both forms have version, flag, three doubles and an eight-byte count. Planar adds 24
        // bytes for the plane but stores two floats per point instead of three, so two points take
        // 16 bytes rather than 24.
        const std::size_t expected = planar ? 4 + 4 + 24 + 24 + 8 + 16 : 4 + 4 + 24 + 8 + 24;
        CMemoryArchive archive;
        array.Write(archive);
        EXPECT_EQ(archive.Bytes().size(), expected);
        EntityArchiveCounter counter(nullptr);
        array.Write(counter);
        EXPECT_EQ(counter.GetTotal(), expected);

        MsArray back;
        back.Read(archive);
        EXPECT_EQ(back.planar, planar);
        EXPECT_EQ(back.floats, array.floats);
        EXPECT_EQ(archive.BytesLeft(), 0u);
        if (planar) {
            EXPECT_EQ(back.directionCos, 0.6);
            EXPECT_EQ(back.directionSin, 0.8);
            EXPECT_EQ(back.offset, 2.5);
        }
        // Compared as a point, because a planar array keeps only two floats for it and has to work
        // out the position from its plane.
        EXPECT_EQ(GetArrayPoint(back, 1), GetArrayPoint(array, 1));
    }
}

TEST(PointArrayRecord, NonPlanarRecordKeepsTheArraysPlane)
{
    CMemoryArchive archive;
    TwoPoints(false).Write(archive);
    // Starts out planar with values of its own: the read must clear the flag, yet leave direction
    // and offset alone, as a non-planar record carries none.
    MsArray back(true, 1, 0, 9);
    back.Read(archive);
    EXPECT_FALSE(back.planar);
    EXPECT_EQ(back.directionCos, 1);
    EXPECT_EQ(back.offset, 9);
}

TEST(PointArrayRecord, OlderArchiveReadsAFourByteCount)
{
    // The false argument makes this an older archive; its count is written as four bytes, against
    // eight in the current form.
    CMemoryArchive older(nullptr, false);
    older.WriteUInt32(1).WriteUInt32(0);
    for (int i = 0; i < 3; ++i)
        older.WriteValue(0.0);
    older.WriteUInt32(3);
    for (const float f : {7.f, 8.f, 9.f})
        older.WriteValue(f);
    MsArray back;
    back.Read(older);
    EXPECT_EQ(back.floats, (std::vector<float>{7, 8, 9}));
    // Nothing left over shows that the count was not read as eight bytes, which would have taken
    // in the first float.
    EXPECT_EQ(older.BytesLeft(), 0u);
}

TEST(PointArrayRecord, BadRecordsRaise)
{
    MsArray back;
    CMemoryArchive newer;
    newer.WriteUInt32(2).WriteUInt32(0);
    EXPECT_EQ(FailureText([&] { back.Read(newer); }), kArchiveNewerVersionText);
    EXPECT_EQ(newer.BytesLeft(), 4u);  // refused before the flag

    // Cut anywhere inside the record: too short, never a partial success.
    CMemoryArchive whole;
    TwoPoints(true).Write(whole);
    // Runs from 0 to 79 bytes of an 80-byte record, so a cut falls inside and between all fields.
    for (std::size_t cut = 0; cut < whole.Bytes().size(); ++cut) {
        SCOPED_TRACE(cut);
        CMemoryArchive truncated;
        truncated.Write(whole.Bytes().data(), cut);
        EXPECT_EQ(FailureText([&] { back.Read(truncated); }), kArchiveTooShortText);
    }

    // A count far beyond the record is refused before the list is sized.
    CMemoryArchive huge;
    huge.WriteUInt32(1).WriteUInt32(0);
    for (int i = 0; i < 3; ++i)
        huge.WriteValue(0.0);
    // 2^61 floats of four bytes would need 2^63 bytes, so the count must be held against the bytes
    // left before memory is asked for.
    huge.WriteCount(std::uint64_t(1) << 61);
    EXPECT_EQ(FailureText([&] { back.Read(huge); }), kArchiveTooShortText);
}

TEST(PointArrayRecord, ThreeDoublesInOrder)
{
    CMemoryArchive archive;
    archive.WriteValue(1.5).WriteValue(-2.0).WriteValue(3.25);
    double three[3] = {};
    ReadThreeDoubles(archive, three);
    EXPECT_EQ(three[0], 1.5);
    EXPECT_EQ(three[1], -2.0);
    EXPECT_EQ(three[2], 3.25);
}
