/*
 * Creates pattern plans by their kind numbers in a database and checks their default values, input
 * lists, parameter checks, saved records and outputs. Plans are addressed by entity key: a test
 * sets a parameter's text under a key, then reads back the value or validity worked out from it,
 * or opens a holder to look at the plan itself. The record test needs no database, as it takes
 * bare entities from the factory and passes their bytes between memory archives.
 */
#include "plans/Pattern/PatternPlans.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Database/MemoryArchive.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/GroupPlanFixture.h"
#include "plans/Pattern/PatternFixture.h"

using namespace MachParam;

namespace {
// Each kind here must create a CPatternPassesPlan, since the record test casts to that type by
// reference and a mismatch would throw std::bad_cast.
constexpr std::int32_t kAllKinds[] = {5124, 5143, 5144, 5138, 5171, 5235};
constexpr std::int32_t kRasterStepoverMode = 7518;
constexpr std::int32_t kRasterStepoverCutoffDistance = 7519;

struct SPatternPlans : SRecipeDatabase
{
    // CreateEntity fills the key. A refused kind throws here, so no test goes on with kNoEntity.
    CEntityKey MakePlan(std::int32_t kind)
    {
        CEntityKey key = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kind), key))
            throw std::runtime_error("no plan of kind " + std::to_string(kind));
        return key;
    }

    // The ids keep the order of Inputs(), so comparing the result with a vector checks the order
    // of the inputs as well as their presence.
    std::vector<std::int32_t> InputIds(CEntityKey key)
    {
        CEntityHolderR<CPlanBase> plan(&database, key);
        std::vector<std::int32_t> ids;
        for (const CPlanIORecord& input : plan->Inputs())
            ids.push_back(static_cast<std::int32_t>(input.parameterId));
        return ids;
    }
};

TEST(CPatternPassesPlan, DefaultsOfTheKinds)
{
    SPatternPlans plans;
    const CEntityKey raster = plans.MakePlan(5124);
    // The cutoff distance is not set anywhere in this test; its default follows the stepover, here
    // 1.4 * 2.5 = 3.5.
    plans.SetText(raster, MachStepover, "2.5");
    EXPECT_EQ(plans.Real(raster, kParamRasterAngle), 0);
    EXPECT_EQ(plans.Real(raster, kParamPassesExtension), 0);
    EXPECT_EQ(plans.Int(raster, kRasterStepoverMode), 0);
    EXPECT_DOUBLE_EQ(plans.Real(raster, kRasterStepoverCutoffDistance), 1.4 * 2.5);
    {
        // These two defaults are compared as expression texts, not as evaluated results. The
        // braces release the read holder before more plans are created.
        CEntityHolderR<CPlanBase> read(&plans.database, raster);
        EXPECT_EQ(read->FindParameter(kParamStaggerPassesBetweenLevels)->defaultText,
                  "ToolIsBallNosedUnAdjusted()");
        EXPECT_EQ(read->FindParameter(kParamStaggerPassesBetweenLevels)->enabledText,
                  "StackedPasses()");
    }
    const CEntityKey radial = plans.MakePlan(5143);
    EXPECT_EQ(plans.Real(radial, kParamRadialStartAngle), 0);
    EXPECT_EQ(plans.Real(radial, kParamRadialEndAngle), 360);
    const CEntityKey spiral = plans.MakePlan(5144);
    EXPECT_TRUE(plans.Bool(spiral, kParamSpiralClockwise));
    EXPECT_EQ(plans.Real(spiral, kParamSpiralLinearisationTolerance), 0.01);
    const CEntityKey boundary = plans.MakePlan(5138);
    EXPECT_EQ(plans.Real(boundary, kParamBoundaryLinearisationTolerance), 0.01);
    EXPECT_EQ(plans.InputIds(boundary),
              (std::vector<std::int32_t>{ConstraintBoundaries, kParamDriveBoundaries, Surfaces,
                                         ProtectedSurfaces}));
    const CEntityKey morphed = plans.MakePlan(5171);
    EXPECT_EQ(plans.Real(morphed, kParamSpiralLinearisationTolerance), 0.01);
    EXPECT_EQ(plans.InputIds(morphed),
              (std::vector<std::int32_t>{ConstraintBoundaries, TrimBoundaries,
                                         kParamDriveBoundaries, Surfaces, ProtectedSurfaces}));
    EXPECT_EQ(plans.InputIds(plans.MakePlan(5235)),
              (std::vector<std::int32_t>{ConstraintBoundaries, Surfaces, ProtectedSurfaces}));
}

