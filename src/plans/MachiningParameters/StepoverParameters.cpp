/*
 * Builds the rows that tie pass spacing to the cusp it leaves, as formula text. For pattern and
 * constant stepover passes, the stepover comes from the tool and the cusp from the stepover, or in
 * cusp mode the target comes from CuspHeightDefault and the stepover from the target.
 * CuspHeightEnabled picks the direction in both texts, so the two can name each other without a
 * loop, and both must keep testing it. Z-level passes add offsets and adaptive limits that vary by
 * plan kind. The functions at the end fix the spacing or read it from linked passes.
 */
#include "plans/MachiningParameters/StepoverParameters.h"

#include "Core/NumberText.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

CString Call(std::int32_t id)
{
    return MakeParameterCall(id);
}

const CString& Undocumented()
{
    return PlanWords().undocumentedParameter;
}

// In cusp mode the target lies from 0 up to, not at, twice the corner
// radius: no formula gives a stepover beyond.
CString CuspTargetCheck()
{
    // Corner radius 3 admits 0 and 5.99 but not 6. Outside cusp mode the test is skipped: a
    // computed cusp could not pass it on a cutter with corner radius 0, where the range is empty.
    return Call(CuspHeightEnabled) + " ? " +
           "(DDV_MinDistance(%1, 0) && DDV_MaxDistanceEx(%1, 2.0 * " + Call(ToolCornerRadius) +
           "))" + " : " + "true";
}

// The target in cusp mode, else the cusp that the spacing gives.
CString CuspTargetText(const CString& fromSpacing)
{
    return Call(CuspHeightEnabled) + " ? " + Call(CuspHeightDefault) + " : " + fromSpacing;
}

SParameterRow CuspTargetRow(const CString& defaultText)
{
    return {CuspHeightTarget,  MachType::Real,          kUnitDistance, defaultText,
            CuspTargetCheck(), Call(CuspHeightEnabled), Undocumented()};
}

SParameterRow CuspDefaultRow()
{
    // A tolerance of 0.01 gives a cusp of 0.02. The row stays editable in both modes, though
    // CuspHeightTarget takes its default from it mainly in cusp mode.
    return {CuspHeightDefault,
            MachType::Real,
            kUnitDistance,
            Call(StepMachTolerance) + " * 2.0",
            MakeDistanceValidationValue(kMinDistanceEx, 0),
            "true",
            Undocumented()};
}

// The stepover for the target at the limiting angle in cusp mode, else
// the tool's.
CString DroppedStepoverText(const CString& angle, const CString& fallback)
{
    // The conditional has no outer brackets and its last arm is open, so use it as a whole
    // default: anything appended would join the ToolStepOver arm. The fallback is handed to
    // GetDroppedPassesStepOver as its last argument.
    return Call(CuspHeightEnabled) + " ? " + "GetDroppedPassesStepOver(" + Call(ToolCornerRadius) +
           ", " + Call(CuspHeightTarget) + ", " + angle + ", " + fallback + ")" + " : " +
           Call(ToolStepOver);
}

// Goes the opposite way to DroppedStepoverText. Callers give both the same angle, which keeps the
// displayed cusp and the stepover consistent.
CString DroppedCuspText(const CString& stepover, const CString& angle)
{
    return "GetDroppedPassesCuspHeight(" + Call(ToolCornerRadius) + ", " + stepover + ", " + angle +
           ")";
}

