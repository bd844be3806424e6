#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include <functional>
#include <memory>

#include "Database/DatabaseFactory.h"
#include "Database/EntityStore.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Support/TestWorkPlanes.h"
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

namespace {
// The older records of the kinds that read more than one version, each
// holding toolpath number 6 and nothing else of note.
using OlderRecord = std::function<void(CMemoryArchive&)>;

void ToolpathPart(CMemoryArchive& archive)
{
    CTessToolpath toolpath;
    toolpath.toolpathNumber = 6;
    toolpath.WriteTessToolpathPart(archive);
}

OlderRecord ToolpathPartAfter(std::int32_t version, int retiredWords = 0)
{
    return [=](CMemoryArchive& archive) {
        archive.WriteValue(version);
        ToolpathPart(archive);
        for (int i = 0; i < retiredWords; ++i)
            archive.WriteValue(std::int32_t{-5});
    };
}

void WaterlinePart(CMemoryArchive& archive)
{
    archive.WriteValue(std::int32_t{3});
    archive.WriteValue(std::int32_t{1});
    ToolpathPart(archive);
}

struct SKind
{
    std::int32_t type;
    const char* name;
    std::function<bool(const CEntityBase&)> isClass;
    std::vector<OlderRecord> older;
};

template <class T> std::function<bool(const CEntityBase&)> Is()
{
    return [](const CEntityBase& entity) { return dynamic_cast<const T*>(&entity) != nullptr; };
}

std::vector<std::uint8_t> SavedBytes(CEntityBase& entity)
{
    CMemoryArchive archive;
    entity.Save(archive);
    std::vector<std::uint8_t> bytes(archive.BytesLeft());
    archive.Read(bytes.data(), bytes.size());
    return bytes;
}
}  // namespace