TEST(CPatternPassesPlan, ChecksOfAnglesAndTolerances)
{
    struct SCase
    {
        std::int32_t kind;
        std::int32_t id;
        const char* value;
        bool valid;
    };
    // The rows sit at or near the limits: a start angle of -360 passes and -360.5 fails, a
    // tolerance of 0 fails while 0.001 passes, but a passes extension may be exactly 0.
    const SCase cases[] = {
        {5143, kParamRadialStartAngle, "-360", true},
        {5143, kParamRadialEndAngle, "400", false},
        {5143, kParamRadialStartAngle, "-360.5", false},
        {5144, kParamSpiralLinearisationTolerance, "0", false},
        {5144, kParamSpiralLinearisationTolerance, "0.001", true},
        {5138, kParamBoundaryLinearisationTolerance, "0", false},
        {5171, kParamSpiralLinearisationTolerance, "0", false},
        {5171, kParamSpiralLinearisationTolerance, "0.2", true},
        {5124, kParamPassesExtension, "-1", false},
        {5124, kParamPassesExtension, "0", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.id) + " " + c.value);
        // A new database for each row keeps a text set by one row from affecting the next.
        SPatternPlans plans;
        const CEntityKey plan = plans.MakePlan(c.kind);
        plans.SetText(plan, c.id, c.value);
        EXPECT_EQ(plans.Valid(plan, c.id), c.valid);
    }
    // The table above shows only that 0 is refused; this loop also requires ValidateParameters to
    // log the message for the user.
    for (const std::int32_t kind : {5144, 5171}) {
        SCOPED_TRACE(kind);
        SPatternPlans plans;
        const CEntityKey plan = plans.MakePlan(kind);
        plans.SetText(plan, kParamSpiralLinearisationTolerance, "0");
        EvaPlan evaluator(plans.database, plan, EvaPlan::SInteractive{});
        evaluator.ValidateParameters();
        EXPECT_TRUE(Logged(plans, "Please enter a number greater than 0"));
    }
}

// The archive must hold at least count * 4 bytes, because memcpy does not check. The words come
// out in the machine's own byte order.
std::vector<std::int32_t> Words(const CMemoryEntityArchive& archive, std::size_t count)
{
    std::vector<std::int32_t> words(count);
    std::memcpy(words.data(), archive.Bytes().data(), count * 4);
    return words;
}

TEST(CPatternPassesPlan, RecordIsVersionOneThenTheMachiningRecord)
{
    for (const std::int32_t kind : kAllKinds) {
        SCOPED_TRACE(kind);
        const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(kind);
        auto& plan = dynamic_cast<CPatternPassesPlan&>(*entity);
        plan.FindParameter(StepMachTolerance)->defaultText = "0.035";
        CMemoryEntityArchive archive;
        plan.Save(archive);
        EXPECT_EQ(Words(archive, 2), (std::vector<std::int32_t>{1, 5}));

        const std::unique_ptr<CEntityBase> loaded = CDatabaseFactory::Instance().Create(kind);
        // Loading has to use up exactly what Save wrote: bytes left over would mean that the two
        // disagree about the record's layout.
        CMemoryEntityArchive copy;
        copy.Write(archive.Bytes().data(), archive.Bytes().size());
        loaded->Load(copy);
        EXPECT_EQ(copy.BytesLeft(), 0u);
        EXPECT_EQ(dynamic_cast<CPlanBase&>(*loaded).FindParameter(StepMachTolerance)->defaultText,
                  "0.035");

        // Only the first four bytes, the version word, change from 1 to 2, so the refusal can't
        // come from damage elsewhere in the record.
        std::vector<std::uint8_t> bytes = archive.Bytes();
        const std::int32_t two = 2;
        std::memcpy(bytes.data(), &two, 4);
        CMemoryEntityArchive wrong;
        wrong.Write(bytes.data(), bytes.size());
        const std::unique_ptr<CEntityBase> refused = CDatabaseFactory::Instance().Create(kind);
        EXPECT_EQ(FailureText([&] { refused->Load(wrong); }), kArchiveNewerVersionText);
    }
}

TEST(CPatternPassesPlan, OutputsThePassesCollection)
{
    for (const std::int32_t kind : kAllKinds) {
        SCOPED_TRACE(kind);
        SPatternPlans plans;
        const CEntityKey plan = plans.MakePlan(kind);
        {
            // The evaluator runs on a raster plan of its own, not on the plan being edited, and is
            // gone before the outputs are read.
            EvaPlan evaluator(plans.database, plans.MakePlan(5124), EvaPlan::SInteractive{});
            plans.Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(evaluator)); });
        }
        CEntityHolderR<CPlanBase> read(&plans.database, plan);
        // This must stop the test on failure, as the next lines index the first output.
        ASSERT_EQ(read->Outputs().size(), 1u);
        EXPECT_EQ(read->Outputs()[0].parameterId, static_cast<std::uint32_t>(MachiningPasses));
        EXPECT_EQ(plans.database.GetEntityStore().GetEntityType(read->Outputs()[0].key), 5108);
    }
}
}  // namespace
