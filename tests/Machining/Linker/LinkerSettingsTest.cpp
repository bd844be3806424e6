/*
 * Builds linking plans from parameter text, reads them back as linker settings and a linker
 * context, and compares the derived values with numbers worked out by hand. In the settings tests,
 * a passes plan is made first, a linking plan is put over it with parameter overrides, and the
 * settings are then read from that linking plan. The kind of the passes plan decides which groups
 * of parameters count, so the same parameter may be used over one source and ignored over another.
 * The context tests go a step further and combine the settings with the heights of the surfaces to
 * be machined.
 */
#include "Machining/Linker/LinkerSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Core/EntityTypeNumbers.h"
#include "LinkerFixture.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Support/FailureText.h"
#include "plans/Linking/ZLevelLinkingPlans.h"

using namespace LinkerParam;

namespace {

// The settings and the context of a linking plan, read as the linker does.
struct SReadLinker
{
    // The order matters: the evaluator is bound to the linking plan first, the settings are read
    // through it, and the context is set up last because Init takes the settings already filled
    // in.
    SReadLinker(SLinkerPlans& plans, CEntityKey linking)
        : evaluator(plans.database, linking, EvaPlan::SInteractive{})
    {
        settings.ReadLinkSettings(evaluator);
        context.Init(settings, evaluator);
    }
    // Kept as a member so that a test can still ask, after the reading, whether the plan declares
    // a parameter.
    EvaPlan evaluator;
    SLinkerSettings settings;
    SLinkerContext context;
};

// Plans hold angles as text in degrees, while the expected trigonometric values and the context
// need radians.
double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}
}  // namespace

TEST(SLinkerSettings, DerivedFromTheLinkingPlan)
{
    SLinkerPlans plans;
    const CEntityKey passes = plans.Passes(kTypeRasterPassesPlan);
    // Stepdown and MachStepover are given different values, 1 and 3, so that a result shows which
    // of the two it was derived from.
    const SLinkerSettings s = plans.Settings(plans.Linking(kTypeRasterLinkingPlan, passes,
                                                           {{LinkDMMergePercentage, "25"},
                                                            {SurfaceRampAngle, "3"},
                                                            {SurfaceRampAngleDiff, "50"},
                                                            {LinkRetractStyle, "1"},
                                                            {LinkSmoothingRadius, "4"},
                                                            {LinkSimpleOrder, "true"},
                                                            {LinkOrderingType, "2"},
                                                            {LinkDirectionStyle, "1"},
                                                            {Stepdown, "1"},
                                                            {MachStepover, "3"}}));
    EXPECT_EQ(s.PassesKind, 1);
    EXPECT_EQ(s.PlanType, kTypeRasterLinkingPlan);
    EXPECT_FALSE(s.SourceIsOffset);
    EXPECT_EQ(s.InputCollectionKey, plans.OutputOf(passes));
    EXPECT_NE(s.AdjacencyKey, kNoEntity);
    // The plan holds a percentage and the settings a fraction: 25 becomes 0.25.
    EXPECT_DOUBLE_EQ(s.LinkDMMergePercentage, 0.25);
    // The tangent is expected at half the ramp angle, 1.5 of the 3 degrees, with the difference
    // set to 50; the cosine below takes the full 3 degrees.
    EXPECT_NEAR(s.SurfaceRampTanAngle, std::tan(Radians(1.5)), 1e-12);
    EXPECT_NEAR(s.SurfaceRampCosAngle, std::cos(Radians(3)), 1e-12);
    // The length is the stepover over the tangent: 3 / 0.02619 is about 114.6. The stepdown of 1
    // would give a third of that.
    EXPECT_NEAR(s.SurfaceRampLength, 3 / std::tan(Radians(1.5)), 1e-9);
    EXPECT_DOUBLE_EQ(s.LinkSmoothingRadius, 0) << "a retract style other than 0 smooths nothing";
    // The plan asks for ordering type 2, but LinkSimpleOrder is on and overrides it with 0.
    EXPECT_EQ(s.LinkOrderingType, 0) << "simple order";
    EXPECT_TRUE(s.DirectionStyleIs1);
    EXPECT_FALSE(s.Link2ndReverseDirection) << "read for zig-zag roughing sources only";
    EXPECT_EQ(s.FragSampleCount, 100);
    EXPECT_FALSE(s.LinkByZLevel) << "no profile ramps over pattern passes";
}

