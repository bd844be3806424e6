/*
 * Sets up the parameters and the archive record of the plans that unite, intersect, subtract,
 * offset or roll boundaries. The shared base constructor declares the tool, the input, the
 * scanning and the rotation groups; the constructor of the kind then adds the operation switches
 * through DeclareKindParameters. After that the kinds behave alike, and the computing is left to
 * an evaluator that reads these parameters. The group functions are static and take the plan as an
 * argument, so another plan can declare the same groups.
 */
#include "plans/Boundary/CombinedBoundariesPlan.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Database/EntityArchive.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanWords.h"

namespace {
// MachWeaveResolution is not in this table because its default depends on the kind. Of the three
// switches here, only ThinArcEnable starts as true. ThinSegmentLengthMax accepts its default of -1
// as a special case, since that value would otherwise be compared with ThinSegmentLengthMin.
const SBoundaryPlanParameter kScanParameters[] = {
    {kParamMinDiameter, &kBoundaryReal, kUnitDistance, "0", "DDV_MinDistance(%1, 0)", nullptr,
     nullptr},
    {kParamMachBoundaryArcTolerance, &kBoundaryReal, kUnitDistance, "0.005", "(%1 > 0.0)", nullptr,
     "This parameter defines the boundary, whether the tbsBound arcs should be linearized.  Only "
     "applied in const stepover from 2D boundaries, though maybe it should be 3D boundaries.  One "
     "of the measurerad functions can't do arcs at the moment.  It is also required for machine "
     "along curve which can produce helix in the toolpath."},
    {kParamThinSegmentLengthMaxEnable, &kBoundaryBool, kUnitPlain, "false", "true", nullptr,
     nullptr},
    {kParamThinCurveTolerance, &kBoundaryReal, kUnitDistance, "0.005", "DDV_MinDistance(%1, 0)",
     nullptr,
     "Points which deviate by less than this amount (the chordal deviation) from the straight line "
     "between the adjacent points are discarded."},
    {kParamThinSegmentLengthMin, &kBoundaryReal, kUnitDistance, "0.0005",
     "DDV_MinDistanceEx(%1, 0)", nullptr,
     "If a segment between two nodes is shorter than this value, then one of its end nodes will "
     "be removed."},
    {kParamThinSegmentLengthMax, &kBoundaryReal, kUnitDistance, "-1",
     "ThinSegmentLengthMax() == -1 || DDV_MinDistance(%1, ThinSegmentLengthMin())", nullptr,
     "This parameter prevents the creation of segments between two nodes which are longer than "
     "the specified value. "},
    {kParamThinAngleTolerance, &kBoundaryReal, kUnitAngle, "30", "DDV_MinMaxReal(%1, 0, 180)",
     nullptr,
     "Limit of angular change from the straight line at the nodes that are removed. This "
     "preserves the position of corners in the curve when they would otherwise be lost to the "
     "curve tolerance."},
    {kParamStraightLineEnable, &kBoundaryBool, kUnitPlain, "false", "true", nullptr,
     "Whether to 'prefer straight lines' when thinning, ie enables the StraightLineAngleTolerance "
     "check."},
    {kParamStraightLineAngleTolerance, &kBoundaryReal, kUnitAngle, "0.1",
     "DDV_MinMaxReal(%1, 0, 180)", nullptr,
     "If the angle between two segments is smaller than this, the two segments are considered to "
     "be on a straight line when thinning."},
    {kParamThinArcEnable, &kBoundaryBool, kUnitPlain, "true", "true", nullptr,
     "Whether to attempt to replace sequences of straight line and arc segments with single "
     "arcs."},
    {kParamExactOffsetTolerance, &kBoundaryReal, kUnitDistance, "0.000001",
     "DDV_MinDistanceEx(%1, 0)", nullptr, nullptr},
};

// Each default asks the input plan for the parameter with the same number as the row, through a
// function that fits the type: EvaluateA for angles, EvaluateB for the switch and EvaluateS for
// the text. The numbers inside the texts are literals, so a changed id constant must be changed
// there too.
const SBoundaryPlanParameter kRotationParameters[] = {
    {kParamToolARotation, &kBoundaryReal, kUnitAngle, "EvaluateA(BoundariesIn(), 6833)",
     "DDV_MinMaxReal(%1, -360, 360)", nullptr,
     "The A rotation (rotation around X) of the tool being machined with.  This would be "
     "inherited from the boundaries."},
    {kParamToolBRotation, &kBoundaryReal, kUnitAngle, "EvaluateA(BoundariesIn(), 6834)",
     "DDV_MinMaxReal(%1, -360, 360)", nullptr,
     "The B rotation (rotation around Y) of the tool being machined with.  This would be "
     "inherited from the boundaries."},
    {kParamToolCRotation, &kBoundaryReal, kUnitAngle, "EvaluateA(BoundariesIn(), 7427)",
     "DDV_MinMaxReal(%1, -360, 360)", nullptr,
     "The C rotation (rotation around Z) of the tool being machined with.  This would be "
     "inherited from the boundaries."},
    {7617, &kBoundaryBool, kUnitPlain, "EvaluateB(BoundariesIn(), 7617)", "true", nullptr,
     "Whether the displayed rotations are local or global."},
    {7618, &kBoundaryString, kUnitPlain, "EvaluateS(BoundariesIn(), 7618)", "true", nullptr,
     "The preferred rotation model."},
};

// Up to six decimals, trailing zeros and point removed.
CString FormatDistanceDefault(double distance)
{
    // The result becomes a default expression, hence the fixed "." as decimal separator. A
    // distance of 1 gives "1" and 0.25 gives "0.25"; one below half a millionth comes out as "0".
    return FormatReal(distance, 6, false, ".", true, false);
}

const char* BoolText(bool value)
{
    // Defaults are stored as expression text, so a switch has to be spelled as a word.
    return value ? "true" : "false";
}

}  // namespace

