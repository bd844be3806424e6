/*
 * Checks the declarations of the five Z-level plan kinds without computing any toolpath: which
 * parameters, inputs and outputs each has, how it is archived, and how the raster defaults and
 * validations evaluate. The fixture makes plans in a fresh database and reads them back through
 * short-lived holders. Tests common to the kinds loop over kAllKinds, so a new kind has to be
 * added there and to the table of parameter groups. The raster tests first give the plan a tool,
 * because the default and validation expressions refer to tool parameters.
 */
#include "plans/ZLevel/ZLevelPlans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Database/MemoryArchive.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/GroupPlanFixture.h"

using namespace MachParam;

namespace {
// The order carries no meaning, but each kind listed here is run through the group, output and
// archive tests, so their expectations must cover it.
constexpr std::int32_t kAllKinds[] = {kTypeWaterlinePassesPlan, kTypeAreaClearancePassesPlan,
                                      kTypeHorizontalAreaPassesPlan, kTypeCoreRoughingPassesPlan,
                                      kTypeZigZagRoughingPassesPlan};

constexpr std::int32_t kRasterAngle = 6872;
constexpr std::int32_t kOffsetPassesFromBoundaries = 8038;
constexpr std::int32_t kStaggerPassesBetweenLevels = 8039;
constexpr std::int32_t kSuppressDialogs = 7440;

struct SZLevelPlans : SRecipeDatabase
{
    // Throws instead of returning an empty key, so a kind that cannot be created ends the test
    // here with its number rather than failing later in a holder.
    CEntityKey MakePlan(std::int32_t kind)
    {
        CEntityKey key = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kind), key))
            throw std::runtime_error("no plan of kind " + std::to_string(kind));
        return key;
    }

    bool Declares(CEntityKey key, std::int32_t id)
    {
        CEntityHolderR<CPlanBase> plan(&database, key);
        return plan->FindParameter(id) != nullptr;
    }

    // Returns the expression as text, without evaluating it. The parameter must be declared by the
    // plan, since the result of the lookup is dereferenced unchecked; Declares is the form for ids
    // that may be absent.
    CString Default(CEntityKey key, std::int32_t id)
    {
        CEntityHolderR<CPlanBase> plan(&database, key);
        return plan->FindParameter(id)->defaultText;
    }

    // Packs each output into one number, parameter id times 10000 plus entity type, so a whole
    // output list compares in a single expectation, order included. Parameter 6832 holding type
    // 5108 gives 68325108. This stays unambiguous while types are below 10000.
    std::vector<std::int32_t> OutputTypes(CEntityKey key)
    {
        {
            // The kinds read nothing of the evaluator; it runs over another
            // plan, as the plan being written cannot be read at once.
            EvaPlan evaluator(database, MakePlan(kTypeWaterlinePassesPlan),
                              EvaPlan::SInteractive{});
            Edit(key, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(evaluator)); });
        }
        // Reading starts only after the block above has ended, when the evaluator is gone and the
        // edit of the plan is finished.
        std::vector<std::int32_t> types;
        CEntityHolderR<CPlanBase> read(&database, key);
        for (const CPlanIORecord& output : read->Outputs())
            types.push_back(static_cast<std::int32_t>(output.parameterId) * 10000 +
                            database.GetEntityStore().GetEntityType(output.key));
        return types;
    }

    // A ball-nosed or flat tool as the unadjusted tool parameters read it.
    void SetTool(CEntityKey key, bool ballNosed)
    {
        // The values are chosen so that the branches of the raster defaults give different
        // results. With MinOffset 1 the default stepover is 1 * 1.6 = 1.6, and the flat radius of
        // 2 stays above the 1.7 that the other term of the minimum yields.
        SetText(key, ToolIsBallNosedUnAdjusted, ballNosed ? "true" : "false");
        SetText(key, ToolShaftRadiusUnAdjusted, "3");
        SetText(key, ToolFlatRadiusUnAdjusted, "2.5");
        SetText(key, ToolFlatRadius, "2");
        SetText(key, MinOffset, "1");
    }
};

