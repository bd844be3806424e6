/*
 * Writes the default, check and enabling expressions of a plan's step and thinning tolerances and
 * declares them as parameter rows. Nothing is calculated here: the texts refer to other parameters
 * by call and yield values only when they are evaluated. Each entry point fills a struct of
 * default texts, with formulas of the plan's own or with reads from a source plan. One shared
 * function per group then turns the struct into rows, so units, checks and help agree between the
 * forms. The thinning texts call StepMachTolerance, which the step group declares.
 */
#include "plans/MachiningParameters/ToleranceParameters.h"

#include "Core/NumberText.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

// Returns the text of a call to the parameter, for splicing into a longer expression, not the
// parameter's value.
CString Call(std::int32_t id)
{
    return MakeParameterCall(id);
}

constexpr const char* kHorizontalStepHelp =
    "StepMachTolerance translated into sampling rate on the cutter shaft.<br/>The default "
    "formula determines the maximum horizontal step between successive contact points which "
    "would give a cusp height of exactly the machining tolerance between them.";
constexpr const char* kNormalChangeHelp =
    "The angle between the contact normals at two consecutive nodes changes by no more than "
    "this angle, unless the nodes are closer than the minimum horizontal step forward. Concave "
    "corners of at least this angle get the cutter placed exactly at the double contact, and "
    "the arc over a convex corner is approximated by segments spanning no more than this angle "
    "about the contact point, so that sharp edges are not nicked. A lower value is a tighter "
    "tolerance.";
constexpr const char* kMinHorizontalHelp =
    "The minimum horizontal distance between consecutive nodes in a machining pass. This "
    "prevents the excessive subdividing beyond the accuracy attainable by the machine tool.";
// With the own defaults, 2 over 0.003, the limit is a slope of about 667, or some 89.9 degrees.
constexpr const char* kMaxVerticalHelp =
    "The maximum vertical distance between consecutive nodes in a machining pass, unless the "
    "nodes are closer than the Minimum horizontal step forward apart. This value divided by "
    "the Minimum horizontal step forward is the limit of cutter path slope that is considered "
    "as a strictly vertical motion.";

// The default expressions of the six step rows. Both places that build one fill it by position and
// every field is a CString, so two swapped entries would still compile and end up in the wrong
// rows.
struct SStepDefaults
{
    CString machTolerance;
    CString horizontalStep;
    CString normalChange;
    CString chord;
    CString minHorizontal;
    CString maxVertical;
};

// The chord of the thickened shaft whose sagitta is the machining tolerance.
CString HorizontalStepText()
{
    const CString radius = Call(ThickenedShaftRadius);
    const CString tolerance = Call(StepMachTolerance);
    // Half the chord is sqrt((2r - t) * t): a radius of 5 and a tolerance of 0.1 give sqrt(0.99),
    // so a step of about 1.99. Once the tolerance reaches the radius the formula stops fitting,
    // and past twice the radius the root would be of a negative number. The condition then takes
    // the radius itself, which makes the step the full diameter.
    return "2.0 * (" + radius + " > " + tolerance + " ? sqrt((2.0 * " + radius + " - " + tolerance +
           ") * " + tolerance + ") : " + radius + ")";
}

// The plan's own forms differ only in the machining tolerance and the largest normal change, so
// these two are passed in as expression texts, the angle in degrees. The other four defaults are
// the same for both callers.
SStepDefaults OwnStepDefaults(const CString& machTolerance, const char* normalChange)
{
    // The order is that of the fields in SStepDefaults. The fourth entry is the chord an angle
    // spans on a unit circle: about 0.26 for 15 degrees, about 0.52 for 30 and 2 for 180. Because
    // it calls StepMaxNormalChange instead of copying the default angle, it follows whatever value
    // that parameter holds.
    return {machTolerance,
            HorizontalStepText(),
            normalChange,
            "2.0 * sin(" + Call(StepMaxNormalChange) + " / 2)",
            FormatParameterReal(0.003),
            FormatParameterReal(2)};
}