// Declares what the kinds have in common. The operation switches are still absent when this
// returns, so the constructor of each kind must call DeclareKindParameters.
CCombinedBoundariesPlan::CCombinedBoundariesPlan(std::int32_t kind) : CBoundariesPlan(kind)
{
    DeclareBoundaryToolParameters(*this);
    // The rotation defaults declared below call BoundariesIn(), so they depend on this input being
    // present.
    DeclareInput(kParamBoundariesIn, kInputDependent, kNoEntity, true,
                 PlanWords().undocumentedParameter);
    DeclareScanParameters(*this, kind);
    DeclareRotationParameters(*this);
}

void CCombinedBoundariesPlan::DeclareScanParameters(CPlanBase& plan, std::int32_t kind)
{
    // Rolling starts from a resolution of 0.02, 25 times finer than the 0.5 of the other kinds.
    // This one choice is the reason the function needs the kind.
    plan.DeclareParameter(kParamMachWeaveResolution, kBoundaryReal, kUnitDistance,
                          kind == kTypeRollBoundariesPlan ? "0.02" : "0.5",
                          "DDV_MinDistanceEx(%1, 0)", "true",
                          "Resolution of scanning.  This is normally relative to the size of the "
                          "cutter.",
                          0);
    DeclareBoundaryParameterGroup(plan, kScanParameters);
}

void CCombinedBoundariesPlan::DeclareRotationParameters(CPlanBase& plan)
{
    DeclareBoundaryParameterGroup(plan, kRotationParameters);
}

// Declares the four switches for a kind that does not roll: EnableRoll is fixed at false, and the
// other three defaults come from the caller. The direction should lie in 0 to 2, or the default
// would fall outside its own validation range.
void CCombinedBoundariesPlan::DeclareOperationParameters(CPlanBase& plan, bool enableOffset,
                                                         std::int32_t direction, double distance)
{
    const CString& help = PlanWords().undocumentedParameter;
    plan.DeclareParameter(kParamEnableOffset, kBoundaryBool, kUnitPlain, BoolText(enableOffset),
                          "true", "true", help, 0);
    plan.DeclareParameter(kParamEnableRoll, kBoundaryBool, kUnitPlain, "false", "true", "true",
                          help, 0);
    plan.DeclareParameter(kParamOffsetDistance, kBoundaryReal, kUnitDistance,
                          FormatDistanceDefault(distance), "DDV_MinDistance(%1, 0)", "true", help,
                          0);
    plan.DeclareParameter(kParamOffsetDirection, kBoundaryInt, kUnitPlain,
                          std::to_string(direction), "DDV_MinMaxInt(%1, 0, 2)", "true", help, 0);
}