void DeclareRasterRows(CPlanBase& plan)
{
    const CString tolerance = Call(StepMachTolerance);
    const CString stacked = Call(StackedPasses);
    // A bare difference is enough because it stands alone, is compared with > or ends an argument.
    // Multiplying it would need brackets, or the factor would apply to PosZLo alone.
    const CString zRange = Call(PosZHi) + "-" + Call(PosZLo);
    const CString otherMode = "(" + Call(RasterStepoverMode) + " != " + FormatInt(0) + ")";
    // Mode 0 takes the upper contact angle, where an even spacing in plan spreads widest along the
    // surface; other modes take a fixed 45 degrees. The open last arm is harmless only because the
    // text is passed as a function argument, which a comma or bracket ends.
    const CString angle = otherMode + " ? 45.0 : " + Call(ContactAngleHi);
    // Stacking needs mode 0 and both a cutter body and a Z range longer than the tolerance.
    // Otherwise Stepdown is locked and StackedPasses defaults to false.
    const CString canStack = "(" + Call(ToolBodyLength) + " > " + tolerance + ")" + " && " + "(" +
                             zRange + " > " + tolerance + ")" + "&& !" + otherMode;
    // While stacked, a stepdown may reach the body length if a holder is defined, else the whole Z
    // range. With body 40, range 100 and a holder, 50 fails; without the holder it passes.
    const CString stepdownCheck = stacked + " ? " + "DDV_MinMaxDistance(%1," + tolerance + ", " +
                                  "IsToolHolderDefined(" + Call(ToolHolderDefinition) + ")" +
                                  " ? " + Call(ToolBodyLength) + " : " + zRange + " )" + ":" +
                                  "true";
    const CString stepoverCheck = stacked + " ? " + "DDV_MinMaxDistance(%1," + tolerance + ", " +
                                  Call(ToolShaftRadius) + " )" + ":" + "DDV_MinDistanceEx(%1, 0 )";
    // StackedPasses follows from Stepdown. With range 30 and tolerance 0.01, the default stepdown
    // of 30 gives 30 > 30.01, which is false, so the raster is plain; a stepdown of 10 gives 30 >
    // 10.01 and stacks. The tolerance keeps a stepdown just under the range from switching
    // stacking on.
    const SParameterRow rows[] = {
        {Stepdown, MachType::Real, kUnitDistance, zRange, stepdownCheck, canStack,
         "The stepdown controls the spacing of the passes along the cutter axis. Setting a "
         "stepdown value less than the default creates Raster Roughing Passes"},
        {StackedPasses, MachType::Bool, kUnitPlain,
         canStack + "&& (" + zRange + " > (" + Call(Stepdown) + "+" + tolerance + ")" + ")", "true",
         "true", "If set true we are raster roughing"},
        {MachStepover, MachType::Real, kUnitDistance, DroppedStepoverText(angle, tolerance),
         stepoverCheck, "!" + Call(CuspHeightEnabled), StepoverHelpText()},
        CuspTargetRow(CuspTargetText(DroppedCuspText(Call(MachStepover), angle))),
        CuspDefaultRow(),
    };
    DeclareParameterRows(plan, rows);
}

void DeclareRadialRows(CPlanBase& plan)
{
    const CString angle = Call(ContactAngleHi);
    const SParameterRow rows[] = {
        {MachStepover, MachType::Real, kUnitDistance,
         DroppedStepoverText(angle, Call(StepMachTolerance)), "DDV_MinDistanceEx(%1, 0 )",
         "!" + Call(CuspHeightEnabled), StepoverHelpText()},
        CuspTargetRow(CuspTargetText(DroppedCuspText(Call(MachStepover), angle))),
        CuspDefaultRow(),
    };
    DeclareParameterRows(plan, rows);
}

// Ball-nosed: 15% of the shaft radius, else the flat radius, both of the
// cutter as defined.
CString OwnOffsetText()
{
    // A ball-nosed cutter of shaft radius 10 gives 1.5; another cutter with flat radius 8 gives 8.
    // A caller that nests this text in a conditional has to bracket it, as DeclareOffsetRows does.
    return Call(ToolIsBallNosedUnAdjusted) + " ? (" + Call(ToolShaftRadiusUnAdjusted) +
           " * 0.15) : " + Call(ToolFlatRadiusUnAdjusted);
}

