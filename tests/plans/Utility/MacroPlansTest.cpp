/*
 * Creates two kinds of macro plan over one small surface and checks their derived values, value
 * ranges, run results and archive round trip. SMacroJob commits the surface and boundary plans
 * once, and MakeMacro binds both to each plan it creates, so the plans of a job share their
 * inputs. Tests read the values a new plan derives, or set a text first and then validate.
 * RunsThrough takes the evaluator from the factory, so the registration of the kind is tested
 * along with the run.
 */
#include "plans/Utility/MacroPlans.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Database/DatabaseFactory.h"
#include "Database/MemoryArchive.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Support/FailureText.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "plans/Framework/MachiningBaseFixture.h"

namespace {
namespace P = MacroPlanParam;

// A surfaces plan whose one surface runs over x -10..30, y 0..20 and
// z 0..42.3.
struct SMacroJob : SMachiningBaseDatabase
{
    SMacroJob()
    {
        // One triangle is enough, as its three corners already span the whole extent in x, y and
        // z.
        const CEntityKey surface =
            MakeTriangulatedSurface(database, {{-10, 0, 0}, {30, 0, 0}, {30, 20, 42.3f}},
                                    {{FacetRunStart(kRunTriangleList, 0), 1, 2}});
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CTessSurfaceCollection> c(&database, kTypeTessSurfaceCollection,
                                                     collection);
            c->AddKey(surface);
        }
        database.GetEntityStore().CommitEntity(collection);
        surfaces = MakeSourcePlan(kOutputTessellations, collection);
        // The boundary covers the same x and y range as the surface.
        boundaries = MakeSourcePlan(kOutputBoundaries, MakeBoundaries({Box(-10, 30, 0, 20)}));
    }

    CEntityKey MakeMacro(std::int32_t kind)
    {
        CEntityKey key = kNoEntity;
        // Throwing here stops the test before anything is bound to a plan that does not exist.
        if (!database.CreateEntity(static_cast<std::uint32_t>(kind), key))
            throw std::runtime_error("no plan of the kind");
        BindInput(key, P::Surfaces, surfaces);
        BindInput(key, P::ConstraintBoundaries, boundaries);
        return key;
    }

    // Both are set by the constructor and have to be there before MakeMacro binds them.
    CEntityKey surfaces = kNoEntity;
    CEntityKey boundaries = kNoEntity;
};

// Evaluates the plan through the evaluator its kind registers.
bool RunsThrough(SMacroJob& job, CEntityKey plan)
{
    CEntityKey key = plan;
    const std::unique_ptr<EvaBase> evaluator = CreatePlanEvaluator(job.database, key);
    // dynamic_cast of a null pointer gives null, so this one check covers a kind without an
    // evaluator and an evaluator that is not for plans.
    auto* planEvaluator = dynamic_cast<EvaPlan*>(evaluator.get());
    if (!planEvaluator)
        throw std::runtime_error("no evaluator for the kind");
    return planEvaluator->Evaluate(nullptr);
}

