/*
 * Evaluates the formulas and validations that the cutter, catalogue, tool data and drilling tool
 * groups give a plan that has no separate tool source. Each test hands a recipe to `Make`, which
 * runs it in the plan's constructor, then replaces single stored texts with `SetText` and asks for
 * values. Every question uses a fresh evaluator, so an edit shows up in all parameters that depend
 * on it. Expected numbers are mostly worked out from the inputs, so a changed default or formula
 * shows up directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "MachiningPlanFixture.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/MachiningParameters/DrillingToolParameters.h"
#include "plans/MachiningParameters/ToolCatalogueParameters.h"
#include "plans/MachiningParameters/ToolDataParameters.h"

namespace {
using namespace MachParam;

// The tool groups of a plan without a source, as the machining plans get
// them, with the surfaces input that the tool's stepover reads.
PlanRecipe OwnTool(std::int32_t kind, bool restrain = true)
{
    // Captures by value because `Make` keeps the recipe in a static after this function has
    // returned; references to `kind` and `restrain` would dangle by then.
    return [=](CPlanBase& plan) {
        plan.DeclareInput(Surfaces, kInputDependent, kNoEntity, false, "Surfaces.");
        DeclareDefaultCutterParameters(plan, kind, restrain);
        DeclareDefaultToolCatalogueParameters(plan);
        DeclareDefaultToolDataParameters(plan, kind);
    };
}

// Declares the drilling data beside the tool groups, with plain defaults: cycle 1, largest hole 8,
// gouge protection 0. The cycle and the hole must be declared here because the tests override
// them, and `SetText` throws for an id that the plan does not declare.
PlanRecipe DrillingTool()
{
    return [](CPlanBase& plan) {
        plan.DeclareInput(DrillingPlansIn, kInputDependent, kNoEntity, false, "Drilling data.");
        plan.DeclareIntegerParameter(DrillingCycleType, 1, "true", "true", "Cycle.", 0);
        plan.DeclareDistanceParameter(HighestDiameter, 8, "true", "true", "Largest hole.");
        plan.DeclareIntegerParameter(DrillingGougeProtection, 0, "true", "true", "Gouges.", 0);
        DeclareDrillingCycleToolParameters(plan);
        DeclareDefaultToolDataParameters(plan, kTypeDrillingCyclePlan);
    };
}

// Converts to radians for `std::tan`, while the plan's own angle parameters stay in degrees; 59
// becomes about 1.0297.
double Degrees(double degrees)
{
    return degrees * std::numbers::pi / 180;
}
}  // namespace

// The defaults hang together: the flat radius is half the diameter less the corner radius, 20 / 2
// - 3.5 = 6.5, and the flute is as long as the corner radius.
TEST(OwnToolParameters, RasterPlanStartsWithTheDefaultBullNose)
{
    SRecipeDatabase plans;
    const CEntityKey raster = plans.Make(OwnTool(5124));
    EXPECT_EQ(plans.Real(raster, ToolCutterDiameter), 20);
    EXPECT_EQ(plans.Real(raster, ToolCornerRadius), 3.5);
    EXPECT_EQ(plans.Real(raster, ToolFluteLength), 3.5);
    EXPECT_NEAR(plans.Real(raster, FluteDiameter), 20, 1e-12);
    EXPECT_NEAR(plans.Real(raster, ToolShankDiameter), 20, 1e-12);
    EXPECT_EQ(plans.Real(raster, ToolBodyLength), 40) << "twice a diameter below 50";
    const std::vector<double> body = plans.Reals(raster, ToolBodyDefinition);
    // Stops the test on a wrong size, since the lines below index the list without a check of
    // their own. The last entry, 36.5, equals the body length 40 less the flute length 3.5.
    ASSERT_EQ(body.size(), 4u);
    EXPECT_NEAR(body[0], 20, 1e-12);
    EXPECT_EQ(body[1], 0);
    EXPECT_NEAR(body[2], 20, 1e-12);
    EXPECT_EQ(body[3], 36.5);
    EXPECT_NEAR(plans.Real(raster, ToolFlatRadius), 6.5, 1e-12);
    EXPECT_FALSE(plans.Bool(raster, ToolIsBallNosed));
    EXPECT_EQ(plans.String(raster, DatabaseForTool), "");
    EXPECT_EQ(plans.Int(raster, DatabaseIDForTool), -1);
    {
        // The block ends the evaluator before the plan is edited below.
        EvaPlan evaluator(plans.database, raster, EvaPlan::SInteractive{});
        EXPECT_TRUE(evaluator.ValidateParameters()) << "the defaults are valid";
    }

    // At 60 the doubling no longer applies: the body is 60 long, not 120.
    plans.SetText(raster, ToolCutterDiameter, "60");
    EXPECT_EQ(plans.Real(raster, ToolBodyLength), 60) << "once a diameter from 50 up";
}

// The corner radius 3 is exactly half the diameter 6, which makes the tool a ball and leaves no
// flat.
TEST(OwnToolParameters, RestFinishingTakesABallNoseOnly)
{
    SRecipeDatabase plans;
    const CEntityKey rest = plans.Make(OwnTool(kTypeRestFinishingPassesPlan));
    EXPECT_EQ(plans.Real(rest, ToolCutterDiameter), 6);
    EXPECT_EQ(plans.Real(rest, ToolCornerRadius), 3);
    EXPECT_TRUE(plans.Bool(rest, ToolIsBallNosed));
    EXPECT_TRUE(plans.Valid(rest, ToolCornerRadius));
    EXPECT_EQ(plans.Real(rest, ToolShaftRadius), 3);
    EXPECT_EQ(plans.Real(rest, ToolFlatRadius), 0);

    // Corner radius 2 on diameter 6 would leave a flat radius of 1, so this kind rejects it,
    // although a raster plan starts with such a bull nose.
    plans.SetText(rest, ToolCornerRadius, "2");
    EXPECT_FALSE(plans.Valid(rest, ToolCornerRadius));
}

// The same thickness -5 passes or fails by the flag alone. Clear, the floor is the adjusted
// diameter, so -5 passes and -20.5 fails; set, the floor is the corner radius 3.5, and -3.5 itself
// still passes.
TEST(OwnToolParameters, NegativeThicknessFloorFollowsTheRestraint)
{
    SRecipeDatabase plans;
    struct Case
    {
        const char* name;
        bool restrain;
        const char* thickness;
        bool valid;
    };
    const Case cases[] = {
        {"clear: down to minus the adjusted diameter", false, "-5", true},
        {"clear: not below it", false, "-20.5", false},
        {"set: down to minus the corner radius", true, "-3.5", true},
        {"set: not below it", true, "-5", false},
    };
    // Needs a new plan for each case, because the flag takes effect while the groups are declared
    // and no later text can change it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey plan = plans.Make(OwnTool(5124, c.restrain));
        plans.SetText(plan, ToolThickness, c.thickness);
        EXPECT_EQ(plans.Valid(plan, ToolThickness), c.valid);
    }
}

// The flute length follows the corner radius, so a sharp corner gives 0. Kind 5124 accepts that;
// kind 5233 falls back to 5 % of the diameter, 0.05 * 20 = 1, and rejects a 0 typed in by hand.
TEST(OwnToolParameters, FluteLengthWithoutCornerRadius)
{
    SRecipeDatabase plans;
    const CEntityKey raster = plans.Make(OwnTool(5124));
    plans.SetText(raster, ToolCornerRadius, "0");
    EXPECT_EQ(plans.Real(raster, ToolFluteLength), 0);
    EXPECT_TRUE(plans.Valid(raster, ToolFluteLength));

    const CEntityKey fiveAxis = plans.Make(OwnTool(5233));
    plans.SetText(fiveAxis, ToolCornerRadius, "0");
    EXPECT_NEAR(plans.Real(fiveAxis, ToolFluteLength), 1, 1e-12) << "5 % of the diameter";
    EXPECT_TRUE(plans.Valid(fiveAxis, ToolFluteLength));
    plans.SetText(fiveAxis, ToolFluteLength, "0");
    EXPECT_FALSE(plans.Valid(fiveAxis, ToolFluteLength));
}

// Twice the corner radius is 10, and the diameters miss it by 0.0015, 0.0025 and -0.0015. The
// first and last still count as balls, so the tolerance works to both sides and ends between
// 0.0015 and 0.0025.
TEST(OwnToolParameters, BallNoseTestToleratesTheMinimumDiameter)
{
    SRecipeDatabase plans;
    struct Case
    {
        const char* diameter;
        bool ball;
    };
    for (const Case c : {Case{"10.0015", true}, Case{"10.0025", false}, Case{"9.9985", true}}) {
        SCOPED_TRACE(c.diameter);
        const CEntityKey plan = plans.Make(OwnTool(5124));
        plans.SetText(plan, ToolCutterDiameter, c.diameter);
        plans.SetText(plan, ToolCornerRadius, "5");
        EXPECT_EQ(plans.Bool(plan, ToolIsBallNosed), c.ball);
        if (c.ball) {
            // Exactly 5, although half of 10.0015 is 5.00075: a ball's shaft radius comes from the
            // corner radius, not the diameter.
            EXPECT_EQ(plans.Real(plan, ToolShaftRadius), 5);
            EXPECT_EQ(plans.Real(plan, ToolFlatRadius), 0);
        }
        // Without taper the flute is as wide as the cutter; a ball's is twice
        // its corner radius, within the tolerance of the ball nose test.
        EXPECT_NEAR(plans.Real(plan, FluteDiameter), std::stod(c.diameter), c.ball ? 0.002 : 1e-9);
    }
}

// The corner picks the first three types: none 1, a partial radius 2, a ball 3. A taper adds 3 to
// each, so the tapered ball is 6.
TEST(OwnToolParameters, ToolTypeFromTheCutterShape)
{
    SRecipeDatabase plans;
    struct Case
    {
        const char* diameter;
        const char* corner;
        const char* taper;
        int type;
    };
    const Case cases[] = {
        {"20", "0", "0", 1}, {"20", "3.5", "0", 2}, {"10", "5", "0", 3},
        {"20", "0", "5", 4}, {"20", "3.5", "5", 5}, {"10", "5", "5", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const CEntityKey plan = plans.Make(OwnTool(5124));
        plans.SetText(plan, ToolCutterDiameter, c.diameter);
        plans.SetText(plan, ToolCornerRadius, c.corner);
        plans.SetText(plan, ToolTaperAngle, c.taper);
        EXPECT_EQ(plans.Int(plan, ToolToolType), c.type);
    }
}

TEST(OwnToolParameters, SpeedsFeedsStepsAndNames)
{
    SRecipeDatabase plans;
    // Works on a copy of the settings, so the new speed counts only once it has been handed back
    // with `SetProjectSettings`.
    CProjectSettings settings = plans.database.GetProjectSettings();
    settings.materialCuttingSpeed = 150.75;
    plans.database.SetProjectSettings(settings);
    const CEntityKey flat = plans.Make(OwnTool(5124));
    plans.SetText(flat, ToolCutterDiameter, "0");
    EXPECT_EQ(plans.Int(flat, ToolSpindleSpeed), 150) << "the divisor becomes 1";
    plans.SetText(flat, ToolCutterDiameter, "20");
    // 150.75 / 62.8318 is about 2.4 and is cut to 2, not rounded. The expectation repeats the
    // short value of pi so that both sides divide by the same number.
    EXPECT_EQ(plans.Int(flat, ToolSpindleSpeed), static_cast<int>(150.75 / (20 * 3.14159)));
    EXPECT_EQ(plans.Real(flat, ToolCuttingFeedrate), 0.25);
    EXPECT_EQ(plans.Int(flat, ToolNumberOfTeeth), 2);
    EXPECT_EQ(plans.String(flat, ToolName), plans.String(flat, CutterName))
        << "an empty holder name adds nothing";
    plans.SetText(flat, ToolHolderName, "\"H63\"");
    EXPECT_EQ(plans.String(flat, ToolName), plans.String(flat, CutterName) + " + H63");

    // A ball of r 5 on surfaces of tolerance 0.01.
    const CEntityKey surfaces = plans.Make([](CPlanBase& plan) {
        plan.DeclareDistanceParameter(Tolerance, 0.01, "true", "true", "Tolerance.");
    });
    const CEntityKey ball = plans.Make(OwnTool(5124));
    plans.SetText(ball, ToolCutterDiameter, "10");
    plans.SetText(ball, ToolCornerRadius, "5");
    plans.BindInput(ball, Surfaces, surfaces);
    // The root holds 2 * r * t - t * t, here 2 * 5 * 0.01 - 0.0001 = 0.0999; half of its root is
    // about 0.158.
    EXPECT_NEAR(plans.Real(ball, ToolStepOver), std::sqrt(0.1 - 0.0001) / 2, 1e-12);
    EXPECT_NEAR(plans.Real(ball, ToolStepOver), 0.158, 5e-4);
    EXPECT_EQ(plans.Real(ball, ToolStepDown), 1);
    EXPECT_TRUE(plans.Bool(ball, ToolBottomCutting));

    // Without surfaces the tolerance is 0, and above the diameter the root
    // has no value: either way a ball's stepover 0 fails its check.
    const CEntityKey coarse = plans.Make([](CPlanBase& plan) {
        // Tolerance 11 exceeds the diameter 10, so the term under the root is 2 * 5 * 11 - 121 =
        // -11.
        plan.DeclareDistanceParameter(Tolerance, 11, "true", "true", "Tolerance.");
    });
    for (const CEntityKey tolerance : {kNoEntity, coarse}) {
        const CEntityKey alone = plans.Make(OwnTool(5124));
        plans.SetText(alone, ToolCutterDiameter, "10");
        plans.SetText(alone, ToolCornerRadius, "5");
        plans.BindInput(alone, Surfaces, tolerance);
        EXPECT_EQ(plans.Real(alone, ToolStepOver), 0);
        EXPECT_FALSE(plans.Valid(alone, ToolStepOver));
    }

    // Declares the tool data alone, without cutter groups or a surfaces input, so both steps have
    // to be plain constants for this kind.
    const CEntityKey loaded = plans.Make(
        [](CPlanBase& plan) { DeclareDefaultToolDataParameters(plan, kTypeLoadToolpathsPlan); });
    EXPECT_EQ(plans.Real(loaded, ToolStepOver), 1.0);
    EXPECT_EQ(plans.Real(loaded, ToolStepDown), 1.0);
}

TEST(OwnToolParameters, DrillingToolFollowsTheCycle)
{
    SRecipeDatabase plans;
    struct Case
    {
        const char* name;
        const char* cycle;
        const char* hole;
        double tipAngle, taper, fluteDiameter, tipDiameter, fluteLength, corner;
    };
    const double drillTaper = Degrees(59);
    // The flute length is the height of the cone between tip and flute: half the difference in
    // width over the tangent of the taper, 3.95 / 1.6643, about 2.373.
    const double drillFlute = 0.5 * (8 - 0.1) / std::tan(drillTaper);
    // The taper is half the tip angle in the drilling rows. Reaming narrows the tip to 0.85 * 8 =
    // 6.8, and at 45 degrees the cone is 0.6 high. Without a hole the flute falls back to 10; bore
    // milling is 10 wide even with hole 8, and it alone has a corner radius.
    const Case cases[] = {
        {"deep drilling, hole 8", "1", "8", 118, 59, 8, 0.1, drillFlute, 0},
        {"boring: flat end", "6", "8", 0, 0, 8, 8, 0, 0},
        {"bore milling", "8", "8", 90, 0, 10, 10, 2, 2},
        {"no hole data", "1", "0", 118, 59, 10, 0.1, 0.5 * (10 - 0.1) / std::tan(drillTaper), 0},
        {"reaming, hole 8", "3", "8", 90, 45, 8, 0.85 * 8, 0.5 * (8 - 6.8), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey plan = plans.Make(DrillingTool());
        plans.SetText(plan, DrillingCycleType, c.cycle);
        plans.SetText(plan, HighestDiameter, c.hole);
        EXPECT_EQ(plans.Real(plan, DrillingToolTipAngle), c.tipAngle);
        EXPECT_EQ(plans.Real(plan, ToolTaperAngle), c.taper);
        EXPECT_NEAR(plans.Real(plan, FluteDiameter), c.fluteDiameter, 1e-12);
        EXPECT_NEAR(plans.Real(plan, ToolCutterDiameter), c.tipDiameter, 1e-12);
        EXPECT_NEAR(plans.Real(plan, ToolFluteLength), c.fluteLength, 1e-12);
        EXPECT_EQ(plans.Real(plan, ToolCornerRadius), c.corner);
    }

    const CEntityKey drill = plans.Make(DrillingTool());
    // Runs from the full radius 4 to a point, unlike the flute length above, which stops at the
    // 0.1 wide tip.
    const double tipLength = 4 / std::tan(drillTaper);
    EXPECT_NEAR(plans.Real(drill, DrillingToolTipLength), tipLength, 1e-12);
    EXPECT_NEAR(plans.Real(drill, DrillingToolTipLength), 2.4034, 1e-4);
    EXPECT_NEAR(plans.Real(drill, DrillingDepthOvershootDistance), tipLength + 0.001, 1e-12);
    EXPECT_EQ(plans.Int(drill, ToolNumberOfTeeth), 1);
    EXPECT_EQ(plans.Real(drill, ToolCuttingFeedrate), 0.1) << "from the flute diameter";

    const CEntityKey mill = plans.Make(DrillingTool());
    // Bore milling has a tip angle of 90 in the table above, yet it gets no overshoot.
    plans.SetText(mill, DrillingCycleType, "8");
    EXPECT_EQ(plans.Real(mill, DrillingDepthOvershootDistance), 0);

    // A flat tip on a spot drill has no taper: the tip is as wide as the flute.
    const CEntityKey spot = plans.Make(DrillingTool());
    plans.SetText(spot, DrillingCycleType, "0");
    plans.SetText(spot, DrillingToolTipAngle, "180");
    // Halving the tip angle, as for 118, would give 90 here; the flat tip is a case of its own and
    // answers 0.
    EXPECT_EQ(plans.Real(spot, ToolTaperAngle), 0);
    EXPECT_EQ(plans.Real(spot, ToolCutterDiameter), 8);
}
