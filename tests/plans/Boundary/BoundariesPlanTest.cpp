/*
 * Tests a boundaries plan through its evaluator, its default parameter values, its display
 * switches and the output it binds. Two of the tests read parameters through an interactive
 * EvaPlan over the plan's key, while the last one works on a plan object that is not in the
 * database. Every test has its own fixture, so neither plans nor log lines carry over.
 */
#include "plans/Boundary/BoundariesPlan.h"

#include <gtest/gtest.h>

#include "Evaluator/EvaluatorFactory.h"
#include "plans/Framework/PlanTestSupport.h"

TEST(CBoundariesPlan, FactoryMakesItsEvaluatorForARun)
{
    SPlanFixture f;
    CEntityKey plan = f.Create(kTypeBoundariesPlan);
    const std::unique_ptr<EvaBase> evaluator = CreatePlanEvaluator(f.database, plan);
    // The cast gives null for an evaluator of another class, so the assertion has to come before
    // the uses below.
    auto* boundaries = dynamic_cast<EvaBoundariesPlan*>(evaluator.get());
    ASSERT_NE(boundaries, nullptr);
    EXPECT_EQ(boundaries->GetEntityKey(), plan);
    EXPECT_EQ(&boundaries->GetPlan(), boundaries->GetEntity());
    EXPECT_TRUE(f.ErrorLines().empty()) << f.ErrorLines().front();
}

TEST(CBoundariesPlan, FreshPlanDescribesAPointCutterWithoutRotation)
{
    SPlanFixture f;
    const CEntityKey plan = f.Create(kTypeBoundariesPlan);
    EvaPlan evaluator(f.database, plan, EvaPlan::SInteractive{});
    EXPECT_TRUE(evaluator.GetBoolParameter(6772));     // ToolIsBallNosed
    EXPECT_EQ(evaluator.GetRealParameter(6846), 0.0);  // ToolShaftRadius
    EXPECT_EQ(evaluator.GetRealParameter(6782), 0.0);  // ToolFlatRadius
    EXPECT_EQ(evaluator.GetRealParameter(6998), 1.0);  // ToolHolderThickness
    RealList body;
    ASSERT_TRUE(evaluator.GetRealListParameter(7206, body));  // ToolBodyDefinition
    EXPECT_EQ(body.Elements(), (std::vector<double>{0, 0, 0, 0}));
    RealList holder;
    ASSERT_TRUE(evaluator.GetRealListParameter(6968, holder));
    EXPECT_TRUE(holder.IsEmpty());
    for (const std::int32_t rotation : {7614, 7615, 7616})
        EXPECT_EQ(evaluator.GetRealParameter(rotation), 0.0) << rotation;
    EXPECT_TRUE(f.ErrorLines().empty()) << f.ErrorLines().front();
}

TEST(CBoundariesPlan, DisplayRotationsOffForTheModelOfTheOtherAxes)
{
    SPlanFixture f;
    const CEntityKey plan = f.Create(kTypeBoundariesPlan);
    EvaPlan evaluator(f.database, plan, EvaPlan::SInteractive{});
    auto enabled = [&](const char* name) {
        bool value = false;
        EXPECT_TRUE(evaluator.EvaluateBoolFunction(CString(name) + "_Enabled", value)) << name;
        return value;
    };
    EXPECT_TRUE(enabled("DisplayARotation"));
    // The inner quotes make the expression a string constant. A is not among the letters BC, so
    // its switch goes off while B and C stay on.
    ASSERT_TRUE(evaluator.SetParameterExpression(7618, "\"BC\""));
    EXPECT_FALSE(enabled("DisplayARotation"));
    EXPECT_TRUE(enabled("DisplayBRotation"));
    EXPECT_TRUE(enabled("DisplayCRotation"));
}

TEST(CBoundariesPlan, OutputIsTheInputCollection)
{
    SPlanFixture f;
    const CEntityKey other = f.Create(kTypeBoundariesPlan);
    EvaPlan evaluator(f.database, other, EvaPlan::SInteractive{});
    constexpr CEntityKey kCollection = 77;  // never read
    CBoundariesPlan plan;
    plan.Inputs().front().key = kCollection;
    // The evaluator stands over another plan, which shows that the output key comes from the input
    // record of this one.
    EXPECT_TRUE(plan.CreateOutputs(evaluator));
    EXPECT_EQ(plan.FindOutputKey(kParamBoundaries), kCollection);
    EntityList waited(false);
    // Although the input key is set, the plan does not report it as something to wait for.
    plan.CollectInputKeys(waited);
    EXPECT_TRUE(waited.IsEmpty());
}