void DeclareOffsetRows(CPlanBase& plan, std::int32_t kind)
{
    const CString cusp = Call(CuspHeightEnabled);
    const CString minOffset = Call(MinOffset);
    const CString maxOffset = Call(MaxOffset);
    CString minDefault = OwnOffsetText();
    // The factor 1.8 stays inside the MaxOffset check, which allows from once to twice the
    // minimum: 1.5 gives 2.7, below the limit of 3.
    CString maxDefault = minOffset + " * 1.8";
    CString enabled = "true";
    if (kind == kTypeHorizontalAreaPassesPlan) {
        // The flat covers twice its radius; the corner the stepover that
        // the target allows, none when the target is above the radius.
        const CString corner = Call(ToolCornerRadius);
        const CString target = Call(CuspHeightTarget);
        // In cusp mode the dependence turns round: MaxOffset is found first and MinOffset is that
        // value divided by 1.8, so 18 gives 10. A negative maximum means no answer and is passed
        // on as -1.0, which the strictly positive check on MinOffset refuses.
        minDefault = cusp + " ? ((" + maxOffset + " < 0.0) ? -1.0 : " + maxOffset + " / 1.8) : (" +
                     minDefault + ")";
        // The previous maxDefault becomes the last arm, so it must already be set. With flat
        // radius 4 and a corner stepover of 2, the maximum is 2 * 4 + 2 = 10.
        maxDefault = cusp + " ? " + "(" + corner + " >= " + target + ") ? (2.0 * " +
                     Call(ToolFlatRadiusUnAdjusted) + ") + " + "GetDroppedPassesStepOver(" +
                     corner + ", " + target + ", 0.0, -1.0)" + " : -1.0" + " : " + maxDefault;
        enabled = "!" + cusp;
    }
    const CString help =
        "Each level consists of a surface profile and a series of concentric offset profiles. "
        "The offset range is the range of spacings between them; the plan picks the largest "
        "value in the range that leaves no upstands. Offsetting by at most the cutter radius "
        "always clears the area, very smooth profiles allow up to the diameter, and more than "
        "the diameter leaves upstands. Machines or cutters without enough power may need lower "
        "values. Set manually, the minimum should be greater than the offset tolerance of the "
        "smoothing settings and less than the cutter shaft radius, and the maximum greater than "
        "the minimum but less than twice it.";
    const SParameterRow rows[] = {
        {MinOffset, MachType::Real, kUnitDistance, minDefault,
         MakeDistanceValidationValue(kMinDistanceEx, 0), enabled, help},
        {MaxOffset, MachType::Real, kUnitDistance, maxDefault,
         "DDV_MinDistance(%1, " + minOffset + ") && DDV_MaxDistance(%1, 2.0 * " + minOffset + ")",
         enabled, help},
    };
    DeclareParameterRows(plan, rows);
}

struct SZLevelTexts
{
    CString target;
    CString stepdown;
    CString adaptive;
    CString adaptiveDiff;
    CString adaptiveMin;
    CString inflexionTolerance;
};