// Copies raw bytes, so the words are in the machine's own byte order. The archive must hold at
// least count * 4 bytes, as the length is not checked.
std::vector<std::int32_t> Words(const CMemoryEntityArchive& archive, std::size_t count)
{
    std::vector<std::int32_t> words(count);
    std::memcpy(words.data(), archive.Bytes().data(), count * 4);
    return words;
}
}  // namespace

TEST(CZProfilePlan, KindsDeclareTheGroupsOfTheirKind)
{
    struct Case
    {
        const char* group;
        std::int32_t id;
        std::vector<std::int32_t> kinds;
    };
    // Each row takes one parameter as the sign that its whole group was declared, and lists the
    // kinds that should have it.
    const Case cases[] = {
        {"inputs",
         ConstraintBoundaries,
         {kTypeWaterlinePassesPlan, kTypeAreaClearancePassesPlan, kTypeHorizontalAreaPassesPlan,
          kTypeCoreRoughingPassesPlan, kTypeZigZagRoughingPassesPlan}},
        {"stepdown",
         Stepdown,
         {kTypeWaterlinePassesPlan, kTypeAreaClearancePassesPlan, kTypeHorizontalAreaPassesPlan,
          kTypeCoreRoughingPassesPlan, kTypeZigZagRoughingPassesPlan}},
        {"undercut removal",
         ProfileRemoveUndercuts,
         {kTypeWaterlinePassesPlan, kTypeAreaClearancePassesPlan, kTypeHorizontalAreaPassesPlan,
          kTypeCoreRoughingPassesPlan, kTypeZigZagRoughingPassesPlan}},
        {"anti-vibration",
         7774,
         {kTypeAreaClearancePassesPlan, kTypeHorizontalAreaPassesPlan, kTypeCoreRoughingPassesPlan,
          kTypeZigZagRoughingPassesPlan}},
        {"horizontal areas", 7273, {kTypeHorizontalAreaPassesPlan}},
        {"core roughing", 7524, {kTypeCoreRoughingPassesPlan}},
        {"raster", kRasterAngle, {kTypeZigZagRoughingPassesPlan}},
        {"raster stagger", kStaggerPassesBetweenLevels, {kTypeZigZagRoughingPassesPlan}},
    };
    SZLevelPlans plans;
    for (const std::int32_t kind : kAllKinds) {
        const CEntityKey plan = plans.MakePlan(kind);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(kind) + " " + c.group);
            // Absence is checked as well as presence: a kind missing from the row must not declare
            // the parameter. Parameter 7524, for example, is expected on core roughing and refused
            // on the other four.
            const bool expected = std::find(c.kinds.begin(), c.kinds.end(), kind) != c.kinds.end();
            EXPECT_EQ(plans.Declares(plan, c.id), expected);
        }
        EXPECT_EQ(plans.Default(plan, Surfaces), "ekSurfaces");
        EXPECT_EQ(plans.Default(plan, ProtectedSurfaces), "ekProtectedSurfaces");
        EXPECT_EQ(plans.Default(plan, kSuppressDialogs), "false");
        EXPECT_EQ(plans.Default(plan, ThinArcEnable), "true");
        CEntityHolderR<CPlanBase> read(&plans.database, plan);
        std::vector<std::uint32_t> inputs;
        for (const CPlanIORecord& input : read->Inputs())
            inputs.push_back(input.parameterId);
        // Only the first three inputs are compared, in order, so a kind may add its own after
        // them. The range needs at least three inputs to exist.
        EXPECT_EQ(std::vector<std::uint32_t>(inputs.begin(), inputs.begin() + 3),
                  (std::vector<std::uint32_t>{6977, 6831, 7288}));
    }
}