// A unit circle's chord cannot pass 2, whichever form derived the value;
// 180 is the bound of the angle, not of its chord.
void DeclareStepRows(CPlanBase& plan, const SStepDefaults& defaults)
{
    const CString positive = MakeDistanceValidationValue(kMinDistanceEx, 0);
    const CString& undocumented = PlanWords().undocumentedParameter;
    // A row holds the id, type, unit, default, check, enabling condition and help, in that order.
    // The default, the check and the condition are all expression texts, so "true" as a check
    // accepts every value and "true" as a condition keeps the row enabled.
    const SParameterRow rows[] = {
        // A tolerance wider than any cutter may measure widens or narrows
        // the linking's cutter by as much, and that cutter is then refused
        // by a name the user never gave.
        {StepMachTolerance, MachType::Real, kUnitDistance, defaults.machTolerance,
         positive + " && " + MakeDistanceValidationValue(kMaxDistance, kLargestCutterMeasure),
         "true", undocumented},
        {MaxHorizontalStepChange, MachType::Real, kUnitDistance, defaults.horizontalStep, positive,
         "true", kHorizontalStepHelp},
        {StepMaxNormalChange, MachType::Real, kUnitAngle, defaults.normalChange,
         "DDV_MinMaxReal(%1, 0, 180)", "true", kNormalChangeHelp},
        {StepContactPointChordChange, MachType::Real, kUnitDistance, defaults.chord,
         "DDV_MinMaxReal(%1, 0, 2.0)", "true", undocumented},
        {StepMinHorizontalChange, MachType::Real, kUnitDistance, defaults.minHorizontal, positive,
         "true", kMinHorizontalHelp},
        {StepMaxVerticalChange, MachType::Real, kUnitDistance, defaults.maxVertical, positive,
         "true", kMaxVerticalHelp},
    };
    DeclareParameterRows(plan, rows);
}

constexpr const char* kThinCurveHelp =
    "Points which deviate by less than this amount (the chordal deviation) from the straight "
    "line between the adjacent points are discarded.";
constexpr const char* kThinOffsetHelp = "Slacker version of ThinCurveTolerance used for the "
                                        "offset profiles in area clearance style passes.";
constexpr const char* kSegmentMinHelp = "If a segment between two nodes is shorter than this "
                                        "value, then one of its end nodes will be removed.";
constexpr const char* kSegmentMaxHelp = "This parameter prevents the creation of segments "
                                        "between two nodes which are longer than the specified "
                                        "value. ";
constexpr const char* kThinAngleHelp =
    "Limit of angular change from the straight line at the nodes that are removed. This "
    "preserves the position of corners in the curve when they would otherwise be lost to the "
    "curve tolerance.";
constexpr const char* kStraightLineHelp = "Whether to 'prefer straight lines' when thinning, ie "
                                          "enables the StraightLineAngleTolerance check.";
constexpr const char* kStraightAngleHelp =
    "If the angle between two segments is smaller than this, the two segments are considered "
    "to be on a straight line when thinning.";

// Off: -1 or at least twenty machining tolerances; on: at least those.
CString SegmentLengthMaxCheck()
{
    // A machining tolerance of 0.02 makes the least length 0.4. The plan's own defaults, switch
    // off and length -1, pass by the first branch. Turning the switch on while the length is still
    // -1 fails the check, so the two have to be changed together.
    const CString enable = Call(ThinSegmentLengthMaxEnable);
    const CString atLeast =
        MakeDistanceValidation(kMinDistance, "20.0 * " + Call(StepMachTolerance));
    return "(!" + enable + " && (" + Call(ThinSegmentLengthMax) + " == -1 || " + atLeast +
           ")) || " + enable + " && " + atLeast;
}

// The default expressions of the thinning rows, filled by position like SStepDefaults. The
// exception is offsetEnabled, which is no default: it becomes the enabling condition of the offset
// tolerance row.
struct SThinDefaults
{
    CString curve;
    CString offsetCurve;
    CString offsetEnabled;
    CString lengthMaxEnable;
    CString lengthMin;
    CString lengthMax;
    CString angle;
    CString straightLine;
    CString straightAngle;
};