// Sets the general texts first, then lets the waterline and horizontal area kinds replace some of
// them. A field that a branch leaves alone keeps its general text.
SZLevelTexts ZLevelTexts(std::int32_t kind)
{
    const CString cusp = Call(CuspHeightEnabled);
    const CString corner = Call(ToolCornerRadius);
    const CString target = Call(CuspHeightTarget);
    const CString stepdown = Call(Stepdown);
    const CString low = Call(ContactAngleLo);
    const CString at45 = "GetZProfileStepDown(" + corner + ", " + target + ", 45.0)";
    // Shaft radius 5 gives 5 for a ball-nosed cutter; otherwise flat radius 5 gives 10. The factor
    // belongs to the last arm alone, and the waterline branch brackets the whole before nesting
    // it.
    const CString stepIn = Call(ToolIsBallNosed) + " ? " + Call(ToolShaftRadius) + " : " +
                           Call(ToolFlatRadius) + " * 2.0";
    SZLevelTexts texts;
    // The lower contact angle sets the cusp, because on shallow surfaces neighbouring Z levels lie
    // farthest apart along the surface.
    texts.target =
        CuspTargetText("GetZProfileCuspHeight(" + corner + ", " + stepdown + ", " + low + ")");
    texts.stepdown = Call(ToolStepDown);
    texts.adaptive = "false";
    texts.adaptiveDiff = stepIn;
    texts.adaptiveMin = stepdown + " * 0.1";
    // Stepdown 0.5 gives 0.005; from a stepdown of 1 upward the cap of 0.01 holds.
    texts.inflexionTolerance = "min(0.01, " + stepdown + " * 0.01)";
    if (kind == kTypeWaterlinePassesPlan) {
        texts.stepdown = cusp + " ? " + "GetZProfileStepDown(" + corner + ", " + target + ", " +
                         low + ")" + " : " + Call(ToolStepDown);
        // Cusp mode inserts levels where the contact range straddles 45
        // degrees, whose stepdown then bounds the adaptive limits.
        texts.adaptive = cusp + " && (" + low + " < 45.0) && (" + Call(ContactAngleHi) + " > 45.0)";
        // Contact angles from 30 to 60 switch adaptive stepdown on in cusp mode, 50 to 80 do not.
        // Both limits then equal the stepdown at 45 degrees; outside cusp mode a stepdown of 2
        // gives a minimum of 0.2.
        texts.adaptiveDiff = cusp + " ? " + at45 + " : (" + stepIn + ")";
        texts.adaptiveMin = cusp + " ? " + at45 + " : (" + stepdown + " * 0.1)";
    } else if (kind == kTypeHorizontalAreaPassesPlan) {
        // Undoes the MaxOffset sum of the offset rows: maximum 10 less twice the flat radius 4
        // leaves 2 for the corner, and that width gives the cusp. At 0 or below, the flat covers
        // the whole offset and the cusp is 0.
        const CString width =
            "(" + Call(MaxOffset) + " - (" + Call(ToolFlatRadiusUnAdjusted) + " * 2.0))";
        texts.target = cusp + " ? " + Call(CuspHeightDefault) + " : (" + width + " > 0.0) ? (" +
                       cusp + " ? " + Call(CuspHeightDefault) + " : " +
                       DroppedCuspText(width, "0.0") + ") : 0.0";
        texts.stepdown = cusp + " ? " + at45 + " : " + Call(ToolStepDown);
        // A constant, so unlike the general text it does not grow with the stepdown.
        texts.inflexionTolerance = "0.0001";
    }
    return texts;
}
}  // namespace

const CString& StepoverHelpText()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the rows that use it.
    static const CString text =
        "A stepover can be set for raster, radial, spiral, morphed and constant surface "
        "stepover passes. For most strategies it is the 2D distance between passes in the plane "
        "perpendicular to the cutter axis, but constant surface stepover measures it in the "
        "surface, as a 3D distance.";
    return text;
}

const CString& StepdownHelpText()
{
    static const CString text =
        "A stepdown is offered for area clearance, core roughing and waterline passes. It is "
        "the spacing of the passes along the cutter axis: unlike adaptive stepdown, the passes "
        "are spaced at the set distance whatever their xy position.";
    return text;
}

void DeclarePatternStepoverParameters(CPlanBase& plan, bool raster)
{
    if (raster)
        DeclareRasterRows(plan);
    else
        DeclareRadialRows(plan);
}

void DeclareConstantStepoverParameters(CPlanBase& plan)
{
    const CString cusp = Call(CuspHeightEnabled);
    const CString positive = MakeDistanceValidationValue(kMinDistanceEx, 0);
    // The wider of the two spacings leaves the higher cusp, so 0.3 and 0.5 are judged by 0.5.
    const CString larger =
        "max(" + Call(MachConstStepoverHorizontal) + ", " + Call(MachConstStepoverVertical) + ")";
    // Measured along the surface, so at angle 0; -1 when no stepover gives
    // the target, which its check then rejects.
    const SParameterRow rows[] = {
        {MachConstStepoverHorizontal, MachType::Real, kUnitDistance,
         DroppedStepoverText("0.0", "-1.0"), positive, "!" + cusp, Undocumented()},
        {MachConstStepoverVertical, MachType::Real, kUnitDistance,
         Call(MachConstStepoverHorizontal), positive, "!" + cusp, Undocumented()},
        {MachConstStepover2D, MachType::Bool, kUnitPlain, "false", "true", "!" + cusp,
         Undocumented()},
        CuspTargetRow(CuspTargetText(DroppedCuspText(larger, "0.0"))),
        CuspDefaultRow(),
    };
    DeclareParameterRows(plan, rows);
}