TEST(CTessToolpathKinds, EveryKindIsMadeByTheFactorySavesAndReadsItsOlderVersions)
{
    const SKind kinds[] = {
        {5037, "2D Stock Model Slice", Is<CTess2DStockModelSlice>(), {}},
        {5068, "Toolpath Mill (Imported)", Is<CTessToolpathImported>(), {}},
        {5069, "Toolpath Mill (Z Imported)", Is<CTessToolpathZImported>(), {}},
        {5070, "Toolpath Unclassified", Is<CTessToolpath>(), {[](CMemoryArchive& archive) {
             archive.WriteValue(std::int32_t{4});
             CTessLinearBase(5070).WriteTessLinearPart(archive);
             archive.WriteValue(std::int32_t{6});
         }}},
        {5072, "Toolpath Rapid", Is<CTessToolpathRapid>(), {ToolpathPartAfter(1)}},
        {5073,
         "Toolpath Rapid Break",
         Is<CTessToolpathRapidBreak>(),
         {[](CMemoryArchive& archive) {
              archive.WriteValue(std::int32_t{1});
              ToolpathPartAfter(1)(archive);
          },
          ToolpathPartAfter(2)}},
        {5076, "Toolpath Mill", Is<CTessToolpathMill>(), {}},
        {5077, "Toolpath Ramp Up", Is<CTessToolpathRampUp>(), {ToolpathPartAfter(1)}},
        {5078, "Toolpath Ramp Down", Is<CTessToolpathRampDown>(), {ToolpathPartAfter(1)}},
        {5088, "External toolpath", Is<CExternalToolpath>(), {ToolpathPartAfter(1, 1)}},
        {5089, "Drilling Toolpath", Is<CTessToolpathDrilling>(), {}},
        {5099, "Along Curve Toolpath", Is<CTessToolpathMachineAlongCurve>(), {}},
        {5113,
         "Toolpath Mill (Area Clear)",
         Is<CTessToolpathAreaClear>(),
         {[](CMemoryArchive& archive) {
             archive.WriteValue(std::int32_t{1});
             CTessToolpathHorizontalArea area;
             area.toolpathNumber = 6;
             area.WriteTessToolpathHorizontalAreaPart(archive);
             archive.WriteCount(1);  // retired pair lists: one list of one pair
             archive.WriteCount(1);
             archive.WriteValue(std::int32_t{0}).WriteValue(std::int32_t{1});
         }}},
        {5114,
         "Toolpath Mill (Horizontal Area)",
         Is<CTessToolpathHorizontalArea>(),
         {[](CMemoryArchive& archive) {
             archive.WriteValue(std::int32_t{2});
             WaterlinePart(archive);
             archive.WriteKey(0);
             archive.WriteCount(1);
             archive.WriteValue(std::int32_t{0}).WriteValue(std::int32_t{2});
             archive.WriteValue(4.0);
             archive.WriteCount(1);  // retired grids
             GridC().Write(archive);
             archive.WriteCount(0);  // retired pair lists
         }}},
        {5115,
         "Toolpath Mill (Waterline)",
         Is<CTessToolpathWaterline>(),
         {[](CMemoryArchive& archive) {
             archive.WriteValue(std::int32_t{1});
             archive.WriteValue(std::int32_t{1});  // the mill part
             ToolpathPart(archive);
             for (int i = 0; i < 3; ++i)
                 archive.WriteValue(std::int32_t{-5});
         }}},
        {5117, "Toolpath Mill (Core Roughing)", Is<CTessToolpathCoreRoughing>(), {}},
        {5249, "Toolpath Mill (Shallow)", Is<CTessToolpathShallow>(), {}},
        {5250, "Toolpath Mill (Steep)", Is<CTessToolpathSteep>(), {}},
    };
    for (const SKind& kind : kinds) {
        SCOPED_TRACE(kind.type);
        std::unique_ptr<CEntityBase> made = CDatabaseFactory::Instance().Create(kind.type);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(kind.isClass(*made));
        EXPECT_EQ(made->GetTypeNumber(), kind.type);
        EXPECT_EQ(GetEntityTypeName(kind.type), kind.name);

        auto& saved = dynamic_cast<CTessToolpath&>(*made);
        saved.toolpathNumber = 6;
        saved.sourceKey = 12;
        saved.points.AppendPoint({1, 2, 3});
        saved.passes.push_back(ToStoredGrid(TGridC()));
        const std::vector<std::uint8_t> bytes = SavedBytes(saved);
        CMemoryArchive archive;
        archive.Write(bytes.data(), bytes.size());
        std::unique_ptr<CEntityBase> read = CDatabaseFactory::Instance().Create(kind.type);
        read->Load(archive);
        EXPECT_EQ(archive.BytesLeft(), 0u);
        EXPECT_EQ(SavedBytes(*read), bytes);

        for (std::size_t i = 0; i < kind.older.size(); ++i) {
            SCOPED_TRACE(i);
            CMemoryArchive old;
            kind.older[i](old);
            std::unique_ptr<CEntityBase> loaded = CDatabaseFactory::Instance().Create(kind.type);
            ASSERT_EQ(FailureText([&] { loaded->Load(old); }), "<no exception>");
            EXPECT_EQ(old.BytesLeft(), 0u);
            EXPECT_EQ(dynamic_cast<CTessToolpath&>(*loaded).toolpathNumber, 6);
        }
    }
}

namespace {
// An entity of the retired type, which no class of the program makes.
class CRetiredSource : public CGeometryBase
{
public:
    CRetiredSource() : CGeometryBase(kTypeRetiredMoveSource) {}
};
}  // namespace

TEST(CTessToolpathRapid, FirstVersionDropsKeysOnlyForARetiredSource)
{
    CDatabaseFactory::Instance().Register(
        kTypeRetiredMoveSource,
        {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CRetiredSource>(); }, 0, 0,
         12});
    CEntityDatabase database;
    CEntityKey retired = kNoEntity;
    {
        CEntityHolderW<CEntityBase> created(&database, kTypeRetiredMoveSource, retired);
    }
    const CEntityKey other = AddToolpath<CTessToolpathMill>(database, kTypeTessToolpathMill);
    for (const bool fromRetired : {true, false}) {
        SCOPED_TRACE(fromRetired);
        CTessToolpath written;
        written.sourceKey = fromRetired ? retired : other;
        written.workPlaneKey = 33;
        CMemoryArchive archive(&database);
        archive.WriteValue(std::int32_t{1});
        written.WriteTessToolpathPart(archive);
        CTessToolpathRapid read;
        read.Load(archive);
        EXPECT_EQ(read.sourceKey, fromRetired ? kNoEntity : other);
        EXPECT_EQ(read.workPlaneKey, fromRetired ? kNoEntity : 33u);
    }
}