// The switch that SegmentLengthMaxCheck reads and that also enables the ThinSegmentLengthMax row.
// A change to its id or type must be carried into both.
SParameterRow LengthMaxEnableRow(const SThinDefaults& d)
{
    return {ThinSegmentLengthMaxEnable,
            MachType::Bool,
            kUnitPlain,
            d.lengthMaxEnable,
            "true",
            "true",
            PlanWords().undocumentedParameter};
}

void DeclareThinRows(CPlanBase& plan, const SThinDefaults& d, bool enableFirst)
{
    // A curve tolerance may be 0, while the least segment length uses the stricter bound of the
    // step rows.
    const CString atLeastZero = MakeDistanceValidationValue(kMinDistance, 0);
    const CString angleRange = "DDV_MinMaxReal(%1, 0, 180)";
    if (enableFirst) {
        const SParameterRow first[] = {LengthMaxEnableRow(d)};
        DeclareParameterRows(plan, first);
    }
    // Two rows are enabled by condition: the offset tolerance by the text the caller supplies, and
    // the greatest segment length by the value of its switch. The remaining rows stay enabled.
    const SParameterRow tolerances[] = {
        {ThinCurveTolerance, MachType::Real, kUnitDistance, d.curve, atLeastZero, "true",
         kThinCurveHelp},
        {ThinOffsetCurveTolerance, MachType::Real, kUnitDistance, d.offsetCurve, atLeastZero,
         d.offsetEnabled, kThinOffsetHelp},
        LengthMaxEnableRow(d),
        {ThinSegmentLengthMin, MachType::Real, kUnitDistance, d.lengthMin,
         MakeDistanceValidationValue(kMinDistanceEx, 0), "true", kSegmentMinHelp},
        {ThinSegmentLengthMax, MachType::Real, kUnitDistance, d.lengthMax, SegmentLengthMaxCheck(),
         Call(ThinSegmentLengthMaxEnable), kSegmentMaxHelp},
        {ThinAngleTolerance, MachType::Real, kUnitAngle, d.angle, angleRange, "true",
         kThinAngleHelp},
        {StraightLineEnable, MachType::Bool, kUnitPlain, d.straightLine, "true", "true",
         kStraightLineHelp},
        {StraightLineAngleTolerance, MachType::Real, kUnitAngle, d.straightAngle, angleRange,
         "true", kStraightAngleHelp},
    };
    DeclareParameterRows(plan, tolerances);
}

// Tells which kinds get a slacker tolerance of their own for offset profiles. For other kinds that
// row repeats the curve tolerance and is disabled.
bool HasOffsetProfiles(std::int32_t kind)
{
    return IsClearingKind(kind) || kind == kTypeHorizontalAreaPassesPlan;
}
}  // namespace

void DeclareStepTolerances(CPlanBase& plan, std::int32_t kind)
{
    // A clearing may stray by a third of the stock it leaves, but walls keep
    // the side stock only: more stock on the floors than on the walls must
    // not loosen it past what the walls hold.
    const CString tolerance = Call(Tolerance);
    const CString leastStock = "min(" + Call(ToolThicknessXY) + ", " + Call(ToolThicknessZ) + ")";
    // With a Tolerance of 0.02 and stocks of 0.6 on the walls and 0.3 on the floors, a clearing
    // gets max(0.02, 0.3 / 3), so 0.1. Without stock it falls back to Tolerance, and from a stock
    // of 1.5 upwards the cap of 0.5 holds. The cap covers Tolerance as well, so a clearing never
    // starts above 0.5.
    const CString machTolerance = IsClearingKind(kind)
                                      ? "min(0.5, max(" + tolerance + ", " + leastStock + " / 3.0))"
                                      : tolerance;
    DeclareStepRows(plan, OwnStepDefaults(machTolerance, "15"));
}

// Uses a fixed tolerance of 0.2 and 30 degrees in place of the plan's Tolerance and 15 degrees.
// The horizontal step still follows from its formula: a shaft radius of 5 gives 2.8.
void DeclareAreaDetectionStepTolerances(CPlanBase& plan)
{
    DeclareStepRows(plan, OwnStepDefaults(FormatParameterReal(0.2), "30"));
}

