#include "plans/RestFinishing/EvaRestFinishingPassesPlan.h"

#include <gtest/gtest.h>

#include "Support/FailureText.h"
#include "plans/RestFinishing/RestFinishingFixture.h"

using namespace MachParam;
using namespace RestParam;

namespace {
constexpr const char* kNegativeThickness =
    "The negative thickness you have specified is greater then the corner radius of your cutter.";

TEST(EvaRestFinishingPassesPlan, ReferenceCutterGrowsByTheThicknessAfterTakingItsSize)
{
    struct SCase
    {
        const char* corner;
        const char* thickness;
        double radius, cornerRadius;
        std::size_t warnings;
    };
    const SCase cases[] = {
        {"5", "0", 5, 5, 0},
        {"5", "0.5", 5.5, 5.5, 0},
        {"2", "-3", 2, 0, 1},
        {"2", "-1", 4, 1, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.corner) + " " + c.thickness);
        SRestFinishingDatabase plans;
        const CEntityKey plan = plans.MakeRestPlan(
            Groove(), GrooveBox(),
            {{RestReferenceToolCornerRadius, c.corner}, {ToolParam::ToolThicknessZ, c.thickness}});
        const auto evaluator = plans.Evaluator(plan);
        EXPECT_DOUBLE_EQ(evaluator->ReferenceCutter().radius, c.radius);
        EXPECT_DOUBLE_EQ(evaluator->ReferenceCutter().cornerRadius, c.cornerRadius);
        EXPECT_EQ(plans.LinesWith(kNegativeThickness), c.warnings);
    }
}

TEST(EvaRestFinishingPassesPlan, PencilCutterIsTheReferenceWithoutOverthickness)
{
    for (const double overthickness : {0.0, 0.5}) {
        SCOPED_TRACE(overthickness);
        SRestFinishingDatabase plans;
        const CEntityKey plan =
            plans.MakeRestPlan(Groove(), GrooveBox(),
                               {{PencilOverthickness, std::to_string(overthickness).c_str()},
                                {StepMinHorizontalChange, "0.02"}});
        const auto evaluator = plans.Evaluator(plan);
        evaluator->cutter = evaluator->ReferenceCutter();
        LiveWorkUnit unit;
        EXPECT_TRUE(evaluator->ReadInputs(unit));
        EXPECT_EQ(evaluator->PencilOverthicknessIsZero(), overthickness == 0);
        EXPECT_DOUBLE_EQ(evaluator->PencilDropCutter().radius, 5 + overthickness);
        EXPECT_DOUBLE_EQ(evaluator->PencilDropCutter().cornerRadius, 5 + overthickness);
        EXPECT_DOUBLE_EQ(evaluator->PencilNet().crossingStep, overthickness == 0 ? -1 : 0.02);
        EXPECT_DOUBLE_EQ(evaluator->PencilNet().overthickness, overthickness);
        ASSERT_TRUE(evaluator->PencilSpacing().test.has_value());
        EXPECT_EQ(evaluator->PencilSpacing().test->cutter, &evaluator->PencilDropCutter());
    }
}

TEST(EvaRestFinishingPassesPlan, DebugOutputsTakeThePassesSettingsAndWrongClassesFail)
{
    SRestFinishingDatabase plans;
    const CEntityKey plan = plans.MakeRestPlan(Groove(), GrooveBox());
    // Only the passes: nothing else is opened.
    EXPECT_EQ(FailureText([&] { plans.Evaluator(plan); }), "<no exception>");
    const CEntityKey debug = plans.MakeBoundaries({});
    plans.Edit(plan, [&](CPlanBase& p) { p.BindOutput(8093, debug, false, "Debug."); });
    EXPECT_EQ(FailureText([&] { plans.Evaluator(plan); }), "<no exception>");
    const CEntityKey wrong = plans.SurfacesOf(FlatFacets(0, 10, 0));
    plans.Edit(plan, [&](CPlanBase& p) { p.BindOutput(8094, wrong, false, "Debug."); });
    EXPECT_NE(FailureText([&] { plans.Evaluator(plan); }), "<no exception>");
}

TEST(EvaRestFinishingPassesPlan, BoundariesWithoutRegionFailThePlan)
{
    SRestFinishingDatabase plans;
    EXPECT_EQ(FailureText([&] {
                  plans.Evaluator(plans.MakeKindPlan(kKind, {}, plans.MakeBoundaries({}),
                                                     plans.SurfacesOf(Groove())));
              }),
              "No boundaries were provided for the process.");
    // Boundaries whose box set has no region (none that the base lets
    // through today) fail the run in the words of the box set.
    const auto evaluator = plans.Evaluator(plans.MakeRestPlan(Groove(), GrooveBox()));
    evaluator->BoundaryToolBoxSet().region.count = 0;
    LiveWorkUnit unit;
    EXPECT_EQ(FailureText([&] { evaluator->Evaluate(&unit); }),
              "ToolBoxSet:: Boxset has invalid region");
    EXPECT_EQ(plans.LinesWith("ToolBoxSet:: Boxset has invalid region"), 1u);
    EXPECT_EQ(plans.LinesWith("pencil chains"), 0u);
}

TEST(EvaRestFinishingPassesPlan, RunEndsAfterTheFilletsWithTheirCounts)
{
    struct SCase
    {
        const char* name;
        PencilMesh mesh;
        FloatBox box;
        bool chains;
    };
    const SCase cases[] = {
        {"flat", FlatFacets(-20, 20, 0), SMachiningBaseDatabase::Box(-10, 10, -10, 10), false},
        {"groove", Groove(), GrooveBox(), true},
        {"pocket", PocketFacets(0, 0, 40, 30, 10, 10), SMachiningBaseDatabase::Box(-5, 45, -5, 35),
         true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRestFinishingDatabase plans;
        const CEntityKey plan = plans.MakeRestPlan(c.mesh, c.box);
        const std::size_t before = plans.ToolpathEntities();
        const auto evaluator = plans.Evaluator(plan);
        LiveWorkUnit unit;
        const std::string failure = FailureText([&] { evaluator->Evaluate(&unit); });
        const CFilletContext& fillets = evaluator->FilletContext();
        EXPECT_EQ(failure, "Rest finishing passes are not available yet: " +
                               std::to_string(fillets.steepFillets.size()) + " steep and " +
                               std::to_string(fillets.shallowFillets.size()) +
                               " shallow fillets were made.");
        EXPECT_EQ(plans.LinesWith("pencil chains "), 1u);
        if (!c.chains) {
            EXPECT_EQ(plans.LinesWith("pencil chains 0"), 1u);
            EXPECT_TRUE(evaluator->PencilChains().empty());
        } else {
            EXPECT_FALSE(fillets.shallowFillets.empty());
        }
        EXPECT_EQ(evaluator->cutter.cornerRadius, 3) << "the plan's cutter is back";
        EXPECT_EQ(plans.ToolpathEntities(), before);
    }
}
}  // namespace