TEST(SLinkerSettings, SourceKindDecidesTheGroups)
{
    SLinkerPlans plans;
    {
        SCOPED_TRACE("constant surface stepover inverts the ordering direction");
        const SLinkerSettings s = plans.Settings(
            plans.Linking(kTypeConstantStepoverLinkingPlan,
                          plans.Passes(kTypeConstantStepoverPassesFrom3DBoundariesPlan),
                          {{LinkReverseDirection, "false"}}));
        // The plan's own flag is kept as entered; the inversion shows in the separate ordering
        // flag only.
        EXPECT_FALSE(s.LinkReverseDirection);
        EXPECT_TRUE(s.OrderingReverseDirection);
    }
    {
        SCOPED_TRACE("a flat surface ramp has no length");
        const SLinkerSettings s = plans.Settings(plans.Linking(kTypeRasterLinkingPlan,
                                                               plans.Passes(kTypeRasterPassesPlan),
                                                               {{SurfaceRampAngle, "0"}}));
        // Dividing the stepover by the tangent of 0 would not give a finite length, so a zero
        // angle has to end in a length of exactly 0.
        EXPECT_EQ(s.SurfaceRampTanAngle, 0);
        EXPECT_EQ(s.SurfaceRampLength, 0);
    }
    {
        SCOPED_TRACE("drilling cycles are not ordered");
        const CEntityKey linking =
            plans.Linking(kTypeDrillingCycleLinkingPlan, plans.Passes(kTypeDrillingCyclePlan));
        // Values that would be read over any other kind.
        plans.Edit(linking, [](CPlanBase& plan) {
            // The parameters are declared only where the plan lacks them, so that a parameter it
            // already has is not declared a second time.
            for (const std::int32_t id :
                 {LinkORSameLevelOverlap, LinkORAdjacentLevelOverlap, LinkOROverLevelOverlap})
                if (!plan.FindParameter(id))
                    plan.DeclareDistanceParameter(id, 2, "true", "true", "Overlap.");
            for (const std::int32_t id : {LinkORLimitRangeSameLevel, LinkHeadNorthwards})
                if (!plan.FindParameter(id))
                    plan.DeclareParameter(id, MachType::Bool, 0, "true", "true", "true", "Flag.",
                                          0);
        });
        // Nonzero overlaps and true flags make the zeros and falses expected below meaningful:
        // they can come only from the values being passed over, not from the plan holding them.
        for (const std::int32_t id :
             {LinkORSameLevelOverlap, LinkORAdjacentLevelOverlap, LinkOROverLevelOverlap})
            plans.SetText(linking, id, "2");
        for (const std::int32_t id : {LinkORLimitRangeSameLevel, LinkHeadNorthwards})
            plans.SetText(linking, id, "true");
        const SLinkerSettings s = plans.Settings(linking);
        EXPECT_EQ(s.PassesKind, 5);
        EXPECT_EQ(s.LinkORSameLevelOverlap, 0);
        EXPECT_EQ(s.LinkORAdjacentLevelOverlap, 0);
        EXPECT_EQ(s.LinkOROverLevelOverlap, 0);
        EXPECT_FALSE(s.LinkORLimitRangeSameLevel);
        EXPECT_FALSE(s.LinkHeadNorthwards);
    }
    {
        SCOPED_TRACE("zig-zag roughing steps by the stepdown");
        const SLinkerSettings s = plans.Settings(plans.Linking(
            kTypeZigZagRoughingLinkingPlan, plans.Passes(kTypeZigZagRoughingPassesPlan),
            {{Stepdown, "1"}, {MachStepover, "5"}, {Link2ndReverseDirection, "true"}}));
        EXPECT_EQ(s.PassesKind, 8);
        // Stepdown is 1 and MachStepover 5, so a ramp step of 1 shows that the stepdown was taken.
        EXPECT_DOUBLE_EQ(s.RampStep, 1);
        EXPECT_TRUE(s.Link2ndReverseDirection);
        EXPECT_EQ(s.SurfaceRampTanAngle, 0) << "no surface ramps";
    }
}

// The source is a chain: the outer offset plan takes its passes from the inner one, which takes
// them from the waterline plan. The kind has to be found through both offsets.
TEST(SLinkerSettings, OffsetPassesTakeTheKindOfThePlanTheyOffset)
{
    SLinkerPlans plans;
    const CEntityKey waterline = plans.Passes(kTypeWaterlinePassesPlan);
    const CEntityKey inner = plans.Passes(kTypeAxiallyOffsetPassesPlan);
    plans.BindInput(inner, MachiningPassesIn, waterline);
    const CEntityKey outer = plans.Passes(kTypeAxiallyOffsetPassesPlan);
    plans.BindInput(outer, MachiningPassesIn, inner);
    const SLinkerSettings s = plans.Settings(plans.Linking(kTypeWaterlineLinkingPlan, outer));
    EXPECT_EQ(s.PassesKind, 0);
    EXPECT_TRUE(s.SourceIsOffset);
    // Only the kind comes from the far end of the chain. The passes to link are still the output
    // of the outer plan, the one bound directly to the linking plan.
    EXPECT_EQ(s.InputCollectionKey, plans.OutputOf(outer));

    // An offset plan over itself would be followed for ever.
    const CEntityKey looped = plans.Passes(kTypeAxiallyOffsetPassesPlan);
    plans.BindInput(looped, MachiningPassesIn, looped);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // failure text begins with these words and leaves the rest of the message open.
    EXPECT_EQ(FailureText([&] {
                  plans.Settings(plans.Linking(kTypeWaterlineLinkingPlan, looped));
              }).rfind("Bad input data.", 0),
              0u);

    // An offset plan over nothing has no kind to give.
    const CEntityKey alone = plans.Passes(kTypeAxiallyOffsetPassesPlan);
    EXPECT_EQ(FailureText([&] {
                  plans.Settings(plans.Linking(kTypeWaterlineLinkingPlan, alone));
              }).rfind("Record is not of expected type.", 0),
              0u);
}

