#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Database/EntityStore.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
using PairList = std::vector<std::pair<std::int32_t, std::int32_t>>;

void WriteIntList(CMemoryArchive& archive, const std::vector<std::int32_t>& values)
{
    archive.WriteCount(values.size());
    for (const std::int32_t value : values)
        archive.WriteValue(value);
}

// A committed toolpath of the kind with one straight pass.
template <class Kind> CEntityKey AddToolpath(CEntityDatabase& database, std::int32_t type)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<Kind> toolpath(&database, type, key);
        MsArray points(true, 0, 0, 1);
        points.AppendPoint({0, 0, 1});
        points.AppendPoint({5, 0, 1});
        const CGridVal codes[] = {CGridVal(0), CGridVal(1)};
        toolpath->AppendPasses(points, ToStoredGrid(TGridC(codes, 2)));
        toolpath->RecomputeBox();
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

CEntityKey AddAreaClear(CEntityDatabase& database, CEntityKey companion)
{
    const CEntityKey key =
        AddToolpath<CTessToolpathAreaClear>(database, kTypeTessToolpathAreaClear);
    {
        CEntityHolderW<CTessToolpathAreaClear> toolpath;
        toolpath.Attach(&database, key);
        toolpath->companionKey = companion;
        toolpath->passPairs = {{0, 1}};
        toolpath->diameter = 12.5;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// The source's copy raised by 3 under toolpath number 9, into a new target.
CEntityKey OffsetCopy(CEntityDatabase& database, CEntityKey source)
{
    CEntityHolderR<CTessToolpath> held(&database, source);
    return held->CopyWithOffset(kNoEntity, 3, 9);
}

// A leaf kind's record is its version 1, then exactly its base's record;
// its offset copy has the type the kind copies to.
template <class Kind, class Base> void CheckLeafKind(std::int32_t type, std::int32_t copyType)
{
    Kind saved;
    saved.toolpathNumber = 6;
    CMemoryArchive archive;
    saved.Save(archive);
    std::int32_t version = 0;
    archive.ReadValue(version);
    EXPECT_EQ(version, 1);
    Base base;
    base.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(base.toolpathNumber, 6);

    CMemoryArchive again;
    saved.Save(again);
    Kind read;
    read.Load(again);
    EXPECT_EQ(again.BytesLeft(), 0u);
    EXPECT_EQ(read.toolpathNumber, 6);
    EXPECT_EQ(read.GetTypeNumber(), type);

    CEntityDatabase database;
    const CEntityKey source = AddToolpath<Kind>(database, type);
    const CEntityKey copy = OffsetCopy(database, source);
    CEntityHolderR<CTessToolpath> copied(&database, copy);
    EXPECT_EQ(copied->GetTypeNumber(), copyType);
    EXPECT_EQ(copied->toolpathNumber, 9);
    EXPECT_EQ(copied->points.offset, 4);
}
}  // namespace

TEST(CTessToolpathHorizontalArea, SavedFieldsReadBack)
{
    CTessToolpathHorizontalArea saved;
    saved.companionKey = 17;
    saved.passPairs = {{1, 4}, {2, 3}};
    saved.diameter = 8.25;
    saved.toolpathNumber = 6;
    CMemoryArchive archive;
    saved.Save(archive);
    CTessToolpathHorizontalArea read;
    read.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(read.companionKey, 17u);
    EXPECT_EQ(read.passPairs, saved.passPairs);
    EXPECT_EQ(read.diameter, 8.25);
    EXPECT_EQ(read.toolpathNumber, 6);
    EXPECT_TRUE(read.HasPassPair(1, 4));
    EXPECT_TRUE(read.HasReversePassPair(4, 1));
    EXPECT_FALSE(read.HasPassPair(4, 1));
}

TEST(CTessToolpathHorizontalArea, FirstVersionPassMapBecomesSortedPairs)
{
    CMemoryArchive archive;
    archive.WriteValue(std::int32_t{1});
    CTessToolpathWaterline().WriteTessToolpathWaterlinePart(archive);
    archive.WriteKey(3);
    archive.WriteCount(2);
    archive.WriteValue(std::int32_t{2});
    WriteIntList(archive, {5, 3});
    WriteIntList(archive, {9});
    archive.WriteValue(std::int32_t{1});
    WriteIntList(archive, {4});
    WriteIntList(archive, {});
    archive.WriteValue(2.5);
    archive.WriteCount(0);  // retired grids
    CTessToolpathHorizontalArea read;
    read.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(read.passPairs, (PairList{{1, 4}, {2, 3}, {2, 5}}));
    EXPECT_EQ(read.companionKey, 3u);
    EXPECT_EQ(read.diameter, 2.5);
}

TEST(CTessToolpathWaterline, OlderVersionsDropTheirRetiredWords)
{
    for (const std::int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        CMemoryArchive archive;
        archive.WriteValue(version);
        CTessToolpathMill().WriteTessToolpathMillPart(archive);
        for (int i = 0; i < (version == 1 ? 3 : 2); ++i)
            archive.WriteValue(std::int32_t{7});
        CTessToolpathWaterline read;
        read.Load(archive);
        EXPECT_EQ(archive.BytesLeft(), 0u);
    }
    CMemoryArchive newer;
    newer.WriteValue(std::int32_t{4});
    CTessToolpathWaterline read;
    EXPECT_EQ(FailureText([&] { read.Load(newer); }),
              "This archive was created with a newer version of the software or is corrupt. Some "
              "or all of the archive has not been read.");
}

TEST(CTessToolpathAreaClear, OffsetCopyCopiesTheCompanionToo)
{
    CEntityDatabase database;
    const CEntityKey companion = AddAreaClear(database, kNoEntity);
    const CEntityKey source = AddAreaClear(database, companion);
    const CEntityKey copy = OffsetCopy(database, source);
    CEntityHolderR<CTessToolpathAreaClear> raised(&database, copy);
    EXPECT_EQ(raised->GetTypeNumber(), kTypeTessToolpathAreaClear);
    EXPECT_EQ(raised->toolpathNumber, 9);
    EXPECT_EQ(raised->points.offset, 4);
    EXPECT_EQ(raised->passPairs, (PairList{{0, 1}}));
    EXPECT_EQ(raised->diameter, 12.5);
    ASSERT_NE(raised->companionKey, kNoEntity);
    ASSERT_NE(raised->companionKey, companion);
    CEntityHolderR<CTessToolpathAreaClear> companionCopy(&database, raised->companionKey);
    EXPECT_EQ(companionCopy->toolpathNumber, 9);
    EXPECT_EQ(companionCopy->points.offset, 4);
    EXPECT_EQ(companionCopy->companionKey, kNoEntity);
}

TEST(CTessToolpathKinds, LeafKindsWriteTheirVersionThenTheBaseRecordAndCopyToTheirType)
{
    {
        SCOPED_TRACE("imported");
        CheckLeafKind<CTessToolpathImported, CTessToolpathMill>(kTypeTessToolpathImported,
                                                                kTypeTessToolpathImported);
    }
    {
        SCOPED_TRACE("Z imported");
        CheckLeafKind<CTessToolpathZImported, CTessToolpathAreaClear>(kTypeTessToolpathZImported,
                                                                      kTypeTessToolpathZImported);
    }
    {
        SCOPED_TRACE("along curve");
        CheckLeafKind<CTessToolpathMachineAlongCurve, CTessToolpath>(
            kTypeTessToolpathMachineAlongCurve, kTypeTessToolpathMachineAlongCurve);
    }
    {
        SCOPED_TRACE("core roughing copies as area clear");
        CheckLeafKind<CTessToolpathCoreRoughing, CTessToolpathAreaClear>(
            kTypeTessToolpathCoreRoughing, kTypeTessToolpathAreaClear);
    }
}