// MakeMacro only binds the inputs, so the values read here come from the plan's own defaults.
TEST(MacroPlans, TheUVMacroDerivesItsLinksAndToolFromTheSurfacesAndDiameter)
{
    SMacroJob job;
    const CEntityKey plan = job.MakeMacro(kTypeUVFineFinishingMacroPlan);
    // RoundUp of the top (42.3) plus 10 and 5, and the clearance plus 2.
    EXPECT_DOUBLE_EQ(job.Real(plan, P::LinkZClearance), 53);
    // 42.3 rounds up to 43, so the clearance is 43 + 10 = 53, the plunge height 43 + 5 = 48 and
    // the home point 53 + 2 = 55.
    EXPECT_DOUBLE_EQ(job.Real(plan, P::LinkZPlunge), 48);
    EXPECT_DOUBLE_EQ(job.Real(plan, P::LinkHomePointZ), 55);
    // The home point lies over the middle of the surface: (-10 + 30) / 2 and (0 + 20) / 2 are both
    // 10.
    EXPECT_DOUBLE_EQ(job.Real(plan, P::LinkHomePointX), 10);
    EXPECT_DOUBLE_EQ(job.Real(plan, P::LinkHomePointY), 10);
    // The corner radius equals the shaft radius of 5, which leaves a flat radius of 5 - 5 = 0 and
    // makes the tool ball-nosed.
    EXPECT_DOUBLE_EQ(job.Real(plan, P::ToolCornerRadius), 5);
    EXPECT_TRUE(job.Bool(plan, P::ToolIsBallNosed));
    EXPECT_DOUBLE_EQ(job.Real(plan, P::ToolShaftRadius), 5);
    EXPECT_DOUBLE_EQ(job.Real(plan, P::ToolFlatRadius), 0);
    EXPECT_DOUBLE_EQ(job.Real(plan, P::ToolFluteLength), 25);
    EXPECT_EQ(job.Reals(plan, P::ToolBodyDefinition), (std::vector<double>{10, 0, 10, 0}));
    // The thicknesses are shown but never edited.
    for (const std::int32_t id : {P::ToolThicknessXY, P::ToolThicknessZ}) {
        CEntityHolderR<CPlanBase> read(&job.database, plan);
        EXPECT_EQ(read->FindParameter(id)->enabledText, "false") << id;
    }
}

TEST(MacroPlans, ValuesOutsideTheirRangesFailValidation)
{
    struct SCase
    {
        std::int32_t id;
        const char* text;
        bool valid;
    };
    // Several cases sit at a limit or just past it. The corner radius has to be above 0 and no
    // more than 5, so 5 passes and 5.01 fails; the home point may not lie below the clearance of
    // 53, so 52 fails and 53 passes.
    const SCase cases[] = {
        {P::ToolCornerRadius, "0", false},     {P::ToolCornerRadius, "-1", false},
        {P::ToolCornerRadius, "5.01", false},  {P::ToolCornerRadius, "5", true},
        {P::ToolCornerRadius, "0.5", true},    {P::StepMachTolerance, "0", false},
        {P::StepMachTolerance, "0.001", true}, {P::MachStepover, "0", false},
        {P::MachStepover, "2", true},          {MachParam::ToolARotation, "361", false},
        {P::LinkHomePointZ, "52", false},      {P::LinkHomePointZ, "53", true},
    };
    SMacroJob job;
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " = " + c.text);
        // Each case gets a new plan, so the check of the whole plan below depends on this one
        // edited text and not on an earlier case.
        const CEntityKey plan = job.MakeMacro(kTypeUVFineFinishingMacroPlan);
        job.SetText(plan, c.id, c.text);
        EXPECT_EQ(job.Valid(plan, c.id), c.valid);
        EvaPlan evaluator(job.database, plan, EvaPlan::SInteractive{});
        // Validating all parameters has to agree with validating the edited one alone.
        EXPECT_EQ(evaluator.ValidateParameters(), c.valid) << "the check before a run";
    }
}