void DeclareZLevelStepdownParameters(CPlanBase& plan, std::int32_t kind)
{
    // Horizontal area plans need the offset rows whatever IsClearingKind says, since their cusp
    // text names MaxOffset.
    if (IsClearingKind(kind) || kind == kTypeHorizontalAreaPassesPlan)
        DeclareOffsetRows(plan, kind);
    const SZLevelTexts texts = ZLevelTexts(kind);
    const CString cusp = Call(CuspHeightEnabled);
    const CString adaptive = Call(AdaptiveStepdown);
    const CString inflexion = Call(StepDownInflexionToleranceEnable);
    const CString inflexionTolerance = Call(StepDownInflexionTolerance);
    const CString positive = MakeDistanceValidationValue(kMinDistanceEx, 0);
    // Several limits form chains. Outside cusp mode a stepdown of 2 gives AdaptiveStepDownMin 0.2
    // and a precision of 0.1, and an inflexion tolerance of 0.01 gives 0.005 for both avoidance
    // and bottom. Cusp mode locks the adaptive switch, the difference and the minimum, while
    // precision and between-distance offset depend on the switch alone. StepDownEvenLastSteps has
    // to admit 0, because 0 turns the evening off.
    const SParameterRow rows[] = {
        CuspTargetRow(texts.target),
        CuspDefaultRow(),
        {Stepdown, MachType::Real, kUnitDistance, texts.stepdown, positive, "true",
         StepdownHelpText()},
        {AdaptiveStepdown, MachType::Bool, kUnitPlain, texts.adaptive, "true", "!" + cusp,
         "Whether adaptive stepdown is enabled. Passes normally lie at regular intervals of z. "
         "Where their horizontal distance is significant, extra passes are inserted, and where "
         "passes at the top edges of a surface would fall too close to or too far from that "
         "edge, passes are added; the stepdown then controls the largest z distance between "
         "passes."},
        {AdaptiveStepDownDiff, MachType::Real, kUnitDistance, texts.adaptiveDiff, positive,
         adaptive + " && !" + cusp,
         "The largest change between the surface profiles of two adjacent levels. The profile "
         "at the next level is computed provisionally and the largest shortest horizontal "
         "distance between the two profiles is measured; if it exceeds this value the "
         "provisional profile is discarded and an extra level inserted, repeatedly, until a "
         "profile meets all requirements. Set manually, it should be greater than the minimum "
         "offset."},
        {AdaptiveStepDownMin, MachType::Real, kUnitDistance, texts.adaptiveMin, positive,
         adaptive + " && !" + cusp,
         "This specifies the minimum Stepdown value when adaptive stepdown is activated. Passes "
         "will be no less than this distance from each other."},
        {AdaptiveStepDownPrecision, MachType::Real, kUnitDistance,
         Call(AdaptiveStepDownMin) + " * 0.5", positive, adaptive,
         "This controls how accurately the system finds the appropriate height to insert a new "
         "slice."},
        {AdaptiveStepDownBetweenDistanceOffset, MachType::Real, kUnitDistance,
         Call(AdaptiveStepDownDiff) + " * 0.5", positive, adaptive, Undocumented()},
        {StepDownInflexionToleranceEnable, MachType::Bool, kUnitPlain, "true", "true", "true",
         Undocumented()},
        {StepDownInflexionGradient, MachType::Real, kUnitPlain, FormatParameterReal(0.00002),
         positive, inflexion, "The limit of surface slope that is considered nearly horizontal."},
        {StepDownInflexionTolerance, MachType::Real, kUnitDistance, texts.inflexionTolerance,
         positive, inflexion,
         "The maximum z-displacement from the chosen level when avoiding an inflexion level."},
        {StepDownInflexionToleranceAvoidance, MachType::Real, kUnitDistance,
         "0.5 * " + inflexionTolerance, positive, inflexion,
         "The preferred z-displacement from an inflexion level."},
        {StepDownInflexionToleranceBottom, MachType::Real, kUnitDistance,
         "0.5 * " + inflexionTolerance, positive, inflexion,
         "The maximum z-displacement from the chosen level at the lowest level so that the last "
         "profile (often the most important) can be forced closer to the user specified "
         "position than the others."},
        {StepDownEvenLastSteps, MachType::Int, kUnitPlain, FormatInt(5),
         MakeDistanceValidationValue(kMinDistance, 0), inflexion,
         "HARBECK alters the stepdown value (to less than the specified stepdown) over the last "
         "so many steps; to avoid the last level being very thin or missed out. This parameter "
         "controls the number of steps over which this evening takes place. Inserting a 0 here "
         "will, in effect, disable the evening function."},
    };
    DeclareParameterRows(plan, rows);
}

