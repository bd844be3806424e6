/*
 * Evaluates the machining parameter groups for many plan kinds and compares the numbers with hand
 * calculations. A plan is made from GroupsOf, which declares the inputs and the parameter set of a
 * kind; the test then writes texts, binds a source plan where inheritance matters, and reads
 * values or checks by parameter id. Some tests instead declare a single group on a bare
 * CMachiningBasePlan and look at the rows themselves, and some run the full validation and read
 * the messages in the plan log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "GroupPlanFixture.h"

using namespace MachParam;

namespace {
// Writes the two texts from which the tests let the other cutter values follow. The numbers are
// formatted into texts because that is how a parameter holds its value.
void Cutter(SRecipeDatabase& plans, CEntityKey plan, double diameter, double corner)
{
    plans.SetText(plan, ToolCutterDiameter, FormatParameterReal(diameter));
    plans.SetText(plan, ToolCornerRadius, FormatParameterReal(corner));
}

// Gives the number of definitions added since the earlier count. That count must come from a plan
// with the same rows before the group was declared.
std::size_t AddedIds(const CPlanBase& plan, std::size_t before)
{
    return plan.Definitions().size() - before;
}
}  // namespace

TEST(MachiningGroupValues, CuspPairsOfPatternConstantStepoverAndZLevelPlans)
{
    SRecipeDatabase plans;
    // Raster in cusp mode: the target is twice the machining tolerance.
    const CEntityKey raster = plans.Make(GroupsOf({5124}));
    Cutter(plans, raster, 10, 5);
    plans.SetText(raster, CuspHeightEnabled, "true");
    plans.SetText(raster, StepMachTolerance, "0.01");
    EXPECT_EQ(plans.Real(raster, ContactAngleHi), 45);
    EXPECT_NEAR(plans.Real(raster, CuspHeightTarget), 0.02, 1e-12);
    // The formula is 2 * cos(angle) * sqrt((diameter - cusp) * cusp). With a cusp of 0.02 on a
    // diameter of 10, the root of 9.98 * 0.02 is 0.4468, and multiplying by 2 * cos(45 degrees)
    // gives 0.6318.
    EXPECT_NEAR(plans.Real(raster, MachStepover), 2 * std::cos(M_PI / 4) * std::sqrt(9.98 * 0.02),
                1e-9);
    EXPECT_NEAR(plans.Real(raster, MachStepover), 0.6318, 1e-4);

    // Radial at 90 degrees: no stepover formula, so the machining tolerance.
    const CEntityKey radial = plans.Make(GroupsOf({5143}));
    Cutter(plans, radial, 10, 5);
    plans.SetText(radial, CuspHeightEnabled, "true");
    // The cosine of 90 degrees is 0, so the formula would give a stepover of nothing. The
    // tolerance stands in for it, and the angle itself fails its check.
    plans.SetText(radial, ContactAngleHi, "90");
    EXPECT_EQ(plans.Real(radial, MachStepover), plans.Real(radial, StepMachTolerance));
    EXPECT_FALSE(plans.Valid(radial, ContactAngleHi));

    // Constant stepover out of cusp mode shows the cusp of the tool's stepover.
    const CEntityKey constant = plans.Make(GroupsOf({5132}));
    Cutter(plans, constant, 10, 5);
    plans.SetText(constant, ToolStepOver, "1");
    // Here the cusp follows from the stepover. The ball has a radius of 5 and half the stepover is
    // 0.5, so the height is 5 - sqrt(25 - 0.25), or 0.02506.
    EXPECT_NEAR(plans.Real(constant, CuspHeightTarget), 5 - std::sqrt(24.75), 1e-12);
    EXPECT_NEAR(plans.Real(constant, CuspHeightTarget), 0.02506, 1e-5);

    // Horizontal area in cusp mode works on the offsets.
    const CEntityKey horizontal = plans.Make(GroupsOf({5178}));
    Cutter(plans, horizontal, 10, 1);
    plans.SetText(horizontal, CuspHeightEnabled, "true");
    plans.SetText(horizontal, StepMachTolerance, "0.01");
    // Half the diameter less the corner, 5 - 1. The offset below counts this flat twice, which is
    // where its 8 comes from.
    ASSERT_EQ(plans.Real(horizontal, ToolFlatRadiusUnAdjusted), 4);
    EXPECT_NEAR(plans.Real(horizontal, CuspHeightTarget), 0.02, 1e-12);
    // The corner of 1 adds 2 * sqrt((2 - 0.02) * 0.02), or 0.398, to the flat of 8. The minimum of
    // 4.666 is this 8.398 divided by 1.8.
    EXPECT_NEAR(plans.Real(horizontal, MaxOffset), 8 + 2 * std::sqrt(1.98 * 0.02), 1e-9);
    EXPECT_NEAR(plans.Real(horizontal, MinOffset), 4.666, 1e-3);
    // A cusp of 1.5 is higher than the corner radius of 1. Both offsets then read -1, which their
    // check refuses, so the plan fails with a message about the offset and not with a calculation
    // error.
    plans.SetText(horizontal, CuspHeightTarget, "1.5");
    EXPECT_EQ(plans.Real(horizontal, MaxOffset), -1);
    EXPECT_EQ(plans.Real(horizontal, MinOffset), -1);
    EvaPlan evaluator(plans.database, horizontal, EvaPlan::SInteractive{});
    EXPECT_FALSE(evaluator.ValidateParameters());
    EXPECT_TRUE(Logged(plans, "Validation of parameter MinOffset (6802) failed."));
    EXPECT_TRUE(Logged(plans, "Please enter a number greater than 0"));
}

TEST(MachiningGroupValues, AreaClearanceOffsetsFollowTheCutterAsDefined)
{
    struct Case
    {
        double diameter, corner, minOffset, maxOffset;
    };
    SRecipeDatabase plans;
    // A ball of 10 and a flat cutter of 8. In both rows the maximum is 1.8 times the minimum: 0.75
    // gives 1.35 and 4 gives 7.2.
    for (const Case c : {Case{10, 5, 0.75, 1.35}, Case{8, 0, 4, 7.2}}) {
        SCOPED_TRACE(c.corner);
        const CEntityKey clearance = plans.Make(GroupsOf({5173}));
        Cutter(plans, clearance, c.diameter, c.corner);
        EXPECT_NEAR(plans.Real(clearance, MinOffset), c.minOffset, 1e-12);
        EXPECT_NEAR(plans.Real(clearance, MaxOffset), c.maxOffset, 1e-12);
        // The largest offset allowed is exactly twice the minimum. For the ball cutter 1.5 passes
        // and 1.501 fails.
        plans.SetText(clearance, MaxOffset, FormatParameterReal(2 * c.minOffset));
        EXPECT_TRUE(plans.Valid(clearance, MaxOffset));
        plans.SetText(clearance, MaxOffset, FormatParameterReal(2 * c.minOffset + 0.001));
        EXPECT_FALSE(plans.Valid(clearance, MaxOffset));
    }
}

TEST(MachiningGroupValues, StepTolerancesOfTheThreeForms)
{
    SRecipeDatabase plans;
    const CEntityKey raster = plans.Make(GroupsOf({5124}));
    EXPECT_EQ(plans.Real(raster, StepMachTolerance), plans.Real(raster, Tolerance));
    EXPECT_EQ(plans.Real(raster, StepMaxNormalChange), 15);
    // The chord of a 15 degree turn on a unit circle is 2 * sin(7.5 degrees), about 0.261, so this
    // default agrees with the normal change of 15 above.
    EXPECT_NEAR(plans.Real(raster, StepContactPointChordChange), 2 * std::sin(7.5 * M_PI / 180),
                1e-12);

    // A clearing strays by a third of the least stock it leaves, at most
    // 0.5: walls and floors each hold it, whichever keeps less.
    struct Clearance
    {
        const char* side;
        const char* floor;
        double tolerance;
    };
    // A stock of 0.3 gives 0.1, and a stock of 3 would give 1 but is held at 0.5. The two unequal
    // rows put the smaller stock once on the floor and once on the wall. With no stock on the
    // walls a third is 0, and the plan's own tolerance of 0.01 is taken.
    for (const Clearance c :
         {Clearance{"0.3", "0.3", 0.1}, Clearance{"3", "3", 0.5}, Clearance{"0.6", "0.3", 0.1},
          Clearance{"0.3", "0.9", 0.1}, Clearance{"0", "0.9", 0.01}}) {
        const CEntityKey clearance = plans.Make(GroupsOf({5173}));
        plans.SetText(clearance, Tolerance, "0.01");
        plans.SetText(clearance, ToolThicknessXY, c.side);
        plans.SetText(clearance, ToolThicknessZ, c.floor);
        EXPECT_NEAR(plans.Real(clearance, StepMachTolerance), c.tolerance, 1e-12)
            << c.side << " on the walls, " << c.floor << " on the floors";
    }

    const CEntityKey detection = plans.Make(GroupsOf({5130}));
    // Much finer than the result below, which shows that this kind does not take its step
    // tolerance from here.
    plans.SetText(detection, Tolerance, "0.001");
    EXPECT_EQ(plans.Real(detection, StepMachTolerance), 0.2);
    EXPECT_EQ(plans.Real(detection, StepMaxNormalChange), 30);

    // A linking plan on no passes: its checks fail until values are set.
    const CEntityKey linking = plans.Make(GroupsOf(Linking(5163)));
    EXPECT_EQ(plans.Real(linking, StepMachTolerance), 0.02);
    // With no source bound, the inherited step limits read 0. The next loop expects three of them
    // to fail at that value.
    for (const std::int32_t id :
         {MaxHorizontalStepChange, StepMaxNormalChange, StepContactPointChordChange,
          StepMinHorizontalChange, StepMaxVerticalChange})
        EXPECT_EQ(plans.Real(linking, id), 0) << id;
    for (const std::int32_t id :
         {MaxHorizontalStepChange, StepMinHorizontalChange, StepMaxVerticalChange})
        EXPECT_FALSE(plans.Valid(linking, id)) << id;

    // A unit circle's chord stays within 2 in every form, the inherited one too.
    for (const CEntityKey plan : {raster, linking}) {
        plans.SetText(plan, StepContactPointChordChange, "2");
        EXPECT_TRUE(plans.Valid(plan, StepContactPointChordChange));
        plans.SetText(plan, StepContactPointChordChange, "2.5");
        EXPECT_FALSE(plans.Valid(plan, StepContactPointChordChange));
    }
}

TEST(MachiningGroupValues, ThreeDBoundariesTakeOwnStepsButInheritThinning)
{
    SRecipeDatabase plans;
    const CEntityKey raster = plans.Make(GroupsOf({5124}));
    // Both source values are moved away from their defaults, so an inherited value can be told
    // from an own one. The bounded plan takes the 0.004 but not the 0.05.
    plans.SetText(raster, StepMachTolerance, "0.05");
    plans.SetText(raster, ThinCurveTolerance, "0.004");
    const CEntityKey bounded = plans.Make(GroupsOf({5189, 6, DriveBoundaries}));
    plans.BindInput(bounded, DriveBoundaries, raster);
    EXPECT_EQ(plans.Real(bounded, StepMachTolerance), plans.Real(bounded, Tolerance));
    EXPECT_EQ(plans.Real(bounded, ThinCurveTolerance), 0.004);
    // Make was given no kind, so the plan is stored as a recipe plan, even though its parameters
    // are those of 5189.
    EXPECT_EQ(plans.database.GetEntityStore().GetEntityType(bounded),
              static_cast<std::uint32_t>(kTypeRecipePlan));
}

TEST(MachiningGroupValues, ThinningLimitsAndTheOffsetTolerance)
{
    SRecipeDatabase plans;
    const CEntityKey raster = plans.Make(GroupsOf({5124}));
    // Sets the shortest segment limit tested below: 0.4 is twenty times this tolerance.
    plans.SetText(raster, StepMachTolerance, "0.02");
    struct Case
    {
        const char* enable;
        const char* length;
        bool valid;
    };
    // The value -1 is accepted just while the limit is switched off. A real length has to reach
    // 0.4 whether it is on or off.
    for (const Case c :
         {Case{"false", "-1", true}, Case{"false", "0.39", false}, Case{"false", "0.4", true},
          Case{"true", "-1", false}, Case{"true", "0.39", false}, Case{"true", "0.4", true}}) {
        plans.SetText(raster, ThinSegmentLengthMaxEnable, c.enable);
        plans.SetText(raster, ThinSegmentLengthMax, c.length);
        EXPECT_EQ(plans.Valid(raster, ThinSegmentLengthMax), c.valid) << c.enable << c.length;
    }

    for (const std::int32_t kind : {5173, 5178, 5216, 5240, 5174, 5124}) {
        SCOPED_TRACE(kind);
        // The last two kinds in the list make no offsets here, so their offset tolerance repeats
        // the curve tolerance and the row is disabled.
        const bool offsets = kind != 5174 && kind != 5124;
        const CEntityKey plan = plans.Make(GroupsOf({kind}));
        const double curve = plans.Real(plan, ThinCurveTolerance);
        // Ten times the curve tolerance, unless a third of the smallest offset is less.
        const double expected =
            offsets ? std::min(10 * curve, plans.Real(plan, MinOffset) / 3) : curve;
        EXPECT_NEAR(plans.Real(plan, ThinOffsetCurveTolerance), expected, 1e-12);
        plans.Edit(plan, [&](CPlanBase& p) {
            EXPECT_EQ(p.FindParameter(ThinOffsetCurveTolerance)->enabledText,
                      offsets ? "true" : "false");
        });
    }
    // The row is disabled on this plan, but a text set on it still reaches the linking plan, where
    // the row is enabled.
    const CEntityKey waterline = plans.Make(GroupsOf({5174}));
    plans.SetText(waterline, ThinOffsetCurveTolerance, "0.3");
    const CEntityKey linking = plans.Make(GroupsOf(Linking(5148)));
    plans.BindInput(linking, MachiningPasses, waterline);
    EXPECT_EQ(plans.Real(linking, ThinOffsetCurveTolerance), 0.3);
    plans.Edit(linking, [&](CPlanBase& p) {
        EXPECT_EQ(p.FindParameter(ThinOffsetCurveTolerance)->enabledText, "true");
    });
}

TEST(MachiningGroupValues, ZRangeFromTheModelAndFromLinkedPasses)
{
    SRecipeDatabase plans;
    struct Case
    {
        const char* thickness;
        double low, high;
    };
    // The thickness only widens the range taken from the box between 0 and 50. At 0.5 the top
    // rises to 50.5 and the bottom stays; at -0.5 the bottom drops to -0.5 and the top stays.
    for (const Case c : {Case{"0.5", 0, 50.5}, Case{"-0.5", -0.5, 50}}) {
        const CEntityKey raster = plans.Make(GroupsOf({5124}));
        plans.SetText(raster, Extents, "[p: MakePoint(0, 0, 0), MakePoint(10, 10, 50)]");
        plans.SetText(raster, ToolThicknessZ, c.thickness);
        EXPECT_EQ(plans.Real(raster, PosZLo), c.low) << c.thickness;
        EXPECT_EQ(plans.Real(raster, PosZHi), c.high) << c.thickness;
    }

    const CEntityKey passes = plans.Make(GroupsOf({5124}));
    plans.SetText(passes, PosZLo, "10");
    plans.SetText(passes, PosZHi, "40");
    const CEntityKey linking = plans.Make(GroupsOf(Linking(5163)));
    plans.BindInput(linking, MachiningPasses, passes);
    plans.SetText(linking, LinkVerticalLeadInRadius, "2");
    plans.SetText(linking, LinkVerticalLeadOutRadius, "3");
    // The larger of the two lead radii is taken below the passes: 10 - 3 is 7. The lead-in of 2
    // makes no difference.
    EXPECT_EQ(plans.Real(linking, PosZLo), 7);
    EXPECT_TRUE(plans.Valid(linking, PosZLo));
    // A low end of 8 would cut into the 3 needed for the lead out, so it is refused.
    plans.SetText(linking, PosZLo, "8");
    EXPECT_FALSE(plans.Valid(linking, PosZLo));

    // Remembering the range clears the flag on both ends to 0, and not remembering sets it to 1.
    // It holds for a plan's own range and for an inherited one.
    for (const bool remember : {false, true}) {
        CMachiningBasePlan own(5124);
        DeclareZRangeFromExtents(own, 5124, remember);
        CMachiningBasePlan linked(5163);
        DeclareZRangeFromSource(linked, 5163, 7, MachiningPasses, remember);
        for (const CPlanBase* plan : {&own, &linked})
            for (const std::int32_t id : {PosZLo, PosZHi})
                EXPECT_EQ(plan->FindParameter(id)->flag, remember ? 0 : 1);
    }
}

TEST(MachiningGroupValues, ContactOnlyByKind)
{
    SRecipeDatabase plans;
    const CEntityKey waterline = plans.Make(GroupsOf({5174}));
    EXPECT_TRUE(plans.Bool(waterline, PosContactOnly));
    const CEntityKey clearance = plans.Make(GroupsOf({5173}));
    EXPECT_FALSE(plans.Bool(clearance, PosContactOnly));
    const CEntityKey fromPasses = plans.Make(GroupsOf({5133, 6, MachiningPassesIn}));
    plans.BindInput(fromPasses, MachiningPassesIn, clearance);
    EXPECT_FALSE(plans.Bool(fromPasses, PosContactOnly));
    // The same plan is bound to another source, so the changed answer can come from nowhere but
    // the input.
    plans.BindInput(fromPasses, MachiningPassesIn, waterline);
    EXPECT_TRUE(plans.Bool(fromPasses, PosContactOnly));
    plans.Edit(fromPasses, [](CPlanBase& plan) {
        // The row is disabled because the source decides the value.
        EXPECT_EQ(plan.FindParameter(PosContactOnly)->enabledText, "false");
    });
}

TEST(MachiningGroupValues, ContactAngleRangesByKindAndCuspMode)
{
    struct Case
    {
        std::int32_t kind;
        bool cusp;
        int mode;
        double low, high;
    };
    // In cusp mode waterline keeps the steep half from 45 to 90, while radial keeps the shallow
    // half up to 45. Raster does so in mode 0 but runs to 90 in mode 1. The kinds 5130 and 5172
    // give the same range in both cusp modes.
    const Case cases[] = {
        {5174, true, 0, 45, 90}, {5174, false, 0, 0, 90}, {5143, true, 0, 0, 45},
        {5143, false, 0, 0, 90}, {5124, true, 0, 0, 45},  {5124, true, 1, 0, 90},
        {5130, true, 0, 0, 30},  {5130, false, 0, 0, 30}, {5172, true, 0, 0, 80},
        {5172, false, 0, 0, 80},
    };
    SRecipeDatabase plans;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " cusp " << c.cusp << " mode " << c.mode);
        const CEntityKey plan = plans.Make(GroupsOf({c.kind}));
        // Set before the angles are read, because their defaults depend on it.
        plans.SetText(plan, CuspHeightEnabled, c.cusp ? "true" : "false");
        // The table varies the mode for this kind alone; in the other rows its 0 is not used.
        if (c.kind == 5124)
            plans.SetText(plan, RasterStepoverMode, std::to_string(c.mode));
        EXPECT_EQ(plans.Real(plan, ContactAngleLo), c.low);
        EXPECT_EQ(plans.Real(plan, ContactAngleHi), c.high);
    }

    struct Tolerance
    {
        const char* low;
        const char* high;
        double tolerance;
    };
    const CEntityKey plan = plans.Make(GroupsOf({5143}));
    // The tolerance is 1 while the range is the full 0 to 90, and 0.5 as soon as either end is
    // moved inwards.
    for (const Tolerance t :
         {Tolerance{"0", "90", 1}, Tolerance{"5", "90", 0.5}, Tolerance{"0", "85", 0.5}}) {
        plans.SetText(plan, ContactAngleLo, t.low);
        plans.SetText(plan, ContactAngleHi, t.high);
        EXPECT_EQ(plans.Real(plan, ContactAngleTol), t.tolerance) << t.low << " " << t.high;
    }

    // In cusp mode waterline needs a low angle above 0; the others a high angle below 90.
    const CEntityKey waterline = plans.Make(GroupsOf({5174}));
    plans.SetText(waterline, CuspHeightEnabled, "true");
    plans.SetText(waterline, ContactAngleLo, "0");
    EXPECT_FALSE(plans.Valid(waterline, ContactAngleLo));
    // The high angle is 90 as well, so a low angle equal to the high one is accepted.
    plans.SetText(waterline, ContactAngleLo, "90");
    EXPECT_TRUE(plans.Valid(waterline, ContactAngleLo));
    const CEntityKey raster = plans.Make(GroupsOf({5124}));
    plans.SetText(raster, CuspHeightEnabled, "true");
    plans.SetText(raster, ContactAngleHi, "90");
    EXPECT_FALSE(plans.Valid(raster, ContactAngleHi));
}

TEST(MachiningGroupValues, TrimmingRowsByKind)
{
    CMachiningBasePlan raster(5124);
    raster.DeclareInput(ProtectedSurfaces, kInputDependent, kNoEntity, false, "Protected.");
    // Counted after the input has been declared, so that the input is not taken for one of the
    // trimming rows.
    const std::size_t before = raster.Definitions().size();
    DeclareTrimmingParameters(raster, 5124);
    EXPECT_EQ(AddedIds(raster, before), 23u);

    CMachiningBasePlan editing(5142);
    editing.DeclareInput(ProtectedSurfaces, kInputDependent, kNoEntity, false, "Protected.");
    DeclareTrimmingParameters(editing, 5142);
    // The raster's count can be used again, because this plan also starts as a bare machining plan
    // with the same single input. The kind adds three rows to the raster's 23.
    EXPECT_EQ(AddedIds(editing, before), 26u);
    EXPECT_EQ(editing.FindParameter(EnableTrimToZRange)->defaultText, "true");
    EXPECT_EQ(editing.FindParameter(EnableTrimToBoundaries)->defaultText, "true");
    EXPECT_EQ(editing.FindParameter(TrimSegmentIndices)->flag, 1);

    // A separate starting count for the plans below, which declare no input first.
    const std::size_t base = CMachiningBasePlan().Definitions().size();
    CMachiningBasePlan shaft(5134);
    DeclareTrimmingParameters(shaft, 5134);
    // Rows 1 and 2 and the eleven from 13 to 23 make 13.
    EXPECT_EQ(AddedIds(shaft, base), 13u) << "rows 1, 2 and 13 to 23";

    CMachiningBasePlan linking(5163);
    DeclareLinkingTrimParameters(linking);
    EXPECT_EQ(AddedIds(linking, base), 4u);
    // A linking plan starts with its trimming switched off, unlike the editing plan above, where
    // two of these flags default to true.
    for (const std::int32_t id : {EnableTrimToZRange, EnableTrimToSurfaces,
                                  TrimToSurfaceSimultanious, EnableTrimToBoundaries})
        EXPECT_EQ(linking.FindParameter(id)->defaultText, "false") << id;
}

TEST(MachiningGroupValues, TrimmingValuesAndChecks)
{
    SRecipeDatabase plans;
    const CEntityKey passes = plans.Make(GroupsOf({5124}));
    const CEntityKey editing = plans.Make(GroupsOf({5142, 8, MachiningPassesIn}));
    plans.BindInput(editing, MachiningPassesIn, passes);
    struct Case
    {
        const char* indices;
        const char* values;
        bool valid;
    };
    // Equal lengths are not enough: three indices with three values fail, while two with two pass.
    // Two indices with one value fail as well, and a pair of empty lists is accepted.
    for (const Case c :
         {Case{"[i: 1, 2, 3]", "[r: 0.1, 0.2, 0.3]", false}, Case{"[i: 1, 2]", "[r: 0.5]", false},
          Case{"[i: 1, 2]", "[r: 0.1, 0.2]", true}, Case{"[i: ]", "[r: ]", true}}) {
        plans.SetText(editing, TrimSegmentIndices, c.indices);
        plans.SetText(editing, TrimSegmentParametricValues, c.values);
        EXPECT_EQ(plans.Valid(editing, TrimSegmentIndices), c.valid) << c.indices << c.values;
    }

    const CEntityKey raster = plans.Make(GroupsOf({5124}));
    Cutter(plans, raster, 10, 5);
    plans.SetText(raster, OverThickness, "-0.4");
    EXPECT_NEAR(plans.Real(raster, DefragmentThickness), 0.75, 1e-12);
    // The negative over-thickness does not turn the extension negative.
    EXPECT_NEAR(plans.Real(raster, TrimToSurfExtension), 1.2, 1e-12);
    EXPECT_FALSE(plans.Bool(raster, EnableTrimToSurfaces)) << "no protected surfaces bound";

    // Per-level trimming follows whether the source made Z-level passes.
    const CEntityKey waterline = plans.Make(GroupsOf({5174}), 5174);
    const CEntityKey rasterSource = plans.Make(GroupsOf({5124}), 5124);
    const CEntityKey trim = plans.Make(GroupsOf({5151, 8, MachiningPassesIn}));
    plans.BindInput(trim, MachiningPassesIn, waterline);
    EXPECT_TRUE(plans.Bool(trim, TrimToSurfacePerZLevel));
    EXPECT_TRUE(plans.Valid(trim, TrimToSurfacePerZLevel));
    plans.BindInput(trim, MachiningPassesIn, rasterSource);
    EXPECT_FALSE(plans.Bool(trim, TrimToSurfacePerZLevel));
    // The default has just become false with the new source. Setting true by hand overrides the
    // default but not the check.
    plans.SetText(trim, TrimToSurfacePerZLevel, "true");
    EXPECT_FALSE(plans.Valid(trim, TrimToSurfacePerZLevel));
}

TEST(MachiningGroupValues, ShaftProfileOwnAndFromTheSource)
{
    SRecipeDatabase plans;
    const CEntityKey raster = plans.Make(GroupsOf({5124}));
    Cutter(plans, raster, 10, 5);
    EXPECT_FALSE(plans.Bool(raster, ShaftProfileEnable));
    EXPECT_EQ(plans.Real(raster, ShaftProfileSliceHeight), 1.0);
    EXPECT_EQ(plans.Real(raster, ShaftProfileTolerance), 2.0);
    EXPECT_EQ(plans.Real(raster, ShaftProfileMaxShaftDiameter), 100);
    EXPECT_EQ(plans.Real(raster, ShaftProfileMaxShaftRadius), 50);
    // The holder is 120 wide, more than the 100 read above, so the largest shaft diameter rises to
    // cover it.
    plans.SetText(raster, ToolHolderDefinition, "[r: 120, 0, 120, 30]");
    EXPECT_EQ(plans.Real(raster, ShaftProfileMaxShaftDiameter), 120);
    plans.SetText(raster, ShaftProfileTolerance, "0.1");
    EXPECT_TRUE(plans.Valid(raster, ShaftProfileTolerance));
    // The lowest tolerance accepted is 0.1 itself; just below it the check fails.
    plans.SetText(raster, ShaftProfileTolerance, "0.09");
    EXPECT_FALSE(plans.Valid(raster, ShaftProfileTolerance));

    const CEntityKey shaft = plans.Make(GroupsOf({5134, 9, SourcePlan}));
    // No source is bound to this plan, so true is the kind's own default, where the raster's is
    // false.
    EXPECT_TRUE(plans.Bool(shaft, ShaftProfileEnable));

    // A linking plan takes a value only where its source declares one.
    plans.SetText(raster, ShaftProfileEnable, "true");
    plans.SetText(raster, ShaftProfileSliceHeight, "0.5");
    const CEntityKey linking = plans.Make(GroupsOf(Linking(5163)));
    plans.BindInput(linking, MachiningPasses, raster);
    EXPECT_TRUE(plans.Bool(linking, ShaftProfileEnable));
    EXPECT_EQ(plans.Real(linking, ShaftProfileSliceHeight), 0.5);
    EXPECT_EQ(plans.Real(linking, ShaftProfileMaxShaftDiameter), 120);
    // This source declares no shaft profile parameters at all. The linking plan then falls back to
    // the defaults, false and 2.0, instead of failing on the missing rows.
    const CEntityKey bare = plans.Make([](CPlanBase&) {});
    plans.BindInput(linking, MachiningPasses, bare);
    EXPECT_FALSE(plans.Bool(linking, ShaftProfileEnable));
    EXPECT_EQ(plans.Real(linking, ShaftProfileTolerance), 2.0);
}

// An odd-length body fails its own check, which comes first in id order,
// before the largest diameter raises its run-time error.
TEST(MachiningGroupValues, OddBodyIsReportedAtTheBodyDefinition)
{
    SRecipeDatabase plans;
    const CEntityKey raster = plans.Make(GroupsOf({5124}));
    // Three numbers leave the last diameter without a height, since a body is a list of pairs.
    plans.SetText(raster, ToolBodyDefinition, "[r: 10, 0, 10]");
    EvaPlan evaluator(plans.database, raster, EvaPlan::SInteractive{});
    EXPECT_FALSE(evaluator.ValidateParameters());
    EXPECT_TRUE(Logged(plans, "Validation of parameter ToolBodyDefinition (7206) failed."));
}

TEST(MachiningGroupValues, StepoverAndStepdownOfLinkingPlans)
{
    SRecipeDatabase plans;
    const CEntityKey raster = plans.Make(GroupsOf({5124}));
    plans.SetText(raster, MachStepover, "0.8");
    const CEntityKey linking = plans.Make(GroupsOf(Linking(5163)));
    plans.BindInput(linking, MachiningPasses, raster);
    // Over raster passes the linking plan finds a stepover and no stepdown. Over the waterline
    // passes below it is the other way round, and the value that is missing reads 0.
    EXPECT_EQ(plans.Real(linking, MachStepover), 0.8);
    EXPECT_EQ(plans.Real(linking, Stepdown), 0);

    const CEntityKey waterline = plans.Make(GroupsOf({5174}));
    plans.SetText(waterline, Stepdown, "1.5");
    const CEntityKey levels = plans.Make(GroupsOf(Linking(5148)));
    plans.BindInput(levels, MachiningPasses, waterline);
    EXPECT_EQ(plans.Real(levels, Stepdown), 1.5);
    EXPECT_EQ(plans.Real(levels, MachStepover), 0);

    const CEntityKey imported = plans.Make([](CPlanBase& plan) {
        plan.DeclareParameter(PassesConstantZLevels, MachType::Bool, kUnitPlain, "false", "true",
                              "true", "Levels.", 0);
        DeclareImportedPassesStepover(plan);
    });
    // The imported plan gives -1 for its stepdown. The linking plan over it reads 0, so the
    // negative number is not handed on as a distance.
    EXPECT_EQ(plans.Real(imported, Stepdown), -1);
    const CEntityKey importedLinking = plans.Make(GroupsOf(Linking(5237)));
    plans.BindInput(importedLinking, MachiningPasses, imported);
    EXPECT_EQ(plans.Real(importedLinking, Stepdown), 0);

    const CEntityKey constant = plans.Make(GroupsOf({5132}));
    // The constant stepover plan has separate horizontal and vertical stepovers. The linking
    // plan's single stepover takes the horizontal one.
    plans.SetText(constant, MachConstStepoverHorizontal, "0.7");
    const CEntityKey constantLinking = plans.Make(GroupsOf(Linking(5152)));
    plans.BindInput(constantLinking, MachiningPasses, constant);
    EXPECT_EQ(plans.Real(constantLinking, MachStepover), 0.7);
}

TEST(MachiningGroupValues, ZLevelStepdownAndInflexionDefaults)
{
    SRecipeDatabase plans;
    const CEntityKey waterline = plans.Make(GroupsOf({5174}));
    // Cusp mode moves the default low angle to 45, and at that range the stepdown is not adaptive.
    plans.SetText(waterline, CuspHeightEnabled, "true");
    EXPECT_FALSE(plans.Bool(waterline, AdaptiveStepdown)) << "45 to 90";
    // Lowering the start to 30 lets in shallower ground, and the default switches over.
    plans.SetText(waterline, ContactAngleLo, "30");
    EXPECT_TRUE(plans.Bool(waterline, AdaptiveStepdown));

    struct Case
    {
        std::int32_t kind;
        const char* stepdown;
        double tolerance;
    };
    // A stepdown of 0.5 gives 0.005, one hundredth of it. A stepdown of 2 would give 0.02 by the
    // same measure but stops at 0.01. Kind 5178 reads 0.0001 at that same stepdown.
    for (const Case c :
         {Case{5173, "0.5", 0.005}, Case{5173, "2", 0.01}, Case{5178, "2", 0.0001}}) {
        const CEntityKey plan = plans.Make(GroupsOf({c.kind}));
        plans.SetText(plan, Stepdown, c.stepdown);
        EXPECT_NEAR(plans.Real(plan, StepDownInflexionTolerance), c.tolerance, 1e-15)
            << c.kind << " " << c.stepdown;
    }
    const CEntityKey clearance = plans.Make(GroupsOf({5173}));
    EXPECT_EQ(plans.Int(clearance, StepDownEvenLastSteps), 5);
    // Zero is the lowest count accepted, and one less fails.
    plans.SetText(clearance, StepDownEvenLastSteps, "0");
    EXPECT_TRUE(plans.Valid(clearance, StepDownEvenLastSteps));
    plans.SetText(clearance, StepDownEvenLastSteps, "-1");
    EXPECT_FALSE(plans.Valid(clearance, StepDownEvenLastSteps));
}

TEST(MachiningGroupValues, PositionSmoothingFollowsToleranceAndCutter)
{
    SRecipeDatabase plans;
    const CEntityKey raster = plans.Make(GroupsOf({5124}));
    plans.SetText(raster, Tolerance, "0.01");
    // Twice the tolerance of 0.01; the flat smoothing tolerance comes out a tenth larger, at
    // 0.022.
    EXPECT_NEAR(plans.Real(raster, PosSmoothTol), 0.02, 1e-15);
    EXPECT_NEAR(plans.Real(raster, PosFlatSmoothTol), 0.022, 1e-15);
    Cutter(plans, raster, 10, 5);
    EXPECT_NEAR(plans.Real(raster, PosSmoothTriangleExpandLimit), 1.0, 1e-12);
    // The diameter stays at 10 while the corner goes from 5 to 0, so the rise of the limit from 1
    // to 2 is due to the corner.
    Cutter(plans, raster, 10, 0);
    EXPECT_NEAR(plans.Real(raster, PosSmoothTriangleExpandLimit), 2.0, 1e-12);
    plans.SetText(raster, PosSmoothZNormLimit, "90");
    EXPECT_TRUE(plans.Valid(raster, PosSmoothZNormLimit));
    // The limit includes 90 itself, which passed just before.
    plans.SetText(raster, PosSmoothZNormLimit, "91");
    EXPECT_FALSE(plans.Valid(raster, PosSmoothZNormLimit));
    plans.SetText(raster, PosSmoothAngThreshold, "180");
    EXPECT_TRUE(plans.Valid(raster, PosSmoothAngThreshold));
    plans.Edit(raster, [](CPlanBase& plan) {
        // The unit belongs to the declaration and cannot be seen in an evaluated number, so it is
        // read from the row.
        EXPECT_EQ(plan.FindParameter(PosSmoothMinProportionSmoothed)->unitKind, kUnitDistance);
    });
}

// Every parameter of each Z-level and pattern kind evaluates, in both cusp
// modes, to an end.
TEST(MachiningGroupValues, EveryParameterEvaluatesInBothCuspModes)
{
    SRecipeDatabase plans;
    for (const std::int32_t kind : {5173, 5174, 5178, 5216, 5240, 5124, 5143, 5144, 5171})
        for (const char* cusp : {"false", "true"}) {
            SCOPED_TRACE(testing::Message() << kind << " cusp " << cusp);
            const CEntityKey plan = plans.Make(GroupsOf({kind}));
            plans.SetText(plan, CuspHeightEnabled, cusp);
            // The ids are collected first and evaluated later, so the plan is no longer open for
            // editing when the evaluator reads it.
            std::vector<std::int32_t> ids;
            plans.Edit(plan, [&](CPlanBase& p) {
                for (const auto& [id, definition] : p.Definitions())
                    if (definition.baseType == MACRO_TYPE_REAL &&
                        (definition.typeFlags & MACRO_FLAG_SINGLET))
                        ids.push_back(id);
            });
            EvaPlan evaluator(plans.database, plan, EvaPlan::SInteractive{});
            for (const std::int32_t id : ids) {
                double value = 0;
                // Caught for each parameter, so one that throws is reported by its id and the loop
                // goes on to the rest.
                try {
                    EXPECT_TRUE(evaluator.EvaluateRealParameter(id, value)) << id;
                } catch (const CException&) {
                    ADD_FAILURE() << "throws " << id;
                }
            }
        }
}

// Per-level trimming set over passes that are not at Z levels is refused
// with the value the plan takes for them: the user set the flag, and the
// input, which names a plan and reads as no value, is what else decides.
TEST(MachiningGroupValues, PerLevelTrimmingRefusedSaysTheValueThePassesTake)
{
    SRecipeDatabase plans;
    // Stored under its own kind, so the check can tell that these are not passes at Z levels.
    const CEntityKey rasterSource = plans.Make(GroupsOf({5124}), 5124);
    const CEntityKey trim = plans.Make(GroupsOf({5151, 8, MachiningPassesIn}));
    plans.BindInput(trim, MachiningPassesIn, rasterSource);
    plans.SetText(trim, TrimToSurfacePerZLevel, "true");
    EvaPlan evaluator(plans.database, trim);
    EXPECT_FALSE(evaluator.ValidateParameters());
    const std::vector<std::string> texts = plans.log.window.Texts();
    // Two lines are expected: the general failure and then the explanation. Asserting the count
    // first keeps the index below within the list.
    ASSERT_EQ(texts.size(), 2u);
    // The text speaks of kind 9985 and not 5151, because the trimming plan was made without a kind
    // to be stored under. It names the one value that would be accepted and the input that the
    // check reads.
    EXPECT_EQ(texts[1],
              "error: TrimToSurfacePerZLevel is true, and a plan of kind 9985 takes only false for "
              "it while its check IsZProfilePassesPlan(PlanTypeNumber(MachiningPassesIn())) || "
              "!TrimToSurfacePerZLevel() reads MachiningPassesIn, so the plan was not run. Give "
              "TrimToSurfacePerZLevel false, or change what the check reads.\n");
}

// With no passes to trim, the per-level check cannot ask their kind, true or
// false: it fails as a check fails, naming the input to give. It once threw
// past the checks, and its line named "MachiningPassesIn = <null>".
TEST(MachiningGroupValues, PerLevelTrimmingWithoutPassesNamesTheInputToGive)
{
    for (const char* value : {"true", "false"}) {
        SCOPED_TRACE(value);
        // A new database for each value starts with an empty log, so the count of two lines holds
        // on the second round too.
        SRecipeDatabase plans;
        const CEntityKey trim = plans.Make(GroupsOf({5151, 8, MachiningPassesIn}));
        plans.SetText(trim, TrimToSurfacePerZLevel, value);
        EvaPlan evaluator(plans.database, trim);
        // Starts as true, so that the test also fails if validation throws before giving an
        // answer.
        bool valid = true;
        EXPECT_NO_THROW(valid = evaluator.ValidateParameters());
        EXPECT_FALSE(valid);
        const std::vector<std::string> texts = plans.log.window.Texts();
        ASSERT_EQ(texts.size(), 2u);
        // Compares just the start of the line, which holds the parameter's name and number; what
        // follows is left open.
        EXPECT_TRUE(texts[0].starts_with("error: Validation of parameter TrimToSurfacePerZLevel "
                                         "(7400) failed."))
            << texts[0];
        EXPECT_EQ(texts[1], "error: Give MachiningPassesIn the passes to work on (a passes plan "
                            "that makes some): the input is empty, so the plan found nothing to "
                            "read in it.\n");
    }
}