TEST(SLinkerContext, ClearancesAndDeclaredOnlyValues)
{
    struct Case
    {
        float top;
        // With no points the stored top is disregarded, however high it is.
        std::int32_t points;
        double effective;
    };
    // The effective clearance is the larger of LinkZClearance and the surface top plus
    // LinkClearSurfaceBy. A top of 5 gives 7, below 10, so 10 stands; a top of 40 gives 42; the
    // same top without points falls back to 10.
    for (const Case c : {Case{5, 6, 10}, Case{40, 6, 42}, Case{40, 0, 10}}) {
        SCOPED_TRACE(c.top);
        SLinkerPlans plans(c.top, c.points);
        const CEntityKey linking =
            plans.Linking(kTypeRasterLinkingPlan, plans.Passes(kTypeRasterPassesPlan),
                          {{LinkZClearance, "10"},
                           {LinkClearSurfaceBy, "2"},
                           {LinkSafeZ, "5"},
                           {LinkMinThinningTolerance, "0.5"},
                           {ToolThicknessZ, "0.25"}});
        SReadLinker read(plans, linking);
        const SLinkerContext& context = read.context;
        EXPECT_DOUBLE_EQ(context.ZClearance, 10);
        EXPECT_DOUBLE_EQ(context.EffectiveZClearance, c.effective);
        EXPECT_DOUBLE_EQ(context.SafeZ, 5);
        EXPECT_DOUBLE_EQ(context.secondHeight, context.firstHeight + 2.5);
        // The next check is about the fallback of -1, which means something only while the plan
        // does not declare this parameter, so the test stops here if it does.
        ASSERT_FALSE(read.evaluator.IsParameterDeclared(MinProfileDiameter));
        EXPECT_EQ(context.MinProfileDiameter, -1);
        EXPECT_EQ(context.secondThinning.mode, 1);
        EXPECT_EQ(context.firstThinning.scale, 1);
        EXPECT_FALSE(read.settings.ZeroLinkThickness);
    }
}

// The tool frame turns the surfaces before their top is taken: turned a
// quarter about Y, the surfaces' x extent is their height.
TEST(SLinkerContext, ToolFrameAndHomePoint)
{
    struct Case
    {
        const char* bRotation;
        // The same angle as bRotation, in radians.
        double rotation;
        double effective;
    };
    // Unturned, the top is 40 and 40 + 2 gives 42. After the quarter turn the x range of -10 to 10
    // becomes the height, so the top is 10 and the result 12. Both exceed the plain clearance of
    // 10, which therefore cannot hide a wrong top.
    for (const Case c : {Case{"0", 0, 42}, Case{"90", Radians(90), 12}}) {
        SCOPED_TRACE(c.bRotation);
        SLinkerPlans plans(40);
        // One triangle as high as the stored extent, 20 wide along x.
        const CEntityKey facets =
            MakeFacets(plans.database, {{{{-10, -10, 0}, {10, -10, 0}, {0, 10, 40}}}});
        // The key is copied out of the block so that it can be used after the plan's read holder
        // has gone.
        CEntityKey surfaces = kNoEntity;
        {
            CEntityHolderR<CPlanBase> plan(&plans.database, plans.surfacesPlan);
            surfaces = plan->FindOutputKey(Tessellations);
        }
        {
            // The block ends the write to the collection before the linking plan is made and its
            // context read.
            CEntityHolderW<CTessSurfaceCollection> collection;
            collection.Attach(&plans.database, surfaces);
            EntityList members(false);
            members.Add(facets);
            collection->AddKeys(members);
        }
        const CEntityKey linking =
            plans.Linking(kTypeRasterLinkingPlan, plans.Passes(kTypeRasterPassesPlan),
                          {{LinkZClearance, "10"},
                           {LinkClearSurfaceBy, "2"},
                           {LinkHomePointX, "1"},
                           {LinkHomePointY, "2"},
                           {LinkHomePointZ, "30"}});
        plans.Edit(linking, [](CPlanBase& plan) {
            if (!plan.FindParameter(ToolBRotation))
                plan.DeclareParameter(ToolBRotation, MachType::Real, kUnitAngle, "0", "true",
                                      "true", "Rotation.", 0);
        });
        plans.SetText(linking, ToolBRotation, c.bRotation);
        SReadLinker read(plans, linking);
        const SLinkerContext& context = read.context;
        EXPECT_NEAR(context.ToolBRotation, c.rotation, 1e-12);
        EXPECT_NEAR(context.EffectiveZClearance, c.effective, 1e-5);
        // The home point is expected exactly as entered in both cases; the quarter turn of the
        // tool frame does not move it.
        EXPECT_EQ(context.HomePoint, (std::array<double, 3>{1, 2, 30}));
    }
}