TEST(CZProfilePlan, CoreRoughingAloneOutputsItsTrimBoundaries)
{
    SZLevelPlans plans;
    for (const std::int32_t kind : kAllKinds) {
        SCOPED_TRACE(kind);
        // The order of the outputs counts: the passes come first for every kind, and core roughing
        // appends its boundaries behind them.
        const std::vector<std::int32_t> expected =
            kind == kTypeCoreRoughingPassesPlan
                ? std::vector<std::int32_t>{6832 * 10000 + 5108, 7525 * 10000 + 5103}
                : std::vector<std::int32_t>{6832 * 10000 + 5108};
        EXPECT_EQ(plans.OutputTypes(plans.MakePlan(kind)), expected);
    }
}

TEST(CZProfilePlan, RecordStartsWithTwoVersionWordsAndRoundTrips)
{
    for (const std::int32_t kind : kAllKinds) {
        SCOPED_TRACE(kind);
        const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(kind);
        auto& plan = dynamic_cast<CZProfilePlan&>(*entity);
        plan.FindParameter(Stepdown)->defaultText = "3.5";
        CMemoryEntityArchive archive;
        plan.Save(archive);
        EXPECT_EQ(Words(archive, 3), (std::vector<std::int32_t>{1, 1, 5}));

        const std::unique_ptr<CEntityBase> loaded = CDatabaseFactory::Instance().Create(kind);
        CMemoryEntityArchive copy;
        copy.Write(archive.Bytes().data(), archive.Bytes().size());
        loaded->Load(copy);
        // Nothing may be left over: a load that reads fewer bytes than the save wrote would leave
        // whatever follows in an archive out of step.
        EXPECT_EQ(copy.BytesLeft(), 0u);
        CMemoryEntityArchive again;
        loaded->Save(again);
        // Comparing the bytes of a second save covers everything the archive holds without naming
        // the fields one by one.
        EXPECT_EQ(again.Bytes(), archive.Bytes());

        // Raises one version word at a time from 1 to 2, at byte 0 and then at byte 4, starting
        // from an untouched copy of the archive. Each word must therefore be checked on its own,
        // and the load has to stop with the newer-version text.
        for (std::size_t word = 0; word < 2; ++word) {
            std::vector<std::uint8_t> bytes = archive.Bytes();
            const std::int32_t two = 2;
            std::memcpy(bytes.data() + 4 * word, &two, 4);
            CMemoryEntityArchive wrong;
            wrong.Write(bytes.data(), bytes.size());
            const std::unique_ptr<CEntityBase> refused = CDatabaseFactory::Instance().Create(kind);
            EXPECT_EQ(FailureText([&] { refused->Load(wrong); }), kArchiveNewerVersionText) << word;
        }
    }
}