// Turns the few values that tell the kinds apart into parameter defaults. With enableRoll set, the
// arguments enableOffset, direction and distance are not used, as the roll group has fixed
// defaults.
void CCombinedBoundariesPlan::DeclareKindParameters(bool intersect, bool enableOffset,
                                                    bool enableRoll, std::int32_t direction,
                                                    double distance)
{
    DeclareParameter(kParamBoundariesIntersect, kBoundaryBool, kUnitPlain, BoolText(intersect),
                     "true", "true", PlanWords().undocumentedParameter, 0);
    // Both branches declare the same four parameter ids, so exactly one of them may run for a
    // plan.
    if (enableRoll)
        CRollBoundariesPlan::DeclareRollParameters(*this);
    else
        DeclareOperationParameters(*this, enableOffset, direction, distance);
}

void CCombinedBoundariesPlan::Save(EntityArchive& archive)
{
    // This word comes first, ahead of the version words that SaveDerivedRecord writes, so a record
    // starts with the most derived class and works down to the base.
    archive.WriteUInt32(1);  // the kind's class
    SaveDerivedRecord(archive);
}

void CCombinedBoundariesPlan::Load(EntityArchive& archive)
{
    // Reading this word from a software 4.0 archive would consume the version of the combined
    // class instead and shift every later read by one word.
    if (!WrittenBySoftware40(archive))
        ReadBoundaryPlanVersion(archive);
    LoadDerivedRecord(archive);
}

CUnionBoundariesPlan::CUnionBoundariesPlan() : CCombinedBoundariesPlan(kTypeUnionBoundariesPlan)
{
    // Every switch is off: with neither intersecting, offsetting nor rolling asked for, a union is
    // what remains.
    DeclareKindParameters(false, false, false, 2, 0);
}

COffsetBoundariesPlan::COffsetBoundariesPlan() : CCombinedBoundariesPlan(kTypeOffsetBoundariesPlan)
{
    // Offsetting is on with direction 1 and a default distance of 1, so a new plan changes the
    // boundaries before the user enters anything.
    DeclareKindParameters(false, true, false, 1, 1);
}

CIntersectBoundariesPlan::CIntersectBoundariesPlan()
    : CCombinedBoundariesPlan(kTypeIntersectBoundariesPlan)
{
    // The one kind that sets BoundariesIntersect; its other defaults equal those of the union.
    DeclareKindParameters(true, false, false, 2, 0);
}

CSubtractBoundariesPlan::CSubtractBoundariesPlan()
    : CCombinedBoundariesPlan(kTypeSubtractBoundariesPlan)
{
    // Differs from the union only in EnableOffset being true. The distance still defaults to 0, so
    // that switch must not be taken to mean a nonzero offset.
    DeclareKindParameters(false, true, false, 2, 0);
}

CRollBoundariesPlan::CRollBoundariesPlan() : CCombinedBoundariesPlan(kTypeRollBoundariesPlan)
{
    // Only the third argument has an effect here. The 0 and 1 after it match the fixed defaults in
    // DeclareRollParameters but are not passed on, so a change to the roll defaults has to be made
    // there.
    DeclareKindParameters(false, false, true, 0, 1);
}

// Declares the same four ids as DeclareOperationParameters with the switches the other way round,
// rolling on and offsetting off. A plan must therefore not call both.
void CRollBoundariesPlan::DeclareRollParameters(CPlanBase& plan)
{
    const CString& help = PlanWords().undocumentedParameter;
    plan.DeclareParameter(kParamEnableOffset, kBoundaryBool, kUnitPlain, "false", "true", "true",
                          help, 0);
    plan.DeclareParameter(kParamEnableRoll, kBoundaryBool, kUnitPlain, "true", "true", "true", help,
                          0);
    plan.DeclareParameter(kParamOffsetDistance, kBoundaryReal, kUnitDistance, "1",
                          "DDV_MinDistance(%1, 0)", "true", help, 0);
    plan.DeclareParameter(kParamOffsetDirection, kBoundaryInt, kUnitPlain, "0",
                          "DDV_MinMaxInt(%1, 0, 2)", "true", help, 0);
}
