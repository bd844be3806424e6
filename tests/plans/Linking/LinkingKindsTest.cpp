/*
 * Checks the default values, enabled states and help texts that the linking plan kinds declare.
 * Where a value matters, a test makes a passes plan from a recipe in an SLinkingDatabase, creates
 * the linking plan over it and evaluates parameters by id. Where the wording matters, it reads the
 * declared text straight from a plan object, with no database behind it. Edits go into parameter
 * texts, so a later read in the same test shows what else depends on them.
 */
#include "plans/Linking/LinkingKinds.h"

#include <gtest/gtest.h>

#include "LinkingPlanFixture.h"

using namespace MachParam;

namespace {
// The plan's real parameter, declared first when the driver's set lacks it.
void SetReal(CPlanBase& plan, std::int32_t id, const char* text)
{
    plan.DeclareParameter(id, MachType::Real, kUnitDistance, text, "true", "true", "Set.", 0);
    // Needed for an id that is already declared, where this text has to replace the default it
    // came with.
    plan.FindParameter(id)->defaultText = text;
}

const CString& HelpOf(std::int32_t kind, std::int32_t id)
{
    // One plan per kind is kept for the whole run. The returned reference points into that plan,
    // so the plan must outlive the call.
    static std::map<std::int32_t, std::unique_ptr<CEntityBase>> plans;
    auto& plan = plans[kind];
    if (!plan)
        plan = CDatabaseFactory::Instance().Create(kind);
    // The id has to be one the kind declares, since FindParameter gives nullptr for others. The
    // reference cast throws if the created entity is no plan.
    return dynamic_cast<CPlanBase&>(*plan).FindParameter(id)->helpText;
}
}  // namespace

TEST(CGridLinkingKinds, DirectionStyleAndWhenTheOrderIsSimple)
{
    struct Case
    {
        std::int32_t kind;
        int style;
        bool simpleOrderEnabled;
        bool excludeSameLevel;
    };
    // Raster is the one row with the simple order disabled. Radial shares its style 1 but keeps
    // the order enabled, so 6767 cannot be derived from the style. Boundary is the one row that
    // leaves 7628 false.
    for (const Case c :
         {Case{kTypeRasterLinkingPlan, 1, false, true},
          Case{kTypeBoundaryLinkingPlan, 0, true, false},
          Case{kTypeRadialLinkingPlan, 1, true, true}, Case{kTypeSpiralLinkingPlan, 0, true, true},
          Case{kTypeConstantStepoverLinkingPlan, 0, true, true}}) {
        SCOPED_TRACE(c.kind);
        SLinkingDatabase plans;
        // The passes are alike in each case, so a difference between rows comes from the linking
        // kind.
        const CEntityKey plan = plans.MakeLinking(
            c.kind, plans.MakePasses(kTypeRasterPassesPlan, RasterPassRows(true)));
        EXPECT_EQ(plans.Int(plan, 6768), c.style);
        EXPECT_EQ(plans.Enabled(plan, 6763), c.style == 0);
        EXPECT_EQ(plans.Enabled(plan, 6767), c.simpleOrderEnabled);
        EXPECT_EQ(plans.Bool(plan, 7628), c.excludeSameLevel);
    }
}

TEST(CBoundaryLinkingPlan, LeavesTheRangesOpenAndRampsInAStraightLine)
{
    SLinkingDatabase plans;
    const CEntityKey plan = plans.MakeLinking(
        kTypeBoundaryLinkingPlan, plans.MakePasses(kTypeRasterPassesPlan, RasterPassRows(false)));
    for (const std::int32_t limit : {6927, 6930, 8043, 6934})
        EXPECT_FALSE(plans.Bool(plan, limit)) << limit;
    EXPECT_EQ(plans.Real(plan, 6931), 0.0);
    EXPECT_DOUBLE_EQ(plans.Real(plan, 7397), 1.0);  // LinkORClusterWeaveOffset
    EXPECT_EQ(plans.Int(plan, 6785), 0);
    EXPECT_DOUBLE_EQ(plans.Real(plan, 6943), 2.0);
    EXPECT_DOUBLE_EQ(plans.Real(plan, 7009), 1.0);
    plans.SetText(plan, 7009, "-5");
    EXPECT_FALSE(plans.Valid(plan, 7009));
    // The text "-5" is still in 7009. Turning this on takes 6943 from 2 to 0, and the same
    // negative text then passes its check.
    plans.SetText(plan, 7402, "true");  // LinkRampDownToPasses
    EXPECT_EQ(plans.Real(plan, 6943), 0.0);
    EXPECT_TRUE(plans.Valid(plan, 7009));
}