TEST(MacroPlans, TheUVMacroRunFailsWithAnEmptyToolpathAndTheOtherCompletesWithoutOutputs)
{
    SMacroJob job;
    const CEntityKey uv = job.MakeMacro(kTypeUVFineFinishingMacroPlan);
    job.Edit(uv, [&](CPlanBase& plan) {
        // The scratch evaluator is built on the surfaces plan, while the plan that gets the
        // outputs is the one open in Edit.
        EvaPlan scratch(job.database, job.surfaces, EvaPlan::SInteractive{});
        EXPECT_TRUE(plan.CreateOutputs(scratch));
    });
    // Starting from true shows that the false below was returned by the run. The second run starts
    // from that false in the same way and has to turn it to true.
    bool ran = true;
    // The run reports its failure by its return value, not by an exception.
    EXPECT_EQ(FailureText([&] { ran = RunsThrough(job, uv); }), "<no exception>");
    EXPECT_FALSE(ran);
    {
        CEntityHolderR<CPlanBase> read(&job.database, uv);
        // This has to be an ASSERT, because front on an empty list would be undefined.
        ASSERT_EQ(read->Outputs().size(), 1u);
        EXPECT_EQ(read->Outputs().front().parameterId, static_cast<std::uint32_t>(P::Toolpath));
        EXPECT_EQ(job.database.GetEntityStore().GetEntityType(read->FindOutputKey(P::Toolpath)),
                  kTypeTessToolpathCollection);
        CEntityHolderR<CTessToolpathCollection> toolpath(&job.database,
                                                         read->FindOutputKey(P::Toolpath));
        // The failed run still leaves a toolpath collection behind, with no members in it.
        EXPECT_TRUE(toolpath->GetMembers().Elements().empty());
    }

    const CEntityKey pencil = job.MakeMacro(kTypeWaterlinePlusParallelPencilPassesPlan);
    job.Edit(pencil, [&](CPlanBase& plan) {
        EvaPlan scratch(job.database, job.surfaces, EvaPlan::SInteractive{});
        EXPECT_TRUE(plan.CreateOutputs(scratch));
        // This kind has no outputs to create, and creating them still counts as a success.
        EXPECT_TRUE(plan.Outputs().empty());
    });
    EXPECT_EQ(FailureText([&] { ran = RunsThrough(job, pencil); }), "<no exception>");
    EXPECT_TRUE(ran);
    // Neither run leaves a line in the log window, not even the one that failed.
    EXPECT_EQ(job.log.window.Texts(), std::vector<std::string>{});
}

// The plans come straight from the factory, with no job and no bound inputs, so the round trip
// covers the plan record by itself.
TEST(MacroPlans, BothKindsSaveAndReload)
{
    for (const std::int32_t kind :
         {kTypeUVFineFinishingMacroPlan, kTypeWaterlinePlusParallelPencilPassesPlan}) {
        SCOPED_TRACE(kind);
        const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(kind);
        auto& plan = dynamic_cast<CPlanBase&>(*entity);
        plan.FindParameter(P::StepMachTolerance)->defaultText = "0.125";
        CMemoryEntityArchive archive;
        plan.Save(archive);
        const std::unique_ptr<CEntityBase> loaded = CDatabaseFactory::Instance().Create(kind);
        CMemoryEntityArchive copy;
        copy.Write(archive.Bytes().data(), archive.Bytes().size());
        loaded->Load(copy);
        EXPECT_EQ(copy.BytesLeft(), 0u);
        auto& reloaded = dynamic_cast<CPlanBase&>(*loaded);
        EXPECT_EQ(reloaded.FindParameter(P::StepMachTolerance)->defaultText, "0.125");
        // The inputs are compared by number only.
        EXPECT_EQ(reloaded.Inputs().size(), plan.Inputs().size());
    }
}

TEST(MacroPlans, ThePencilPlanTakesTheTheoreticalRestGroupsBesideItsOwnSteps)
{
    SMacroJob job;
    const CEntityKey plan = job.MakeMacro(kTypeWaterlinePlusParallelPencilPassesPlan);
    CEntityHolderR<CPlanBase> read(&job.database, plan);
    for (const std::int32_t id : {P::ConstraintBoundaries, P::Surfaces, P::MachiningPassesIn})
        EXPECT_TRUE(read->IsInputOrOutput(id)) << id;
    // The range is kept as expression text, so the comparison is exact down to the spaces.
    EXPECT_EQ(read->FindParameter(P::WppTransitionOverlap)->validationText,
              "DDV_MinMaxReal(WppTransitionOverlap(),0, 10)");
    EXPECT_EQ(read->FindParameter(P::WppTransitionAngle)->enabledText, "false");
    // Rows of the theoretical rest area detection groups.
    for (const std::int32_t id : {6985, 6976, 6741, 6970, 6855, 6856})
        EXPECT_NE(read->FindParameter(id), nullptr) << id;
}
}  // namespace
