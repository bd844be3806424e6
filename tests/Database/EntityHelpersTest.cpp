/*
 * Tests helper functions around entities: array storage in archives, the icon chosen for an
 * entity, source entities, reference checks of IGES entities and the record of a composite curve
 * segment. The icon tests build small chains of plans in a database, because a plan may show the
 * icon of the plan it works on. Entities made here are committed first and then reached through
 * holders by key.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityHelpers.h"
#include "DETKGeometry/DETKEntities.h"
#include "IGES/IGESNull.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanEntityHelpers.h"
#include "Database/SourceEntity.h"
#include "plans/Framework/PlanTestSupport.h"

namespace {
// The bytes of an array stored with a 4-byte count, as older archives hold it.
template <class T> void WriteShortCountArray(CMemoryArchive& archive, const std::vector<T>& values)
{
    archive.WriteUInt32(static_cast<std::uint32_t>(values.size()));
    for (const T value : values)
        archive.WriteValue(value);
}

CEntityKey MakeEntity(CEntityDatabase& database, std::int32_t type)
{
    CEntityKey key = kNoEntity;
    EXPECT_TRUE(database.CreateEntity(static_cast<std::uint32_t>(type), key));
    // CreateEntity leaves the entity uncommitted, so the maker has to do this step.
    database.GetEntityStore().CommitEntity(key);
    return key;
}
}  // namespace

TEST(EntityArchiveArrays, RealAndIntArraysRoundTripWithEitherCountWidth)
{
    const std::vector<double> reals = {0.5, -1e300, 3.0};
    // The smallest 32-bit value is written as a subtraction because 2147483648 itself does not fit
    // a 32-bit int.
    const std::vector<std::int32_t> ints = {7, -2147483647 - 1, 0, 42};

    CMemoryArchive longArchive;
    WriteRealArray(longArchive, reals);
    WriteIntArray(longArchive, ints);
    EXPECT_EQ(longArchive.Bytes().size(), 8 + 3 * 8 + 8 + 4 * 4u);
    std::vector<double> realsBack = {9.0};
    std::vector<std::int32_t> intsBack;
    // The inner call runs first and returns the archive, so the reals are read before the ints, as
    // they were written.
    ReadIntArray(ReadRealArray(longArchive, realsBack), intsBack);
    EXPECT_EQ(realsBack, reals);
    EXPECT_EQ(intsBack, ints);

    CMemoryArchive shortReals(nullptr, false);
    CMemoryArchive shortInts(nullptr, false);
    WriteShortCountArray(shortReals, reals);
    WriteShortCountArray(shortInts, ints);
    realsBack.clear();
    intsBack.clear();
    ReadRealArray(shortReals, realsBack);
    ReadIntArray(shortInts, intsBack);
    EXPECT_EQ(realsBack, reals);
    EXPECT_EQ(intsBack, ints);
}

TEST(EntityArchiveArrays, CountOfZeroEmptiesAndImpossibleCountRaises)
{
    CMemoryArchive empty;
    WriteIntArray(empty, {});
    std::vector<std::int32_t> values = {1, 2, 3};
    ReadIntArray(empty, values);
    EXPECT_TRUE(values.empty());

    CMemoryArchive lying;
    // The archive holds nothing but the count itself, so the reader must compare it with the bytes
    // left before it sizes the vector.
    lying.WriteCount(1u << 30);  // a billion reals in a stream of 8 bytes
    std::vector<double> reals;
    EXPECT_EQ(FailureText([&] { ReadRealArray(lying, reals); }), kArchiveTooShortText);
}

TEST(IntArraySetAt, GrowsWithZerosToReachTheIndex)
{
    std::vector<std::int32_t> values;
    // Index 5 in an empty array needs six elements, so five zeros come first. Index 1 then lies
    // inside and must not change the length.
    IntArraySetAt(values, 5, 9);
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 9}));
    IntArraySetAt(values, 1, 4);
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, 4, 0, 0, 0, 9}));
}

TEST(GetEntityImageIndex, IconOfTypePlanAndDrillingCycle)
{
    CEntityDatabase database;
    const CEntityKey curve = MakeEntity(database, 5012);
    const CEntityKey plan = MakeEntity(database, 5190);
    const CEntityKey drilling = MakeEntity(database, kTypeDrillingCyclePlan);
    // The icon depends on the key passed, not on this entity, which is the curve throughout the
    // test.
    CEntityHolderR<CEntityBase> any(&database, curve);
    const CEntityBase& entity = *any.Get();

    EXPECT_EQ(GetEntityImageIndex(entity, curve), 29);
    EXPECT_EQ(GetEntityImageIndex(entity, plan), 49);
    EXPECT_EQ(GetEntityImageIndex(entity, database.GetEntityStore().NewKey()), 0) << "unknown key";
    EXPECT_EQ(GetEntityImageIndex(entity, drilling), 113) << "a new plan spot drills (type 0)";
}

TEST(GetEntityImageIndex, PlansOverASourcePlanShowTheSourcesIcon)
{
    constexpr std::int32_t kSourcePlan = 6841;
    constexpr std::int32_t kMachiningPassesIn = 7088;
    CEntityDatabase database;
    // Makes a plan of the given kind whose given input refers to the source, and returns its key
    // so that plans can be stacked.
    const auto planOver = [&](std::int32_t kind, std::int32_t input, CEntityKey source) {
        const CEntityKey key = MakeEntity(database, kind);
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, key);
        BindOrDeclareInput(*plan, input, source);
        return key;
    };
    const CEntityKey curves = MakeEntity(database, kTypeCurveTessellationPlan);
    const CEntityKey area = MakeEntity(database, kTypeAreaClearancePassesPlan);
    const CEntityKey select = planOver(kTypeSelectPlan, kSourcePlan, curves);
    // Resolving this one takes two steps, to the inner select plan and on to the curve plan, whose
    // icon is 49.
    const CEntityKey selectOfSelect = planOver(kTypeSelectPlan, kSourcePlan, select);
    const CEntityKey editing = planOver(kTypeToolpathEditingPlan, kSourcePlan, curves);
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, editing);
        // The editing plan now has two inputs that lead to different icons, 49 through the curves
        // and 62 through the area passes. The passes input must win.
        BindOrDeclareInput(*plan, kMachiningPassesIn, area);
    }
    CEntityHolderR<CEntityBase> any(&database, curves);

    struct Case
    {
        const char* name;
        CEntityKey key;
        std::int32_t type;
        std::int32_t icon;
    };
    const Case cases[] = {
        {"select plan", select, kTypeCurveTessellationPlan, 49},
        {"through two select plans", selectOfSelect, kTypeCurveTessellationPlan, 49},
        {"editing follows its passes, not its first input", editing, kTypeAreaClearancePassesPlan,
         62},
        {"a plan of its own", area, kTypeAreaClearancePassesPlan, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked through the curve plan's holder, but for the key of the case.
        EXPECT_EQ(any->ResolvePlanType(c.key), c.type);
        EXPECT_EQ(GetEntityImageIndex(*any, c.key), c.icon);
    }
}

TEST(GetDrillingCycleImageIndex, CycleTypesZeroToEightHaveTheirOwnIcon)
{
    // Types 0 to 8 map to 113 plus the type, so 8 gives 121. Both neighbours of that range and a
    // missing type fall back to 105.
    EXPECT_EQ(DrillingCycleImageIndex(0), 113);
    EXPECT_EQ(DrillingCycleImageIndex(3), 116);
    EXPECT_EQ(DrillingCycleImageIndex(8), 121);
    EXPECT_EQ(DrillingCycleImageIndex(9), 105);
    EXPECT_EQ(DrillingCycleImageIndex(-1), 105);
    EXPECT_EQ(DrillingCycleImageIndex(std::nullopt), 105);
}

TEST(CreateSourceEntity, StoresTheTextsAndScaleAndCommits)
{
    CEntityDatabase database;
    CEntityKey key = 12345;
    const CEntityKey answered = CreateSourceEntity(key, database, "part.igs", "CAD 7", "mm", 25.4f);
    // The new key comes back twice, as the result and in the argument, whose old value 12345 is
    // overwritten.
    EXPECT_EQ(answered, key);
    EXPECT_NE(key, 12345u) << "always a new key";
    EXPECT_TRUE(database.GetEntityStore().IsCommitted(key));
    CEntityHolderR<CSourceEntity> source(&database, key);
    EXPECT_EQ(source->text1, "part.igs");
    EXPECT_EQ(source->text2, "CAD 7");
    EXPECT_EQ(source->text3, "mm");
    EXPECT_EQ(source->scale, 25.4f);
}

TEST(IGESBase, ReferenceChecksKeepOnlyTheExpectedIGESType)
{
    CEntityDatabase database;
    const CEntityKey lineFont = MakeEntity(database, 304);
    const CEntityKey view402 = MakeEntity(database, 402);
    const CEntityKey view410 = MakeEntity(database, 410);
    const CEntityKey view404 = MakeEntity(database, 404);
    ASSERT_EQ(database.GetEntityStore().GetEntityType(lineFont), kTypeIGESNull);
    CEntityHolderR<IGESNull> checker(&database, lineFont);

    struct Case
    {
        const char* name;
        CEntityKey key;
        std::int32_t expected;
        bool kept;
    };
    // A reference is kept when the entity stands for the expected IGES type. A mismatch or an
    // unknown key is reset to null, and a null key simply stays null.
    const Case cases[] = {
        {"stands for the expected type", lineFont, 304, true},
        {"stands for another type", lineFont, 124, false},
        {"key the store does not know", database.GetEntityStore().NewKey(), 124, false},
        {"null key", kNoEntity, 124, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // CheckReference changes the key in place, so it works on a copy and the original is left
        // for the comparison.
        CEntityKey key = c.key;
        checker->CheckReference(key, c.expected);
        EXPECT_EQ(key, c.kept ? c.key : kNoEntity);
    }
    for (const CEntityKey view : {view402, view410, view404}) {
        CEntityKey key = view;
        checker->CheckViewReference(key);
        // Types 402 and 410 are accepted as views, while 404 is cleared.
        EXPECT_EQ(key, view == view404 ? kNoEntity : view);
    }
}

TEST(CDETKCompositeCurveSegment, RecordHoldsItsValuesAndParentCurve)
{
    CDETKCompositeCurveSegment saved;
    // The values all differ, so two fields swapped between saving and loading would be noticed.
    saved.SetSourceKey(7);
    saved.blankedStatus = 11;
    saved.subordinateFlag = -12;
    saved.transition = 3;
    saved.sameSense = 4;
    saved.parentCurve = 99;
    CMemoryArchive archive;
    saved.Save(archive);
    // Versions of the segment, the CATIA base, the geometry and the entity
    // base; two keys; two values; two values; the parent's key.
    EXPECT_EQ(archive.Bytes().size(), 4 + 4 + 4 + 4 + 16 + 8 + 8 + 8u);

    CDETKCompositeCurveSegment loaded;
    loaded.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(loaded.GetSourceKey(), 7u);
    EXPECT_EQ(loaded.blankedStatus, 11);
    EXPECT_EQ(loaded.subordinateFlag, -12);
    EXPECT_EQ(loaded.transition, 3);
    EXPECT_EQ(loaded.sameSense, 4);
    EXPECT_EQ(loaded.parentCurve, 99u);

    // Offsets 0 and 4 are where the versions of the segment and of the CATIA base start, so each
    // is raised on its own while the other stays valid.
    for (const std::size_t versionAt : {0u, 4u}) {
        SCOPED_TRACE(versionAt);
        CMemoryArchive newer;
        saved.Save(newer);
        std::vector<std::uint8_t> bytes = newer.Bytes();
        // Versions are stored low byte first, so changing this one byte turns the version into 2.
        bytes[versionAt] = 2;
        CMemoryArchive changed;
        changed.Write(bytes.data(), bytes.size());
        EXPECT_EQ(FailureText([&] { loaded.Load(changed); }), kArchiveNewerVersionText);
    }
}