void DeclareInheritedStepTolerances(CPlanBase& plan, std::int32_t sourceId)
{
    const CString source = Call(sourceId);
    // The tolerance spells out its fallback: a null source key yields 0.02 instead of a read from
    // the source. The texts name the reader by type, EvaluateR for lengths and EvaluateA for the
    // angle, and each reads the parameter with the same id as the row it fills.
    const SStepDefaults inherited = {
        "IsNullKey(" + source + ") ? 0.02 : EvaluateR(" + source + ", " +
            FormatInt(StepMachTolerance) + ")",
        MakeInheritedText("EvaluateR(", source, MaxHorizontalStepChange),
        MakeInheritedText("EvaluateA(", source, StepMaxNormalChange),
        MakeInheritedText("EvaluateR(", source, StepContactPointChordChange),
        MakeInheritedText("EvaluateR(", source, StepMinHorizontalChange),
        MakeInheritedText("EvaluateR(", source, StepMaxVerticalChange),
    };
    DeclareStepRows(plan, inherited);
}

void DeclareThinningTolerances(CPlanBase& plan, std::int32_t kind)
{
    const CString machTolerance = Call(StepMachTolerance);
    const bool offsets = HasOffsetProfiles(kind);
    // The passes already lie up to the machining tolerance from the true
    // tool positions. A chord that thinning lets stray by the whole of it
    // more took finishings that follow the surfaces half as deep again past
    // the tolerance once they fitted arcs; the Z-level kinds, which fit arcs
    // by default, keep theirs within it.
    const CString arcShare = IsZLevelKind(kind) ? "" : "0.25 * ";
    // With a Tolerance of 0.02 and a machining tolerance of 0.1, fitting arcs gives a curve
    // tolerance of 0.25 * 0.02 = 0.005, or the full 0.02 for a Z-level kind. Without arcs it is
    // min(0.002, 0.025) = 0.002. Offset profiles may stray ten times the curve tolerance, but no
    // more than a third of MinOffset: 0.005 and an offset of 3 give min(0.05, 1) = 0.05, while an
    // offset of 0.06 would hold it to 0.02.
    const SThinDefaults own = {
        Call(ThinArcEnable) + " ? " + arcShare + "min(" + Call(Tolerance) + ", " + machTolerance +
            ")" + " : min(0.002, 0.25 * " + machTolerance + ")",
        offsets ? "min((10.0 * " + Call(ThinCurveTolerance) + "), (" + Call(MinOffset) + " / 3.0))"
                : Call(ThinCurveTolerance),
        offsets ? "true" : "false",
        "false",
        FormatParameterReal(0.0005),
        FormatParameterReal(-1),
        "45",
        "true",
        FormatParameterReal(0.1),
    };
    DeclareThinRows(plan, own, false);
}

void DeclareInheritedThinningTolerances(CPlanBase& plan, std::int32_t sourceId)
{
    const CString source = Call(sourceId);
    // No kind is passed in here, so the offset tolerance stays enabled whatever the plan is.
    // Booleans are read with EvaluateB, and the two angles with EvaluateA.
    const SThinDefaults inherited = {
        MakeInheritedText("EvaluateR(", source, ThinCurveTolerance),
        MakeInheritedText("EvaluateR(", source, ThinOffsetCurveTolerance),
        "true",
        MakeInheritedText("EvaluateB(", source, ThinSegmentLengthMaxEnable),
        MakeInheritedText("EvaluateR(", source, ThinSegmentLengthMin),
        MakeInheritedText("EvaluateR(", source, ThinSegmentLengthMax),
        MakeInheritedText("EvaluateA(", source, ThinAngleTolerance),
        MakeInheritedText("EvaluateB(", source, StraightLineEnable),
        MakeInheritedText("EvaluateA(", source, StraightLineAngleTolerance),
    };
    DeclareThinRows(plan, inherited, true);
}