TEST(CSpiralLinkingPlan, AllowsAnyRampHeightChange)
{
    SLinkingDatabase plans;
    const CEntityKey passes = plans.MakePasses(kTypeRasterPassesPlan, RasterPassRows(false));
    EXPECT_DOUBLE_EQ(plans.Real(plans.MakeLinking(kTypeSpiralLinkingPlan, passes), 7419), 1000000);
    // Built without a database: the text is compared as declared and not evaluated.
    CRadialLinkingPlan radial;
    EXPECT_EQ(radial.FindParameter(7419)->defaultText, "2.1 * StepMachTolerance()");
}

TEST(CGridLinkingKinds, OverLevelHelpNamesThePassesOfTheKind)
{
    // The reference stays good while later calls add kinds, because a map does not move its
    // elements and the plan itself is on the heap.
    const CString& raster = HelpOf(kTypeRasterLinkingPlan, 8043);
    EXPECT_NE(raster.find("two passes on different levels"), CString::npos);
    EXPECT_EQ(HelpOf(kTypeSpiralLinkingPlan, 8043), raster);
    EXPECT_EQ(HelpOf(kTypeRadialLinkingPlan, 8043), HelpOf(kTypeRasterLinkingPlan, 6930));
    EXPECT_NE(HelpOf(kTypeBoundaryLinkingPlan, 8043).find("two over level passes"), CString::npos);
    EXPECT_NE(
        HelpOf(kTypeConstantStepoverLinkingPlan, 8043).find("two passes on different over levels"),
        CString::npos);
    // Rows a kind changes keep the group's help.
    EXPECT_EQ(HelpOf(kTypeBoundaryLinkingPlan, 6927), HelpOf(kTypeRasterLinkingPlan, 6927));
}

TEST(CConstantStepoverLinkingPlan, FollowsTheLargerStepover)
{
    SLinkingDatabase plans;
    // The two stepovers differ on purpose. With equal values the expectations below could not tell
    // which of them a parameter reads.
    const CEntityKey passes = plans.MakePasses(5132, [](CPlanBase& plan) {
        SetReal(plan, MachConstStepoverHorizontal, "1");
        SetReal(plan, MachConstStepoverVertical, "2");
    });
    const CEntityKey plan = plans.MakeLinking(kTypeConstantStepoverLinkingPlan, passes);
    EXPECT_DOUBLE_EQ(plans.Real(plan, 6928), 3);
    EXPECT_DOUBLE_EQ(plans.Real(plan, 6931), 3);
    EXPECT_DOUBLE_EQ(plans.Real(plan, 7009), 1.5);
    EXPECT_DOUBLE_EQ(plans.Real(plan, 7395), 0.45);
    // One way, wandering, ramping at 30 degrees, not level by level.
    EXPECT_TRUE(plans.Bool(plan, 7857));
    EXPECT_TRUE(plans.Enabled(plan, 6957));
    EXPECT_DOUBLE_EQ(plans.Real(plan, 6735), 30);
    EXPECT_TRUE(plans.Enabled(plan, 6735));
    EXPECT_FALSE(plans.Bool(plan, 6926));
    EXPECT_FALSE(plans.Bool(plan, 6805));
    // 6926 was false above and now follows this flag, and the two limits 6930 and 8043 become
    // disabled with it.
    plans.SetText(plan, 6972, "true");  // "Islands at same time"
    EXPECT_TRUE(plans.Bool(plan, 6926));
    EXPECT_FALSE(plans.Enabled(plan, 6930));
    EXPECT_FALSE(plans.Enabled(plan, 8043));
    plans.SetText(plan, 6766, "true");  // "From first pass"
    EXPECT_TRUE(plans.Bool(plan, 6805));
}

TEST(CCommonParametersLinkingPlan, HoldsOnlyTheSharedGroups)
{
    CLinkingDeclarationTrace trace;
    CCommonParametersLinkingPlan plan;
    for (const std::int32_t id : {6940, 6939, 7857, 6956})
        EXPECT_NE(plan.FindParameter(id), nullptr) << id;
    for (const std::int32_t id : {6918, 6922, 6910, 6768, 7630, 6943, 7865})
        EXPECT_EQ(plan.FindParameter(id), nullptr) << id;
    // The fallback of 0.0 belongs to the text, so the expression is compared whole.
    EXPECT_EQ(plan.FindParameter(6956)->defaultText,
              "InputPassesAxiallyOffset() ? EvaluateR(MachiningPasses(), 6874) : 0.0");
}
