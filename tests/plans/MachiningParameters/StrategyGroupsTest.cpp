/*
 * Evaluates the strategy parameter groups for many plan kinds: their defaults, when a parameter is
 * enabled and which values its check accepts. A test makes a plan of one kind, overrides the
 * inputs a formula reads through `SetTexts`, then reads results or lets `Checks` try a row of
 * values. `Checks` leaves its last value stored in the plan, so the order of statements within a
 * test matters. Tests that need geometry or exact counts of declarations build their own recipes
 * and entities.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GroupPlanFixture.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "plans/MachiningParameters/AreaDetectionParameters.h"
#include "plans/MachiningParameters/FibreOffsetParameters.h"
#include "plans/MachiningParameters/StockModelParameters.h"
#include "plans/MachiningParameters/ZLevelProfileParameters.h"

using namespace MachParam;

namespace {
// The text is evaluated as an expression, so a string value has to bring its own quotes, as in
// "\"No\"".
struct SText
{
    std::int32_t id;
    const char* text;
};

// Stores the texts in list order and checks nothing in between, so values that are valid only
// together can be given in any order. An id that the plan does not declare throws.
void SetTexts(SRecipeDatabase& plans, CEntityKey plan, std::initializer_list<SText> texts)
{
    for (const SText& t : texts)
        plans.SetText(plan, t.id, t.text);
}

// The read reference ends on return, so the plan can be edited straight after the question.
bool Declares(SRecipeDatabase& plans, CEntityKey key, std::int32_t id)
{
    CEntityHolderR<CPlanBase> plan(&plans.database, key);
    return plan->FindParameter(id) != nullptr;
}

// Asks the parameter's enabled function, which is separate from its validation. A function that
// gives no result throws, so false can only mean that the parameter is disabled.
bool Enabled(SRecipeDatabase& plans, CEntityKey key, std::int32_t id)
{
    EvaPlan evaluator(plans.database, key, EvaPlan::SInteractive{});
    bool enabled = false;
    if (!evaluator.EvaluateBoolFunction(evaluator.FindDefinition(id).GetEnabledName(), enabled))
        throw std::runtime_error("no enabled value for " + std::to_string(id));
    return enabled;
}

// Whether the values pass the parameter's check, one by one.
std::vector<bool> Checks(SRecipeDatabase& plans, CEntityKey plan, std::int32_t id,
                         std::initializer_list<const char*> values)
{
    // The last value stays in the plan afterwards, and later questions see it. `Valid` also
    // answers false when the check cannot be evaluated, so a row should hold at least one value
    // that passes to show that the check works.
    std::vector<bool> valid;
    for (const char* value : values) {
        plans.SetText(plan, id, value);
        valid.push_back(plans.Valid(plan, id));
    }
    return valid;
}
}  // namespace

// The step in does not simply grow with the cutter: with smoothing off and a minimum offset of 2,
// diameter 10 gives 1 but diameter 30 only 0.2. The last row turns smoothing on with a larger
// corner tolerance. The default has to pass its own check in each row.
TEST(StrategyGroups, AntiVibrationStepInAndStepUp)
{
    struct Case
    {
        const char* smoothing;
        const char* cornerTolerance;
        const char* diameter;
        double stepIn;
    };
    SRecipeDatabase plans;
    for (const Case c : {Case{"false", "0.1", "10", 1}, Case{"false", "0.1", "30", 0.2},
                         Case{"true", "0.5", "4", 0.65}}) {
        SCOPED_TRACE(c.diameter);
        const CEntityKey clearance = plans.Make(Driven(kTypeAreaClearancePassesPlan));
        SetTexts(plans, clearance,
                 {{MinOffset, "2"},
                  {ProfileSmoothing, c.smoothing},
                  {ProfileSmoothingCornerTolerance, c.cornerTolerance},
                  {ToolCutterDiameterAdjusted, c.diameter}});
        EXPECT_NEAR(plans.Real(clearance, AntiVibrationStepin), c.stepIn, 1e-12);
        EXPECT_TRUE(plans.Valid(clearance, AntiVibrationStepin));
    }
    const CEntityKey clearance = plans.Make(Driven(kTypeAreaClearancePassesPlan));
    // Adaptive stepdown is off, so that the plain stepdown counts. The results fit half the
    // stepdown with a ceiling of 0.1: 0.1 gives 0.05, while 1 gives 0.1 and not 0.5.
    SetTexts(plans, clearance, {{AdaptiveStepdown, "false"}, {Stepdown, "0.1"}});
    EXPECT_NEAR(plans.Real(clearance, AntiVibrationStepup), 0.05, 1e-12);
    plans.SetText(clearance, Stepdown, "1");
    EXPECT_NEAR(plans.Real(clearance, AntiVibrationStepup), 0.1, 1e-12);
    // The stepdown is still 1 here. Both ends of the range are excluded: 0 and 1 fail, 0.5 passes.
    EXPECT_EQ(Checks(plans, clearance, AntiVibrationStepup, {"0", "0.5", "1"}),
              (std::vector<bool>{false, true, false}));
}

TEST(StrategyGroups, AreaDetectionStepsAndTolerances)
{
    SRecipeDatabase plans;
    const CEntityKey rest = plans.Make(Driven(kTypeDetectRestAreasPlan));
    SetTexts(plans, rest, {{ThickenedShaftRadius, "1"}, {MachWeaveResolution, "0.5"}});
    EXPECT_EQ(plans.Real(rest, MachConstStepover), 0.5);
    EXPECT_NEAR(plans.Real(rest, SmoothingDivergence), 0.2, 1e-12);
    EXPECT_NEAR(plans.Real(rest, MachFibreEndpointTolerance), 0.15, 1e-12);
    // The depth must be greater than 0; the rest kind declares this parameter, the shallow kind
    // below does not.
    EXPECT_EQ(Checks(plans, rest, RestMinMaterialDepth, {"0", "0.01"}),
              (std::vector<bool>{false, true}));

    // Shallow areas scan with no stepover until the user gives one; the
    // offset end points then fall back to 0.1, where a constant-stepover plan
    // gets 0 and fails.
    const CEntityKey shallow = plans.Make(Driven(kTypeDetectShallowAreasPlan));
    EXPECT_EQ(plans.Real(shallow, MachConstStepoverVertical), 0);
    EXPECT_EQ(plans.Real(shallow, MachFibreEndpointTolerance), 0.005);
    EXPECT_EQ(plans.Real(shallow, MachFibreOffsetEndpointTolerance), 0.1);
    EXPECT_FALSE(Declares(plans, shallow, RestMinMaterialDepth));
    const CEntityKey constant = plans.Make(Driven(kTypeConstantStepoverPassesFrom2DBoundariesPlan));
    // Puts the constant-stepover plan into the state that the shallow plan starts with, so that
    // only the kind decides between the fallback and 0.
    plans.SetText(constant, MachConstStepoverHorizontal, "0");
    EXPECT_EQ(plans.Real(constant, MachFibreOffsetEndpointTolerance), 0);
    EXPECT_FALSE(plans.Valid(constant, MachFibreOffsetEndpointTolerance));

    // Only 0 is refused here; a negative limit passes as well as a positive one.
    EXPECT_EQ(Checks(plans, shallow, MachCellSubdivisionLimit, {"-1", "1", "0"}),
              (std::vector<bool>{true, true, false}));
    // The stepover serves as the upper limit: 0.5 itself passes, 0.6 does not, and negative values
    // are accepted.
    plans.SetText(shallow, MachConstStepoverHorizontal, "0.5");
    EXPECT_EQ(Checks(plans, shallow, MidpointOffsetToleranceNegative, {"-1", "0.5", "0.6"}),
              (std::vector<bool>{true, true, false}));
}

// Both kinds answer the same two parameters but start differently: from passes the limit is on
// with 5 offsets, from boundaries it is off with 0.
TEST(StrategyGroups, OffsetCountLimitsOfConstantStepoverPlans)
{
    SRecipeDatabase plans;
    const CEntityKey fromPasses =
        plans.Make(Driven(kTypeConstantStepoverPassesFromPassesPlan, DeclarePassesOffsetLimit));
    EXPECT_TRUE(plans.Bool(fromPasses, MachConstLimitOffsets));
    EXPECT_EQ(plans.Int(fromPasses, MachConstNumberOfOffsets), 5);
    const CEntityKey fromBoundaries = plans.Make(
        Driven(kTypeConstantStepoverPassesFrom2DBoundariesPlan, DeclareBoundaryOffsetLimit));
    EXPECT_FALSE(plans.Bool(fromBoundaries, MachConstLimitOffsets));
    EXPECT_EQ(plans.Int(fromBoundaries, MachConstNumberOfOffsets), 0);
}

TEST(StrategyGroups, TheoreticalRestOverThicknessAndLimits)
{
    struct Case
    {
        const char* referenceCorner;
        const char* referenceShaft;
        double overThickness;
    };
    SRecipeDatabase plans;
    // The cutter is a ball of radius 5. A reference corner of 3, smaller than the cutter's, gives
    // no over-thickness; with corner 5 the reference shaft decides, 10 giving 2 and 4 giving 1.2.
    for (const Case c : {Case{"3", "10", 0}, Case{"5", "10", 2}, Case{"5", "4", 1.2}}) {
        SCOPED_TRACE(c.referenceCorner);
        const CEntityKey plan = plans.Make(
            Driven(kTypeDetectTheoreticalRestAreasPlan, DeclareTheoreticalRestAreaParameters));
        SetTexts(plans, plan,
                 {{ToolCutterDiameter, "10"},
                  {ToolCornerRadius, "5"},
                  {RestReferenceToolCornerRadius, c.referenceCorner},
                  {RestReferenceToolShaftRadius, c.referenceShaft}});
        EXPECT_NEAR(plans.Real(plan, RestReferenceToolOverThickness), c.overThickness, 1e-12);
    }
    const CEntityKey plan = plans.Make(
        Driven(kTypeDetectTheoreticalRestAreasPlan, DeclareTheoreticalRestAreaParameters));
    // The set's own fillet rows are absent, so the group's defaults stand.
    EXPECT_EQ(plans.Int(plan, FilletNumberOfFacets), 30);
    // Both limits share one rule: negative and positive values pass, 0 alone fails.
    for (const std::int32_t id : {FlatSensitivityAngle, MinContactPointSlotLimit})
        EXPECT_EQ(Checks(plans, plan, id, {"-1", "0.5", "0"}),
                  (std::vector<bool>{true, true, false}))
            << id;
    const CEntityKey fillet =
        plans.Make(Driven(kTypeFilletSurfacesPlan, DeclareFilletSurfaceParameters));
    // The fillet kind brings its own default of 20 facets, where the theoretical rest plan above
    // has 30. At least one facet is needed, while the thin tolerance may be 0 but not negative.
    EXPECT_EQ(plans.Int(fillet, FilletNumberOfFacets), 20);
    EXPECT_EQ(Checks(plans, fillet, FilletNumberOfFacets, {"0", "1"}),
              (std::vector<bool>{false, true}));
    EXPECT_EQ(Checks(plans, fillet, FilletThinTol, {"0", "-0.1"}),
              (std::vector<bool>{true, false}));

    // The constraint surface edge settings are for ball-nosed cutters only.
    const CEntityKey contact =
        plans.Make(Driven(kTypeDetectContactAreasPlan, DeclareContactAreaParameters));
    // Overrides the ball nose answer itself instead of the diameter and corner radius, so the
    // switch is tested apart from the tool's geometry.
    plans.SetText(contact, ToolIsBallNosed, "false");
    EXPECT_FALSE(Enabled(plans, contact, ConstraintSurfaceEdgeGap));
    plans.SetText(contact, ToolIsBallNosed, "true");
    EXPECT_TRUE(Enabled(plans, contact, ConstraintSurfaceAllowEncroachment));
}

TEST(StrategyGroups, ZLevelSmoothingAndUndercutsByKind)
{
    struct Case
    {
        std::int32_t kind;
        bool smoothing, undercuts, stockShaft;
    };
    SRecipeDatabase plans;
    // Smoothing and undercut removal are separate switches: the horizontal area kind has the first
    // without the second, area clearance has both together with the stock shaft check, and
    // waterline has none.
    for (const Case c : {Case{kTypeWaterlinePassesPlan, false, false, false},
                         Case{kTypeAreaClearancePassesPlan, true, true, true},
                         Case{kTypeHorizontalAreaPassesPlan, true, false, false}}) {
        SCOPED_TRACE(c.kind);
        const CEntityKey plan = plans.Make(Driven(c.kind));
        EXPECT_EQ(plans.Bool(plan, ProfileSmoothing), c.smoothing);
        EXPECT_EQ(plans.Bool(plan, ProfileRemoveUndercuts), c.undercuts);
        EXPECT_EQ(plans.Bool(plan, CheckAreaClearanceStockShaft), c.stockShaft);
        // The limit 10 is included; 9.9 already fails.
        EXPECT_EQ(Checks(plans, plan, ProfileUndercutTOLxyzSafetyFactor, {"10", "9.9"}),
                  (std::vector<bool>{true, false}));
        // The weave divides by its resolution.
        EXPECT_EQ(Checks(plans, plan, MachWeaveResolution, {"0", "0.01"}),
                  (std::vector<bool>{false, true}));
    }

    // With smoothing on, a roughing plan's corner tolerance stays below the
    // minimum offset; a waterline's is not coupled.
    const CEntityKey clearance = plans.Make(Driven(kTypeAreaClearancePassesPlan));
    // With the offset at 2 a tolerance of 2 fails and 1.9 passes, so it must be strictly smaller.
    // Turning smoothing off below lets the same 2 pass.
    plans.SetText(clearance, MinOffset, "2");
    EXPECT_EQ(Checks(plans, clearance, ProfileSmoothingCornerTolerance, {"2", "1.9"}),
              (std::vector<bool>{false, true}));
    plans.SetText(clearance, ProfileSmoothing, "false");
    EXPECT_TRUE(Checks(plans, clearance, ProfileSmoothingCornerTolerance, {"2"})[0]);
    const CEntityKey waterline = plans.Make(Driven(kTypeWaterlinePassesPlan));
    // Smoothing is off by default for a waterline, so it is switched on here; otherwise the pass
    // could be due to the switch and not to the kind.
    plans.SetText(waterline, ProfileSmoothing, "true");
    EXPECT_TRUE(Checks(plans, waterline, ProfileSmoothingCornerTolerance, {"2"})[0]);

    // A flat tip: the flat radius is 0 and the weave radius the shaft's.
    const CEntityKey flat = plans.Make(Driven(kTypeWaterlinePassesPlan));
    // Sets all three inputs explicitly, so the expected 3 can only come from the shaft radius, as
    // corner and thickness are both 0.
    SetTexts(plans, flat, {{ToolCornerRadius, "0"}, {ToolThicknessZ, "0"}, {ToolShaftRadius, "3"}});
    EXPECT_TRUE(plans.Bool(flat, WeaveFlatTip));
    EXPECT_EQ(plans.Real(flat, VorProfileFlatRad), 0);
    EXPECT_EQ(plans.Real(flat, WeaveCutterRadius), 3);
    EXPECT_TRUE(plans.Bool(flat, WeaveSubdivision));
}

TEST(StrategyGroups, HorizontalAreaAndCoreRoughingGroups)
{
    SRecipeDatabase plans;
    const CEntityKey horizontal =
        plans.Make(Driven(kTypeHorizontalAreaPassesPlan, DeclareHorizontalAreaParameters));
    plans.SetText(horizontal, StepMachTolerance, "0.01");
    // Nine tenths of the step tolerance: 0.9 * 0.01 = 0.009.
    EXPECT_NEAR(plans.Real(horizontal, HorizontalZEpsilonMerge), 0.009, 1e-12);
    // The step tolerance 0.01 is the largest value accepted; 0.011 is above it.
    EXPECT_EQ(Checks(plans, horizontal, HorizontalZEpsilonTolerance, {"0.01", "0.011"}),
              (std::vector<bool>{true, false}));

    // The declaring function also takes the kind, while a recipe receives only the plan, so a
    // lambda supplies the second argument.
    const CEntityKey core = plans.Make(Driven(kTypeCoreRoughingPassesPlan, [](CPlanBase& plan) {
        DeclareCoreRoughingParameters(plan, kTypeCoreRoughingPassesPlan);
    }));
    // The selection is a string, not a flag, hence the inner quotes; without them the text would
    // be read as a name.
    plans.SetText(core, HaveBoundarySelected, "\"No\"");
    EXPECT_FALSE(Enabled(plans, core, CoreRoughAdaptPassesToBoundary));
    plans.SetText(core, HaveBoundarySelected, "\"Yes\"");
    EXPECT_TRUE(Enabled(plans, core, CoreRoughAdaptPassesToBoundary));

    // Written by the recipe through a reference, so it must outlive every plan made while that
    // recipe stands.
    std::size_t before = 0;
    const CEntityKey linking =
        plans.Make(Driven(kTypeCoreRoughingLinkingPlan, [&](CPlanBase& plan) {
            // Counts inside the recipe, after the other groups have been declared, so the
            // difference below is due to the core roughing call alone. For the linking kind that
            // is a single parameter.
            before = plan.Definitions().size();
            DeclareCoreRoughingParameters(plan, kTypeCoreRoughingLinkingPlan);
        }));
    CEntityHolderR<CPlanBase> plan(&plans.database, linking);
    EXPECT_EQ(plan->Definitions().size(), before + 1);
    // Compares the stored formula and not its value, so the test needs no machining passes to read
    // the offset from.
    EXPECT_EQ(plan->FindParameter(CoreRoughingTrimOffset)->defaultText,
              "EvaluateR(MachiningPasses(), 7524)");
}

TEST(StrategyGroups, RestPassesOfStackedRasterAndPencilFragments)
{
    SRecipeDatabase plans;
    const CEntityKey raster = plans.Make(Driven(kTypeRasterPassesPlan));
    // Stacked passes and rest passes exclude each other: the switch for rest passes is disabled
    // while stacking is on and comes back when it is off.
    plans.SetText(raster, StackedPasses, "true");
    EXPECT_FALSE(Enabled(plans, raster, RestPassesEnable));
    plans.SetText(raster, StackedPasses, "false");
    EXPECT_TRUE(Enabled(plans, raster, RestPassesEnable));
    // The reference diameter has an inclusive lower limit, 20 passing and 19 failing; the
    // reference thickness below has an upper one instead, with 0.1 passing and 0.2 failing.
    EXPECT_EQ(Checks(plans, raster, RestReferenceToolCutterDiameter, {"20", "19"}),
              (std::vector<bool>{true, false}));
    EXPECT_EQ(Checks(plans, raster, RestReferenceToolZThickness, {"0.1", "0.2"}),
              (std::vector<bool>{true, false}));

    const CEntityKey fromPasses = plans.Make(Driven(kTypeConstantStepoverPassesFromPassesPlan));
    for (const std::int32_t id : {RestPassesEnable, RestReferenceToolCornerRadius})
        EXPECT_FALSE(Enabled(plans, fromPasses, id)) << id;
    // The group is not disabled as a whole for this kind: the shaft radius stays enabled while the
    // switch and the corner radius are not.
    EXPECT_TRUE(Enabled(plans, fromPasses, RestReferenceToolShaftRadius));
    // A kind without rest passes still answers both switches.
    const CEntityKey trim = plans.Make(Driven(kTypeTrimPassesToSurfacePlan));
    EXPECT_FALSE(plans.Bool(trim, RestPassesAllowed));
    EXPECT_FALSE(plans.Bool(trim, RestPassesEnable));

    const CEntityKey pencil =
        plans.Make(Driven(kTypePencilPassesPlan, DeclarePencilFragmentParameters));
    EXPECT_EQ(plans.Real(pencil, PencilOverthickness), 0);
    EXPECT_EQ(plans.Real(pencil, MinFragLength), 0.1);
}

TEST(StrategyGroups, StockModelPlansGetTheirOwnBlock)
{
    SRecipeDatabase plans;
    for (const std::int32_t kind : {kTypeStockModelPlan, kType2DStockModelPlan}) {
        SCOPED_TRACE(kind);
        std::size_t before = 0, after = 0;
        // Uses a bare recipe instead of `Driven`, so the plan holds just the two inputs and the
        // stock model block. The locals are captured by reference, because the counts have to come
        // back out.
        const CEntityKey stock = plans.Make([&](CPlanBase& plan) {
            plan.DeclareInput(ConstraintBoundaries, kInputDependent, kNoEntity, false, "Bounds.");
            plan.DeclareInput(MachiningPassesIn, kInputDependent, kNoEntity, false, "Passes.");
            before = plan.Definitions().size();
            DeclareStockModelParameters(plan, kind);
            after = plan.Definitions().size();
        });
        // Measured on both sides of the call, so the inputs declared before it do not count.
        EXPECT_EQ(after - before, kind == kTypeStockModelPlan ? 16u : 15u);
        // The kinds differ in more than the count: the contact switch exists only for the first,
        // the largest Z step only for the other.
        EXPECT_EQ(Declares(plans, stock, PosContactOnly), kind == kTypeStockModelPlan);
        EXPECT_EQ(Declares(plans, stock, StockModelMaxZStep), kind != kTypeStockModelPlan);
        // Low 5 above high 4 fails on both parameters, since each is checked against the other.
        // Equal heights are allowed, as the edit to 5 shows.
        SetTexts(plans, stock, {{PosZLo, "5"}, {PosZHi, "4"}});
        EXPECT_FALSE(plans.Valid(stock, PosZLo));
        EXPECT_FALSE(plans.Valid(stock, PosZHi));
        plans.SetText(stock, PosZHi, "5");
        EXPECT_TRUE(plans.Valid(stock, PosZLo));
    }
}

TEST(StrategyGroups, RadialCentreOfTheConstraintBoundaries)
{
    SRecipeDatabase plans;
    // Makes a fresh plan on each call, so the plan without geometry and the one with boundaries
    // share no state.
    const auto radial = [&] {
        return plans.Make(
            Driven(kTypeRadialPassesPlan, CMachiningBasePlan::DeclareRadialCentreParameters));
    };
    // No geometry: both corners 0.
    const CEntityKey empty = radial();
    EXPECT_EQ(plans.Real(empty, RadialFocalPointX), 0);
    EXPECT_EQ(plans.Real(empty, RadialFocalPointY), 0);

    // A rectangle from (0, 20) to (100, 60). Its centre is ((0 + 100) / 2, (20 + 60) / 2) = (50,
    // 40); the offset in Y and the unequal sides keep X, Y and the zero default apart.
    TMsArray points;
    std::vector<CGridVal> codes;
    for (const Cxyz<float>& p : {Cxyz<float>{0, 20, 0}, Cxyz<float>{100, 20, 0},
                                 Cxyz<float>{100, 60, 0}, Cxyz<float>{0, 60, 0}}) {
        // Reads the count before the point is appended, which makes it that point's index: 0 for
        // the first, 3 for the last. Swapping the two lines would shift every code by one.
        codes.emplace_back(points.PointCount());
        points.AppendPoint(p);
    }
    CEntityKey boundary = kNoEntity, collection = kNoEntity;
    {
        // Fills in `boundary` with the new entity's key. The block ends the write reference before
        // the entity is committed, and the collection below follows the same order.
        CEntityHolderW<CTessBoundary> held(&plans.database, kTypeTessBoundary, boundary);
        held->AppendLoop(FMsArray(points), FGridC(TGridC(codes.data(), codes.size())));
    }
    plans.database.GetEntityStore().CommitEntity(boundary);
    {
        EntityList keys;
        // The collection refers to the boundary by key, so the boundary has to exist first.
        keys.Add(boundary);
        CEntityHolderW<CTessCollection> held(&plans.database, kTypeTessCollection, collection);
        held->AddKeys(keys);
    }
    plans.database.GetEntityStore().CommitEntity(collection);
    // The input takes a plan rather than geometry, so this small plan does nothing but offer the
    // collection as its output.
    const CEntityKey boundaries = plans.Make([&](CPlanBase& plan) {
        plan.BindOutput(MachiningPasses, collection, false, "Boundaries.");
    });
    const CEntityKey centred = radial();
    // `BindInput` changes nothing if no input has this id; the centre would then stay at 0, which
    // the nonzero values below rule out.
    plans.BindInput(centred, ConstraintBoundaries, boundaries);
    EXPECT_EQ(plans.Real(centred, RadialFocalPointX), 50);
    EXPECT_EQ(plans.Real(centred, RadialFocalPointY), 40);

    // The far radius is measured later; its check is against the close one.
    plans.SetText(centred, RadialCloseRad, "10");
    // The far radius may equal the close radius 10 but not fall below it.
    EXPECT_EQ(Checks(plans, centred, RadialFarRad, {"10", "9.9"}),
              (std::vector<bool>{true, false}));
    EXPECT_FALSE(Checks(plans, centred, RadialCloseRad, {"-1"})[0]);
}