// Compares the expressions as stored, spacing included, so even a rewrite that evaluates the same
// fails here. What they evaluate to is covered by the last test.
TEST(CZigZagRoughingPassesPlan, RasterDefaultsStandLetterForLetter)
{
    SZLevelPlans plans;
    const CEntityKey plan = plans.MakePlan(kTypeZigZagRoughingPassesPlan);
    EXPECT_EQ(plans.Default(plan, MachStepover), "MinOffset() * 1.6");
    EXPECT_EQ(plans.Default(plan, kRasterAngle), "0");
    EXPECT_EQ(plans.Default(plan, kOffsetPassesFromBoundaries),
              "ToolIsBallNosedUnAdjusted() ? min(0.1 *ToolShaftRadiusUnAdjusted(),  0.5 ) : "
              "min(ToolFlatRadius(),  0.8 * ToolIsBallNosedUnAdjusted() ? "
              "(ToolShaftRadiusUnAdjusted() * 2) : ToolFlatRadiusUnAdjusted() - (MachStepover() "
              "* 0.5) ) ");
    EXPECT_EQ(plans.Default(plan, kStaggerPassesBetweenLevels), "ToolIsBallNosedUnAdjusted()");
    CEntityHolderR<CPlanBase> read(&plans.database, plan);
    EXPECT_EQ(read->FindParameter(kRasterAngle)->validationText,
              "DDV_MinMaxReal(RasterAngle(), -360, 360)");
    EXPECT_EQ(read->FindParameter(kRasterAngle)->unitKind, kUnitAngle);
    // Plain rather than a length unit, in agreement with the help text below, which says that the
    // value is not converted in inch mode.
    EXPECT_EQ(read->FindParameter(kOffsetPassesFromBoundaries)->unitKind, kUnitPlain);
    EXPECT_EQ(read->FindParameter(kOffsetPassesFromBoundaries)->helpText,
              "Kavrel undocumented parameter (millimetres, not converted in inch mode)");
    // The upper limit repeats the inner conditional of the default but without the factor 0.8. For
    // the flat tool of SetTool it is 2.5 - 1.6 * 0.5 = 1.7, exactly the default offset, so that
    // default lies on the limit.
    EXPECT_EQ(read->FindParameter(kOffsetPassesFromBoundaries)->validationText,
              "DDV_MinMaxDistance(OffsetPassesFromBoundaries(), 0, ToolIsBallNosedUnAdjusted() ? "
              "(ToolShaftRadiusUnAdjusted() * 2) : ToolFlatRadiusUnAdjusted() - (MachStepover() "
              "* 0.5) )");
}

TEST(CZigZagRoughingPassesPlan, ValidatesTheAngleRangeAndAPositiveStepover)
{
    struct Case
    {
        std::int32_t id;
        const char* value;
        bool valid;
    };
    // Both ends of the angle range are valid and half a degree beyond either is not. The stepover
    // is bounded on both sides: 0 and -1 are refused as not positive, and 7 is refused as too
    // large for this tool.
    for (const Case c : {Case{kRasterAngle, "-360", true}, Case{kRasterAngle, "360", true},
                         Case{kRasterAngle, "360.5", false}, Case{kRasterAngle, "-360.5", false},
                         Case{MachStepover, "1.6", true}, Case{MachStepover, "0", false},
                         Case{MachStepover, "-1", false}, Case{MachStepover, "7", false}}) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.value);
        // A new database for each case keeps a refused value from carrying over into the next one.
        SZLevelPlans plans;
        const CEntityKey plan = plans.MakePlan(kTypeZigZagRoughingPassesPlan);
        // The tool is set first because the validation is judged against it; the value under test
        // then goes in last.
        plans.SetTool(plan, false);
        plans.SetText(plan, c.id, c.value);
        EXPECT_EQ(plans.Valid(plan, c.id), c.valid);
    }
}

TEST(CZigZagRoughingPassesPlan, ToolShapeDecidesStaggerAndBoundaryOffset)
{
    struct Case
    {
        bool ballNosed;
        const char* shaft;
        bool stagger;
        double offset;
    };
    // The flat case reads the default's unparenthesised conditional as
    // (0.8 * ballNosed) ? ... : flat - stepover / 2, a false test: 2.5 - 0.8.
    for (const Case c :
         {Case{true, "3", true, 0.3}, Case{true, "8", true, 0.5}, Case{false, "3", false, 1.7}}) {
        SCOPED_TRACE(std::string(c.ballNosed ? "ball " : "flat ") + c.shaft);
        SZLevelPlans plans;
        const CEntityKey plan = plans.MakePlan(kTypeZigZagRoughingPassesPlan);
        plans.SetTool(plan, c.ballNosed);
        // Has to follow SetTool, which writes a shaft radius of 3 itself and would overwrite the 8
        // of the second case.
        plans.SetText(plan, ToolShaftRadiusUnAdjusted, c.shaft);
        EXPECT_EQ(plans.Bool(plan, kStaggerPassesBetweenLevels), c.stagger);
        EXPECT_NEAR(plans.Real(plan, kOffsetPassesFromBoundaries), c.offset, 1e-12);
    }
}