namespace {
// Asks the plan that MachiningPasses names for its value of the same id. The query is EvaluateR,
// so pass ids of Real parameters only.
CString FromLinkedPasses(std::int32_t id)
{
    return MakeInheritedText("EvaluateR(", Call(MachiningPasses), id);
}

// The check is a constant "true", so the 0 that some callers pass is accepted; the strictly
// positive check used for the passes' own stepover would refuse it.
SParameterRow StepoverRow(const CString& defaultText)
{
    return {MachStepover, MachType::Real, kUnitDistance,     defaultText,
            "true",       "true",         StepoverHelpText()};
}

// Unchecked for the same reason, which also lets through the -1 of imported passes.
SParameterRow StepdownRow(const CString& defaultText)
{
    return {Stepdown, MachType::Real, kUnitDistance,     defaultText,
            "true",   "true",         StepdownHelpText()};
}
}  // namespace

void DeclareInheritedStepover(CPlanBase& plan)
{
    const SParameterRow rows[] = {StepoverRow(FromLinkedPasses(MachStepover)), StepdownRow("0")};
    DeclareParameterRows(plan, rows);
}

void DeclareInheritedStepdown(CPlanBase& plan)
{
    const SParameterRow rows[] = {StepoverRow("0"), StepdownRow(FromLinkedPasses(Stepdown))};
    DeclareParameterRows(plan, rows);
}

void DeclareZeroStepoverStepdown(CPlanBase& plan)
{
    const SParameterRow rows[] = {StepdownRow("0"), StepoverRow("0")};
    DeclareParameterRows(plan, rows);
}

void DeclareConstantStepoverLinkingStepover(CPlanBase& plan)
{
    // MachStepover takes this plan's own horizontal value, because
    // DeclareConstantStepoverParameters gives the linked passes no MachStepover row to read. The
    // vertical value does not enter it.
    const SParameterRow rows[] = {
        {MachConstStepoverHorizontal, MachType::Real, kUnitDistance,
         FromLinkedPasses(MachConstStepoverHorizontal), "true", "true", Undocumented()},
        {MachConstStepoverVertical, MachType::Real, kUnitDistance,
         FromLinkedPasses(MachConstStepoverVertical), "true", "true", Undocumented()},
        StepdownRow("0"),
        StepoverRow(Call(MachConstStepoverHorizontal)),
    };
    DeclareParameterRows(plan, rows);
}

// -1: ApproximateStepDown measures an imported plan's stepdown from its
// toolpaths.
void DeclareImportedPassesStepover(CPlanBase& plan)
{
    const SParameterRow rows[] = {StepdownRow(FormatParameterReal(-1)), StepoverRow("0")};
    DeclareParameterRows(plan, rows);
}

void DeclareImportedLinkingStepover(CPlanBase& plan)
{
    const CString passes = Call(MachiningPasses);
    // Measures the stepdown only where the passes report constant Z levels, else gives 0.0. The
    // linked Stepdown is not read, since DeclareImportedPassesStepover sets it to -1 by default.
    const CString stepdown = "EvaluateB(" + passes + ", " + FormatInt(PassesConstantZLevels) + ")" +
                             "? ApproximateStepDown(" + passes + ") : 0.0";
    const SParameterRow rows[] = {StepdownRow(stepdown),
                                  StepoverRow(FromLinkedPasses(MachStepover))};
    DeclareParameterRows(plan, rows);
}
