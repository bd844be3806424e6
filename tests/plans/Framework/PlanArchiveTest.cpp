/*
 * Tests how a plan is written to an archive and read back. A record holds two versions, the
 * changed parameter definitions, the inputs and the outputs, in that order. Loading does not
 * replace the plan: it lays the saved values over what the constructor declared, and drops those
 * that no longer fit. The tests therefore save or hand-write a record, load it into a newly
 * constructed plan and compare both what was taken over and what stayed. Most of them register the
 * test plan kinds first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PlanTestSupport.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "plans/Framework/PlanArchive.h"

namespace {
constexpr std::int32_t kTolerance = 6813;

// Reads saved bytes in sequence, so the type given to each Take must match the width that was
// written. It keeps a reference to the bytes, which must outlive it, and does not check for their
// end.
struct SRecordReader
{
    explicit SRecordReader(const std::vector<std::uint8_t>& bytes) : bytes(bytes) {}

    template <class T> T Take()
    {
        T value{};
        // Copying the bytes works at any offset, whether or not it is aligned for the type.
        std::memcpy(&value, bytes.data() + at, sizeof value);
        at += sizeof value;
        return value;
    }

    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
};

// A plan record as older files hold it, with 4-byte counts and ids: one
// changed default of the tool diameter and one bound input.
void WriteShortCountRecord(CMemoryArchive& archive, std::uint32_t planVersion, CEntityKey input)
{
    // The plan's own version comes first, followed by the version of its base class.
    archive.WriteUInt32(planVersion).WriteUInt32(CEntityBase::kClassVersion);
    archive.WriteUInt32(1).WriteUInt32(kToolCutterDiameter);
    archive.WriteUInt32(2).WriteUInt32(kToolCutterDiameter);
    archive.WriteUInt32(MACRO_FLAG_SINGLET).WriteUInt32(MACRO_TYPE_REAL);
    // Only the first text, the default, is meant to be taken over. The two texts "false" and the
    // saved help differ from the declared ones, so that a load which adopted them would fail the
    // checks.
    archive.WriteString("8").WriteString("false").WriteString("false");
    archive.WriteValue(kUnitDistance).WriteString("saved help");
    archive.WriteUInt32(1).WriteUInt32(kMachiningPassesIn).WriteValue(kInputDependent);
    archive.WriteKey(input).WriteUInt32(7);
    // No outputs.
    archive.WriteUInt32(0);
}

// The default text and input key come from the record; validation, help and the input's flag must
// be those the constructor declared.
void ExpectChangedToolPlan(const CPlanBase& plan, const char* diameter, CEntityKey input)
{
    const CParameterDefinition& definition = *plan.FindParameter(kToolCutterDiameter);
    EXPECT_EQ(definition.defaultText, diameter);
    EXPECT_EQ(definition.validationText, "DDV_MinDistanceEx(ToolCutterDiameter(), 0)");
    EXPECT_EQ(definition.helpText, "The diameter of the cutter.");
    ASSERT_EQ(plan.Inputs().size(), 1u);
    EXPECT_EQ(plan.Inputs()[0].key, input);
    EXPECT_TRUE(plan.Inputs()[0].flag) << "the declared flag stays";
}
}  // namespace

TEST(PlanArchive, SavesChangedDefaultsAndInputsAndRebuildsFromThem)
{
    RegisterTestPlanKinds();
    CToolTestPlan plan;
    plan.FindParameter(kToolCutterDiameter)->defaultText = "12";
    // A changed validation text alone does not get a definition saved, hence the count of one
    // below and the declared text after loading.
    plan.FindParameter(kBitmapFarplane)->validationText = "false";
    plan.Inputs()[0].key = 41;
    CMemoryArchive archive;
    plan.Save(archive);

    SRecordReader bytes(archive.Bytes());
    EXPECT_EQ(bytes.Take<std::uint32_t>(), 3u);
    EXPECT_EQ(bytes.Take<std::uint32_t>(), 3u);
    // Counts and ids are 8 bytes wide here, against 4 bytes in the older layout.
    EXPECT_EQ(bytes.Take<std::uint64_t>(), 1u) << "only the changed default";
    EXPECT_EQ(bytes.Take<std::uint64_t>(), static_cast<std::uint64_t>(kToolCutterDiameter));
    EXPECT_EQ(bytes.Take<std::uint32_t>(), 2u);

    CToolTestPlan loaded;
    loaded.Load(archive);
    ExpectChangedToolPlan(loaded, "12", 41);
    EXPECT_EQ(loaded.FindParameter(kBitmapFarplane)->validationText,
              "DDV_MinRealEx(BitmapFarplane(), 100)");
    EXPECT_EQ(archive.BytesLeft(), 0u);

    CToolTestPlan fresh;
    CMemoryArchive unchanged;
    fresh.Save(unchanged);
    SRecordReader empty(unchanged.Bytes());
    // One 8-byte read skips both 4-byte versions, which leaves the count of definitions: none for
    // an unchanged plan.
    empty.Take<std::uint64_t>();
    EXPECT_EQ(empty.Take<std::uint64_t>(), 0u);
}

TEST(PlanArchive, OlderLayoutsReadLikeTheCurrentOne)
{
    RegisterTestPlanKinds();
    // Version 3 occurs with 4-byte counts here and with 8-byte counts in the test above, so the
    // version alone does not tell the width.
    for (const std::uint32_t version : {2u, 3u}) {
        SCOPED_TRACE(version);
        CMemoryArchive archive(nullptr, false);
        WriteShortCountRecord(archive, version, 55);
        CToolTestPlan plan;
        plan.Load(archive);
        ExpectChangedToolPlan(plan, "8", 55);
        EXPECT_EQ(plan.FindParameter(kToolCutterDiameter)->enabledText, "true");
        EXPECT_EQ(archive.BytesLeft(), 0u);
    }

    // A version 1 record ends after the two versions. Loading it changes nothing: the diameter
    // stays 6, and the output bound before the load remains.
    CMemoryArchive bare;
    bare.WriteUInt32(1).WriteUInt32(CEntityBase::kClassVersion);
    CToolTestPlan plan;
    plan.BindOutput(kMachiningPasses, 3, false, "");
    plan.Load(bare);
    ExpectChangedToolPlan(plan, "6", kNoEntity);
    EXPECT_EQ(plan.Outputs().size(), 1u) << "what the constructor bound stays";
}

TEST(PlanArchive, RefusesUnknownVersionsAndDamagedCounts)
{
    RegisterTestPlanKinds();
    // These are the neighbours of the readable versions 1 to 3. Version 0 is refused with the same
    // text as a version that is too new.
    for (const std::uint32_t version : {0u, 4u}) {
        SCOPED_TRACE(version);
        CMemoryArchive archive;
        archive.WriteUInt32(version).WriteUInt32(CEntityBase::kClassVersion);
        CToolTestPlan plan;
        EXPECT_EQ(FailureText([&] { plan.Load(archive); }), kArchiveNewerVersionText);
    }
    CMemoryArchive huge;
    // A count of 2 to the power 40 with nothing behind it has to be refused as a record that is
    // too short.
    huge.WriteUInt32(3).WriteUInt32(CEntityBase::kClassVersion).WriteValue(std::uint64_t{1} << 40);
    CToolTestPlan plan;
    EXPECT_EQ(FailureText([&] { plan.Load(huge); }), kArchiveTooShortText);

    CMemoryArchive wideId;
    wideId.WriteUInt32(3).WriteUInt32(CEntityBase::kClassVersion).WriteCount(0).WriteCount(1);
    // The id needs 33 bits. Cut to 32 bits it would become 0, so it must be refused and not
    // narrowed.
    wideId.WriteValue(std::uint64_t{1} << 32)
        .WriteValue(std::int32_t{0})
        .WriteKey(1)
        .WriteUInt32(0);
    EXPECT_EQ(FailureText([&] { plan.Load(wideId); }), kArchiveNewerVersionText);
}

TEST(PlanArchive, SavedDefinitionsApplyOnlyWhereTheyStillFit)
{
    RegisterTestPlanKinds();
    CToolTestPlan saved;
    saved.FindParameter(kToolCutterDiameter)->defaultText = "9";
    saved.FindParameter(kToolCutterDiameter)->unitKind = kUnitPlain;      // changed unit: dropped
    saved.DeclareDistanceParameter(kTolerance, 0.1, "true", "true", "");  // retired: dropped
    saved.BindOutput(kMachiningPasses, 17, false, "");  // bound while built: restored
    // Of the restored output's definition the help text comes back, but the flag does not: it is 0
    // after loading.
    saved.FindParameter(kMachiningPasses)->flag = 1;
    saved.FindParameter(kMachiningPasses)->helpText = "passes help";
    CMemoryArchive archive;
    saved.Save(archive);

    CToolTestPlan loaded;
    loaded.Load(archive);
    EXPECT_EQ(loaded.FindParameter(kToolCutterDiameter)->defaultText, "6");
    EXPECT_EQ(loaded.FindParameter(kTolerance), nullptr);
    ASSERT_NE(loaded.FindParameter(kMachiningPasses), nullptr);
    EXPECT_EQ(loaded.FindParameter(kMachiningPasses)->flag, 0);
    EXPECT_EQ(loaded.FindParameter(kMachiningPasses)->helpText, "passes help");
    ASSERT_EQ(loaded.Outputs().size(), 1u);
    EXPECT_EQ(loaded.Outputs()[0].key, 17u);
}

TEST(PlanArchive, LaterInputOfAnIdWinsAndChangedKindsAreNotBound)
{
    RegisterTestPlanKinds();
    CMemoryArchive archive;
    archive.WriteUInt32(3).WriteUInt32(CEntityBase::kClassVersion).WriteCount(0);
    // The first two records share an id, and key 6 wins as the later one. The tool plan declares
    // no input for the third, which is skipped and not added.
    std::vector<CPlanIORecord> inputs = {{kMachiningPassesIn, kInputDependent, 5, false},
                                         {kMachiningPassesIn, kInputDependent, 6, false},
                                         {kSourcePlan, kInputDependent, 7, false}};
    WritePlanIORecords(archive, inputs);
    WritePlanIORecords(archive, {});
    CToolTestPlan plan;
    plan.Load(archive);
    EXPECT_EQ(plan.Inputs()[0].key, 6u);
    EXPECT_EQ(plan.Inputs().size(), 1u);

    CMemoryArchive otherKind;
    otherKind.WriteUInt32(3).WriteUInt32(CEntityBase::kClassVersion).WriteCount(0);
    // The id matches the declared input but the kind does not, so the key stays unset.
    WritePlanIORecords(otherKind, {{kMachiningPassesIn, kInputIndependent, 5, false}});
    WritePlanIORecords(otherKind, {});
    CToolTestPlan unbound;
    unbound.Load(otherKind);
    EXPECT_EQ(unbound.Inputs()[0].key, kNoEntity);
}

TEST(PlanArchive, SavedTextThatIsNoExpressionIsDroppedWithALogLine)
{
    SPlanFixture fixture;
    CToolTestPlan saved;
    // Placed inside a function, this text would end that function and begin another, so it cannot
    // count as one expression.
    saved.FindParameter(kToolCutterDiameter)->defaultText = "1; } entity Injected() { return 2";
    // The loaded plan belongs to no database. The archive carries the fixture's, where the error
    // line is looked for.
    CMemoryArchive archive(&fixture.database);
    saved.Save(archive);
    CToolTestPlan loaded;
    loaded.Load(archive);
    EXPECT_EQ(loaded.FindParameter(kToolCutterDiameter)->defaultText, "6");
    EXPECT_EQ(fixture.ErrorLines(),
              std::vector<std::string>{
                  "error: The saved expression of parameter ToolCutterDiameter (7275) is not a "
                  "single expression and was not used: 1; } entity Injected() { return 2\n"});
}
