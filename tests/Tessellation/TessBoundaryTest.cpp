/*
 * Checks single tessellated boundaries: their records, how loops close, how a pass is cut into
 * frags and how a box becomes a boundary. Points and codes are kept apart: a code refers to a
 * point by index and carries signal or arc bits above it, and the helpers build both from plain
 * lists. Tests that need frags append a pass to a boundary in a database, commit it, and read back
 * the frags that refer to it by key. The last tests cover copied settings and the record of a
 * plain collection.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Core/ValueList.h"
#include "Database/EntityStore.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/TestEntities.h"
#include "Support/TestToolpaths.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"

namespace {
constexpr const char* kNewerVersion =
    "This archive was created with a newer version of the software or is corrupt. Some or all of "
    "the archive has not been read.";

// A grid over the codes, as the builders make one.
TGridC GridOf(const std::vector<std::uint64_t>& codes)
{
    // The codes are taken bit for bit, so a case can combine an index with a signal: kStop | 2 is
    // 0x40000002, point 2 with the -1 signal.
    std::vector<CGridVal> values;
    for (const std::uint64_t code : codes)
        values.push_back(CGridVal::FromCode(code));
    return TGridC(values.data(), values.size());
}

TMsArray PointsOf(const std::vector<Cxyz<float>>& points)
{
    TMsArray array;
    for (const Cxyz<float>& p : points)
        array.AppendPoint(p);
    return array;
}

// Bits 28-31 of a code: 4 is the -1 signal, 2 a signal of 0.
constexpr std::uint64_t kStop = 0x40000000;
constexpr std::uint64_t kInside = 0x20000000;

// Reduces a frag to its two end indices and two flags. The defaulted comparison lets a test
// compare whole vectors of them at once.
struct SFragSummary
{
    std::uint64_t start, end;
    bool closed, wrapped;
    bool operator==(const SFragSummary&) const = default;
};

// The frags of one pass over the points with the codes, in key order.
std::vector<SFragSummary> FragsOf(CEntityDatabase& database, const std::vector<Cxyz<float>>& points,
                                  const std::vector<std::uint64_t>& codes)
{
    CEntityKey key = kNoEntity;
    {
        // The boundary is filled under a write holder that is gone before the commit, and only
        // then opened for reading to make its frags.
        CEntityHolderW<CTessBoundary> boundary(&database, kTypeTessBoundary, key);
        MsArray stored;
        for (const Cxyz<float>& p : points)
            stored.AppendPoint(p);
        boundary->AppendPasses(stored, ToStoredGrid(GridOf(codes)));
    }
    database.GetEntityStore().CommitEntity(key);
    // The list is sorted, which gives the key order that the expected frags are listed in.
    EntityList keys(true);
    {
        CEntityHolderR<CTessBoundary> boundary(&database, key);
        boundary->CreateFragsForPass(keys, 0, false);
    }
    std::vector<SFragSummary> frags;
    for (const CEntityKey frag : keys.Elements()) {
        CEntityHolderR<CToolpathFrag> held(&database, frag);
        EXPECT_EQ(held->toolpathKey, key);
        frags.push_back({held->start.index, held->end.index, held->closed, held->wraps});
    }
    return frags;
}
}  // namespace

TEST(CTessBoundary, RecordRoundTripsLoopBoxKeysAndFlag)
{
    CTessBoundary written;
    written.AppendLoop(FMsArray(PointsOf({{0, 0, 3}, {2, 0, 3}, {2, 1, 3}})),
                       FGridC(GridOf({0, 1, 2})));
    written.sourceKey = 41;
    written.workPlaneKey = 42;
    written.toolpathNumber = 7;
    written.perpendicular = false;
    CMemoryArchive archive;
    written.Save(archive);
    CTessBoundary read;
    read.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(read.sourceKey, 41u);
    EXPECT_EQ(read.workPlaneKey, 42u);
    // The toolpath number is not part of the record, so the 7 is lost and the new object's 0
    // remains.
    EXPECT_EQ(read.toolpathNumber, 0);
    EXPECT_FALSE(read.perpendicular);
    ASSERT_EQ(read.points.PointCount(), 3u);
    EXPECT_TRUE(read.points.planar);
    // The loop was appended at Z 3 but comes back planar with Z 0, and the box agrees with that.
    EXPECT_EQ(read.points.Point(1), (Cxyz<float>{2, 0, 0}));
    ASSERT_EQ(read.passes.size(), 1u);
    EXPECT_EQ(CodesOf(read.passes[0]), (std::vector<std::uint64_t>{0, 1, 2}));
    EXPECT_EQ(read.box.count, 3);
    EXPECT_EQ(read.box.xmax, 2.0f);
    EXPECT_EQ(read.box.zmax, 0.0f);
}

TEST(CTessBoundary, NewBoundarySavesTheEmptyBox)
{
    CTessBoundary written;
    CMemoryArchive archive;
    written.Save(archive);
    CTessBoundary read;
    // The count is spoilt first, so the 0 below proves that Load overwrites the box and doesn't
    // just leave a fresh one.
    read.box.count = 9;
    read.Load(archive);
    EXPECT_EQ(read.box.count, 0);
    // An empty box has its limits crossed, a large minimum and a hugely negative maximum, and a
    // count of 0.
    EXPECT_EQ(read.box.xmin, 99999.99f);
    EXPECT_EQ(read.box.zmax, -8.88888e28f);
    EXPECT_TRUE(read.passes.empty());
    EXPECT_TRUE(read.perpendicular);
}

TEST(CTessBoundary, OlderGeometryRecordSkipsItsRetiredFields)
{
    CMemoryArchive archive;
    // Versions are nested from the outside in: the geometry part's number comes first, then those
    // of its bases, and then the fields.
    archive.WriteValue(std::int32_t{5});  // geometry part, version 5
    archive.WriteValue(std::int32_t{1});  // tessellation base
    archive.WriteUInt32(3);               // entity base
    archive.WriteKey(77);                 // source
    FloatBox box = EmptyFloatRange();
    box.Extend({1, 2, 3});
    box.Write(archive);
    archive.WriteKey(99);                    // retired key
    archive.WriteValue(std::int32_t{-1});    // retired word
    archive.WriteValue(std::int32_t{1234});  // what follows the part
    CTessGeometryBase read(kTypeTessBoundary);
    // A key is set beforehand to show that reading this version clears it, and that the retired 99
    // doesn't land in it.
    read.workPlaneKey = 5;
    read.ReadTessGeometryPart(archive);
    // Reading 1234 next shows that the part consumed both retired fields and nothing beyond them.
    // One field too few or too many would give another value.
    std::int32_t next = 0;
    archive.ReadValue(next);
    EXPECT_EQ(next, 1234);
    EXPECT_EQ(read.sourceKey, 77u);
    EXPECT_EQ(read.workPlaneKey, kNoEntity);
    EXPECT_EQ(read.box.count, 1);
    EXPECT_EQ(read.box.ymax, 2.0f);
}

TEST(CTessBoundary, UnknownVersionsAreRefused)
{
    struct Case
    {
        const char* name;
        std::int32_t boundary, toolpath, linear;
    };
    // Each case changes one number of the accepted set 5, 5, 3. The boundary's 4 is lower than
    // that and is still refused with the newer-version text.
    const Case cases[] = {
        {"boundary 4", 4, 5, 3},
        {"toolpath 6", 5, 6, 3},
        {"linear 4", 5, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryArchive archive;
        archive.WriteValue(c.boundary);
        archive.WriteValue(c.toolpath);
        archive.WriteValue(c.linear);
        CTessBoundary read;
        EXPECT_NE(FailureText([&] { read.Load(archive); }).find(kNewerVersion), std::string::npos);
    }
}

TEST(CTessBoundary, LoopClosesWhenItsEndsMeetInXY)
{
    struct Case
    {
        const char* name;
        Cxyz<float> last;
        bool closed;
        std::size_t points;
    };
    // Only X and Y count for closing: 5e-7 lies within the tolerance even with Z 4 apart, while
    // 1e-3 does not. When the loop closes, its last point is dropped, so four points become three,
    // but the pass still has four codes.
    const Case cases[] = {
        {"ends equal", {0, 0, 0}, true, 3},
        {"ends within 1e-6 in XY, apart in Z", {0, 5e-7f, 4}, true, 3},
        {"ends 1e-3 apart", {0, 1e-3f, 0}, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTessBoundary boundary;
        boundary.AppendLoop(FMsArray(PointsOf({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, c.last})),
                            FGridC(GridOf({0, 1, 2, 3})));
        ASSERT_EQ(boundary.passes.size(), 1u);
        EXPECT_EQ(boundary.passes[0].closed, c.closed);
        EXPECT_EQ(boundary.points.PointCount(), c.points);
        const std::vector<std::uint64_t> codes = CodesOf(boundary.passes[0]);
        EXPECT_EQ(codes.size(), 4u);
        // A closed loop's extra position reads the first point again.
        EXPECT_EQ(codes.back() & 0xFFFFF, c.closed ? 0u : 3u);
    }
}

TEST(CTessLinearBase, PassIsCutIntoFragsAtItsSignals)
{
    SCapturedLogDatabase captured;
    const std::vector<Cxyz<float>> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    struct Case
    {
        const char* name;
        std::vector<Cxyz<float>> points;
        std::vector<std::uint64_t> codes;
        std::vector<SFragSummary> frags;
    };
    // A code without signal bits counts as +1. A frag ends just before a -1 code and the next
    // starts at the last -1 code: with the stop at 2, the frags are 1 to 1 and 2 to 4. In the
    // closed case with stops at 2 and 3, one frag runs from 3 across the seam to 1, so its start
    // is greater than its end. Passes without a +1 signal, or without any length, give no frag.
    const Case cases[] = {
        {"open, all +1", line, {0, 1, 2, 3, 4}, {{1, 4, false, false}}},
        {"open, -1 in the middle",
         line,
         {0, 1, kStop | 2, 3, 4},
         {{1, 1, false, false}, {2, 4, false, false}}},
        {"0 signals stay inside",
         line,
         {0, kInside | 1, 2, kInside | 3, 4},
         {{1, 4, false, false}}},
        {"only 0 and -1 signals", line, {kStop | 0, kInside | 1, kStop | 2}, {}},
        {"two coincident codes", {{1, 1, 0}, {1, 1, 0}}, {0, 1}, {}},
        {"one code", line, {0}, {}},
        {"closed, all +1", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2, 0}, {{1, 1, true, true}}},
        {"closed, -1 stretch in the middle",
         line,
         {0, 1, kStop | 2, kStop | 3, 4, 0},
         {{3, 1, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FragsOf(captured.database, c.points, c.codes), c.frags);
    }
}

TEST(CTessBoundary, BoxBoundaryIsARectangleOrCircleAtHeightZero)
{
    SCapturedLogDatabase captured;
    FloatBox box = EmptyFloatRange();
    box.Extend({0, 0, 5});
    box.Extend({2, 1, 9});
    struct Case
    {
        const char* name;
        bool circle;
        std::vector<Cxyz<float>> points;
        std::vector<std::uint64_t> codes;
    };
    const std::uint64_t centre = CGridVal::kKindClockwiseArc;
    // The box spans 2 by 1 and both outlines run clockwise. The circle has its centre at (1, 0.5)
    // and radius 0.5, half the shorter side. It is made of four quarter arcs, so the centre is
    // stored at each odd index with the arc kind in its code, between end points such as (1.5,
    // 0.5) and (1, 0).
    const Case cases[] = {
        {"rectangle", false, {{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}}, {0, 1, 2, 3}},
        {"circle",
         true,
         {{1.5f, 0.5f, 0},
          {1, 0.5f, 0},
          {1, 0, 0},
          {1, 0.5f, 0},
          {0.5f, 0.5f, 0},
          {1, 0.5f, 0},
          {1, 1, 0},
          {1, 0.5f, 0}},
         {0, centre | 1, 2, centre | 3, 4, centre | 5, 6, centre | 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The returned key is that of a frag, and the boundary has to be fetched through its
        // toolpathKey.
        const CEntityKey frag = CreateBoxBoundary(captured.database, box, c.circle);
        ASSERT_NE(frag, kNoEntity);
        CEntityKey boundaryKey = kNoEntity;
        {
            CEntityHolderR<CToolpathFrag> held(&captured.database, frag);
            boundaryKey = held->toolpathKey;
            EXPECT_TRUE(held->closed);
        }
        CEntityHolderR<CTessBoundary> boundary(&captured.database, boundaryKey);
        std::vector<Cxyz<float>> points;
        for (std::size_t i = 0; i < boundary->points.PointCount(); ++i)
            points.push_back(boundary->points.Point(i));
        EXPECT_EQ(points, c.points);
        ASSERT_EQ(boundary->passes.size(), 1u);
        EXPECT_EQ(boundary->passes[0].passKind, 2);
        EXPECT_TRUE(boundary->passes[0].closed);
        std::vector<std::uint64_t> codes = CodesOf(boundary->passes[0]);
        ASSERT_EQ(codes.size(), c.codes.size() + 1);
        // The closing position reads the first point again.
        EXPECT_EQ(codes.back(), codes.front());
        codes.pop_back();
        EXPECT_EQ(codes, c.codes);
        // The source box reaches from Z 5 to 9, but none of that is carried over.
        EXPECT_EQ(boundary->box.zmax, 0.0f);
    }
}

TEST(CTessBoundaryCollection, SettingsCopyLeavesMembersAndExtent)
{
    CTessBoundaryCollection source;
    source.SetRotation(0.5, 0.25, -1);
    source.shaftProfile.Add(4.0);
    source.shaftProfileSet = true;
    CTessBoundaryCollection copy;
    // The copy's extent gets one point and the source's none, so a count of 1 afterwards shows
    // that the extent was left alone.
    copy.extent.Extend({1, 1, 1});
    copy.CopySettingsFrom(source);
    // The angles are read through the base class, which returns 0 for a plain collection, as the
    // last line of the test checks.
    const CTessCollection& asCollection = copy;
    EXPECT_EQ(asCollection.GetARotation(), 0.5);
    EXPECT_EQ(asCollection.GetBRotation(), 0.25);
    EXPECT_EQ(asCollection.GetCRotation(), -1);
    EXPECT_EQ(copy.toolMode, CTessBoundaryCollection::kModeRotationOnly);
    EXPECT_TRUE(copy.shaftProfileSet);
    EXPECT_EQ(copy.shaftProfile.Elements(), std::vector<double>{4.0});
    EXPECT_EQ(copy.extent.count, 1);
    copy.SetRotation(0, 0, 0);
    EXPECT_EQ(copy.shaftProfile.Elements(), std::vector<double>{4.0});
    EXPECT_EQ(CTessCollection().GetARotation(), 0.0);
}

TEST(CTessCollection, RecordKeepsMembersAndExtent)
{
    CTessCollection written;
    EntityList members;
    members.Add(12);
    members.Add(7);
    written.AddKeys(members);
    written.extent.Extend({1, 2, 3});
    // The second point moves only some limits: X falls to -1 and Y rises to 5, and the count
    // becomes 2.
    written.extent.Extend({-1, 5, 3});
    CMemoryArchive archive;
    written.Save(archive);
    CTessCollection read;
    read.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(read.GetMembers().Elements(), (std::vector<CEntityKey>{12, 7}));
    EXPECT_EQ(read.extent.count, 2);
    EXPECT_EQ(read.extent.xmin, -1.0f);
    EXPECT_EQ(read.extent.ymax, 5.0f);

    CMemoryArchive newer;
    newer.WriteValue(std::int32_t{2});
    EXPECT_NE(FailureText([&] { read.Load(newer); }).find(kNewerVersion), std::string::npos);
}
