#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Core/MessageTable.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
struct SOldGrid
{
    std::vector<std::uint64_t> codes;
    std::int32_t kind = 0;
};

// The older linear record: version 2, the geometry part with a box of the
// given heights, a plain point list and the old grids.
void WriteVersion2(CMemoryArchive& archive, float zmin, float zmax,
                   const std::vector<Cxyz<float>>& points, const std::vector<SOldGrid>& grids)
{
    archive.WriteValue(std::int32_t{2});
    CTessGeometryBase geometry(kTypeTessBoundary);
    geometry.box = {static_cast<std::int32_t>(points.size()), 0, 10, 0, 10, zmin, zmax};
    geometry.WriteTessGeometryPart(archive);
    archive.WriteCount(points.size());
    for (const Cxyz<float>& p : points)
        archive.WriteValue(p.x).WriteValue(p.y).WriteValue(p.z);
    archive.WriteCount(grids.size());
    for (const SOldGrid& grid : grids) {
        CGrid old;
        for (const std::uint64_t code : grid.codes)
            old.codes.push_back(CGridVal::FromCode(code));
        old.userValue = grid.kind;
        old.Write(archive);
    }
}

const std::vector<Cxyz<float>> kPoints{{0, 0, 3}, {10, 0, 3}, {10, 10, 3}};
const std::vector<SOldGrid> kGrids{{{0, 1, 2, 0}, 7}, {{0, 0x5000000 | 1, 2}, 30}};

}  // namespace

TEST(CTessLinearBase, Version2RecordBecomesPointsAndPasses)
{
    struct SCase
    {
        const char* name;
        bool boundary;
        float zmax;
        bool planar;
    };
    const SCase cases[] = {
        {"flat boundary box", true, 3, true},
        {"tall boundary box", true, 4, false},
        {"horizontal area, tall box", false, 4, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryArchive archive;
        WriteVersion2(archive, 3, c.zmax, kPoints, kGrids);
        CTessBoundary boundary;
        CTessToolpathHorizontalArea area;
        CTessLinearBase& read = c.boundary ? static_cast<CTessLinearBase&>(boundary) : area;
        ASSERT_EQ(FailureText([&] { read.ReadTessLinearPart(archive); }), "<no exception>");
        EXPECT_EQ(archive.BytesLeft(), 0u);
        EXPECT_EQ(read.points.planar, c.planar);
        EXPECT_EQ(read.points.floats.size(), kPoints.size() * (c.planar ? 2 : 3));
        if (c.planar) {
            EXPECT_TRUE(read.points.HasZeroDirection());
            EXPECT_EQ(read.points.offset, 3);
        }
        EXPECT_EQ(read.points.Point(2), (Cxyz<float>{10, 10, 3}));
        ASSERT_EQ(read.passes.size(), 2u);
        EXPECT_EQ(read.passes[0].passKind, 7);
        EXPECT_EQ(read.passes[1].passKind, 30);
        EXPECT_EQ(CodesOf(read.passes[0]), kGrids[0].codes);
        EXPECT_EQ(CodesOf(read.passes[1]), kGrids[1].codes);
    }
}

TEST(CTessLinearBase, Version2RecordWithoutPointsOrWithHostileCounts)
{
    {
        SCOPED_TRACE("planar without points");
        CMemoryArchive archive;
        WriteVersion2(archive, 3, 3, {}, {});
        CTessToolpathHorizontalArea read;
        read.ReadTessLinearPart(archive);
        EXPECT_TRUE(read.points.planar);
        EXPECT_EQ(read.points.offset, 0);
        EXPECT_EQ(read.points.PointCount(), 0u);
    }
    // The counts are the last 8 bytes written before the list they count.
    for (const bool pointCount : {true, false}) {
        SCOPED_TRACE(pointCount ? "point count" : "grid count");
        CMemoryArchive archive;
        WriteVersion2(archive, 3, 3, pointCount ? std::vector<Cxyz<float>>{} : kPoints, {});
        std::vector<std::uint8_t> bytes(archive.BytesLeft());
        archive.Read(bytes.data(), bytes.size());
        const std::uint64_t hostile = std::uint64_t{1} << 40;
        const std::size_t at = pointCount ? bytes.size() - 16 : bytes.size() - 8;
        std::memcpy(bytes.data() + at, &hostile, sizeof hostile);
        CMemoryArchive corrupt;
        corrupt.Write(bytes.data(), bytes.size());
        CTessBoundary read;
        EXPECT_EQ(FailureText([&] { read.ReadTessLinearPart(corrupt); }),
                  MessageText(kMsgArchiveTooShort));
    }
}