TEST(CTessToolpathKinds, OffsetCopyIntoANewTargetTakesTheKindsCopyType)
{
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {kTypeTessToolpathDrilling, kTypeTessToolpath},
        {kTypeTessToolpathRampUp, kTypeTessToolpath},
        {kTypeTessToolpathRampDown, kTypeTessToolpath},
        {kTypeTessToolpathRapid, kTypeTessToolpath},
        {kTypeTessToolpathRapidBreak, kTypeTessToolpath},
        {kTypeTessToolpathSteep, kTypeTessToolpathMill},
        {kTypeTessToolpathShallow, kTypeTessToolpathMill},
        {kTypeTess2DStockModelSlice, kTypeTessToolpathMill},
    };
    CEntityDatabase database;
    for (const auto& [type, copyType] : cases) {
        SCOPED_TRACE(type);
        const CEntityKey copy = OffsetCopy(database, AddToolpath<CTessToolpath>(database, type));
        CEntityHolderR<CTessToolpath> copied(&database, copy);
        EXPECT_EQ(copied->GetTypeNumber(), copyType);
        EXPECT_EQ(copied->toolpathNumber, 9);
        EXPECT_EQ(copied->points.offset, 4);
    }
}

TEST(CTessToolpathRampUp, FragsRampUpAndTheirImagesLieOnARampUp)
{
    CEntityDatabase database;
    const CEntityKey toolpath = AddToolpath<CTessToolpathRampUp>(database, kTypeTessToolpathRampUp);
    CEntityKey frag = kNoEntity;
    CreateFragOfToolpath(frag, database, toolpath, 0, true, {0, {}, 0}, true, {1, {}, 2}, false,
                         false, false);
    {
        CEntityHolderR<CToolpathFrag> made(&database, frag);
        EXPECT_EQ(made->moveClass, 3);
    }
    const CEntityKey plane = AddTestWorkPlane(database, {1, 0, 0, 5, 0});
    CEntityKey image = kNoEntity;
    {
        CEntityHolderR<CToolpathFrag> source(&database, frag);
        CEntityHolderW<CToolpathFrag> moved(&database, kTypeToolpathFrag, image);
        moved->TransformFrom(*source.Get(), plane, kNoEntity, 0.001, 0.001, {0, 0, 0, 1},
                             {0, 0, 0, 1});
    }
    database.GetEntityStore().CommitEntity(image);
    CEntityHolderR<CToolpathFrag> moved(&database, image);
    EXPECT_NE(moved->toolpathKey, toolpath);
    EXPECT_EQ(database.GetEntityStore().GetEntityType(moved->toolpathKey), kTypeTessToolpathRampUp);
    EXPECT_EQ(moved->moveClass, 3);
}

TEST(CTessToolpathHorizontalArea, AppendGeometryMeasuresTheFirstOuterLoop)
{
    // A circle of radius 5 in two half arcs, after a pass of another kind.
    MsArray points;
    for (const Cxyz<float>& p : std::vector<Cxyz<float>>{
             {5, 0, 0}, {0, 0, 0}, {-5, 0, 0}, {0, 0, 0}, {40, 40, 0}, {60, 40, 0}})
        points.AppendPoint(p);
    const CGridVal circleCodes[] = {CGridVal(0), CGridVal::FromCode(0x4000000 | 1), CGridVal(2),
                                    CGridVal::FromCode(0x4000000 | 3), CGridVal(0)};
    const CGridVal lineCodes[] = {CGridVal(4), CGridVal(5)};
    TGridC circle(circleCodes, 5);
    circle.passKind = CTessToolpathHorizontalArea::kOuterLoopPassKind;
    TGridC line(lineCodes, 2);
    line.passKind = 29;
    const FGridC grids[] = {FGridC(line), FGridC(circle)};
    CTessToolpathHorizontalArea area;
    area.AppendGeometry(FMsArray(points), grids, 5);
    EXPECT_DOUBLE_EQ(area.diameter, 10);
    EXPECT_EQ(area.sourceKey, 5u);

    // Without an outer loop the measure reads no pass and answers 0.
    const FGridC lineOnly[] = {FGridC(line)};
    CTessToolpathHorizontalArea open;
    open.diameter = 3;
    open.AppendGeometry(FMsArray(points), lineOnly, 5);
    EXPECT_EQ(open.diameter, 0);
}
