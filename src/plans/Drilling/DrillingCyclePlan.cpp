/*
 * Declares the inputs, parameters and outputs of a drilling cycle plan and stores the plan in an
 * archive. Defaults, checks and enabling conditions are not computed here: they are assembled as
 * expression texts that refer to other parameters by calls. Small helpers build the recurring
 * pieces, the constructor joins them into a table of rows, and Save and Load agree on a version
 * word ahead of the base record.
 */
#include "plans/Drilling/DrillingCyclePlan.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"

namespace {

CString Call(std::int32_t id)
{
    return ParamCall(id);
}

// Gives a bare comparison without brackets. It can be joined by || as it stands, but a caller that
// negates it has to add brackets.
CString CycleIs(int type)
{
    return Call(kParamDrillingCycleType) + " == " + std::to_string(type);
}

// The cycles that drill in pecks.
CString PeckCycles()
{
    // The alternatives are left unbracketed, so peckValidation puts its own brackets around them;
    // without these its negation would not reach all three.
    return CycleIs(1) + " || " + CycleIs(2) + " || " + CycleIs(8);
}

// The first drilling data plan of the plan of plans, as the built-ins take it.
CString FirstMemberPlans()
{
    return "(GetCollectionMembers(GetPlanInputByIndex(" + Call(kParamCycleDrillingPlansIn) +
           ", 0)))";
}

const char* const kCycleTypeHelp =
    "The type of cycle we are going to generate.<br/>0 - eSpotCycle<br/>1 - eDeepCycle<br/>2 - "
    "eFastDeepCycle<br/>3- eReamingCycle<br/>4 - eRightTappingCycle<br/>5 - "
    "eLeftTappingCycle<br/>6 - eBoringCycle<br/>7 - eFineBoringCycle<br/>8- eBoreMilling<br/>9 - "
    "eCycleUnknown";
const char* const kDepthHelp =
    "The depth of the hole with respect to the start from part (with additional offset - "
    "DrillingStart).Drilling data plan - the total drilling depth of the hole.";
const char* const kPartHelpTail = ".  Highest shape is numbered 1, increasing as you go downwards.";
const char* const kPlaneReferenceHelp =
    "-component of the reference point for drilling from a plane/detecting along axis range.";
}  // namespace

// The expression texts are built first because the rows are put together from them. In a check, %1
// stands for the value being checked.
CDrillingCyclePlan::CDrillingCyclePlan() : CMachiningBasePlan(kTypeDrillingCyclePlan)
{
    const CString& undocumented = UndocumentedHelp();
    DeclareInput(kParamCycleDrillingPlansIn, kInputDependent, kNoEntity, false, undocumented);
    for (const std::int32_t input :
         {kParamCycleConstraintBoundaries, kParamCycleSurfaces, kParamCycleProtectedSurfaces})
        DeclareInput(input, kInputDependent, kNoEntity, true, undocumented);

    const CString fromPlane = Call(kParamDrillingFromPlane);
    const CString toDepth = Call(kParamDrillingToDepth);
    const CString measureFromPlane = Call(kParamDrillingMeasureDepthFromPlane);
    const CString cycleStart = Call(kParamDrillingCycleStart);
    const CString cycleEnd = Call(kParamDrillingCycleEnd);
    const CString notFromPlane = fromPlane + " == 0";
    const CString onPlane = fromPlane + " == 1";
    const CString depthDefault = "GetDrillingCycleDepth(" + FirstMemberPlans() + ", " + cycleStart +
                                 ", " + cycleEnd + ", " + Call(kParamDrillingStart) + ", 1.0)";
    const CString highestDefault =
        "GetDrillingCycleHighestDiameter(" + FirstMemberPlans() + ", 0.0)";
    // The depth is enabled only when not drilling to depth, and then if it is measured from the
    // plane or no end part is set. With end part 3 and no measuring from the plane, the field is
    // off.
    const CString depthEnabled =
        "(" + toDepth + " == 0) && ((" + measureFromPlane + ") || (" + cycleEnd + " == 0))";
    // Both plane flags are tested, so a measure flag left on after DrillingFromPlane is switched
    // off does not disable the end part.
    const CString endEnabled =
        toDepth + " == 0&& ! (" + measureFromPlane + " && " + fromPlane + " == 1)";
    // Reads as an implication: a cycle without pecks accepts any value. Type 4 passes at once,
    // while type 1 with a depth of 30 is checked against a minimum of 0 and a maximum of 30.
    const CString peckValidation = "(!(" + PeckCycles() +
                                   ")) || (DDV_MinDistanceEx(%1, 0) && DDV_MaxDistance(%1, " +
                                   Call(kParamCycleDrillingDepth) + "))";
    // Dwell belongs to types 0 to 3 and the thread pitch to types 4 and 5, so the two are not
    // enabled together; types 6 to 8 enable neither.
    const CString dwellEnabled =
        CycleIs(0) + " || " + CycleIs(1) + " || " + CycleIs(2) + " || " + CycleIs(3);
    const CString tapEnabled = CycleIs(4) + " || " + CycleIs(5);
    const CString partHelp = "The part number of the composite hole shape that we ";

    // A row's texts are the default, the check, the enabling condition and the help, in that
    // order. With 4 parts the start may be 0 to 3; a start of 2 proposes 3 as the end and accepts
    // 3, 4 or 0, as 0 skips the range check. The peck default is the smaller of a tenth of the
    // tool's first diameter and the depth: diameter 10 gives 1 at depth 30 but 0.5 at depth 0.5,
    // which keeps it within the peck check's maximum.
    const SParameterRow rows[] = {
        // The post writes the cycles 0 to 8; an unknown one would fail it
        // after the plan had run, naming no parameter.
        {kParamDrillingCycleType, MachType::Int, kUnitPlain, "0", "DDV_MinMaxInt(%1, 0, 8)", "true",
         kCycleTypeHelp},
        {kParamDrillingNumberParts, MachType::Int, kUnitPlain, "1", "DDV_MinInt(%1, 1)", "true",
         "Number of parts that make up the composite shape."},
        {kParamDrillingToDepth, MachType::Bool, kUnitPlain, "false", "true", "true",
         "Enable drilling to depth.  Drill until it hits surface or collision of holder."},
        {kParamCycleDrillingDepth, MachType::Real, kUnitDistance, depthDefault,
         toDepth + " || DDV_MinDistanceEx(fabs(%1), 0)", depthEnabled, kDepthHelp},
        {kParamHighestDiameter, MachType::Real, kUnitDistance, highestDefault,
         "DDV_MinDistance(%1, 0)", CycleIs(8),
         "The diameter for the highest part of the composite hole."},
        {kParamDrillingCycleStart, MachType::Int, kUnitPlain, "0",
         "DDV_MinMaxInt(%1, 0, (" + Call(kParamDrillingNumberParts) + " - 1))", notFromPlane,
         partHelp + "start drilling at" + kPartHelpTail},
        {kParamDrillingCycleEnd, MachType::Int, kUnitPlain,
         "(" + cycleStart + " == 0 )? 0 : (" + cycleStart + " + 1)",
         cycleEnd + " == 0 || ( DDV_MinMaxInt(%1,(" + cycleStart + " + 1), " +
             Call(kParamDrillingNumberParts) + "))",
         endEnabled, partHelp + "stop drilling at" + kPartHelpTail},
        {kParamDrillingStart, MachType::Real, kUnitDistance, "0", "true", notFromPlane,
         "The amount to offset the start height wrt the start from (DrillingCycleStart)."},
        {kParamDrillingPeckDepth, MachType::Real, kUnitDistance,
         "min(GetFirstDiameterFromDefinition(ToolBodyDefinition()) / 10.0, " +
             Call(kParamCycleDrillingDepth) + ")",
         peckValidation, PeckCycles(),
         "The amount to take pecks of the material - only available for certain cycles."},
        {kParamDrillingSetUpClearance, MachType::Real, kUnitDistance, "1", "DDV_MinDistance(%1, 0)",
         "true",
         "The amount to offset upwards from the start of the first drilling point/section."},
        // Milliseconds under the distance unit kind: the kind stays so that
        // saved plans keep their value, and every reader takes the number
        // as stored (DrillingDwellMilliseconds).
        {kParamDrillingDwell, MachType::Real, kUnitDistance, "0", "DDV_MinDistance(%1, 0)",
         dwellEnabled, "The amount of time in milliseconds to dwell."},
        {kParamBoringOffset, MachType::Real, kUnitDistance, "0", "DDV_MinDistance(%1, 0)",
         CycleIs(7), "Amount to clear bored surface by (for the tooth on the bore)."},
        {kParamTappingPitch, MachType::Real, kUnitDistance, "ToolCuttingFeedrate()",
         "DDV_MinDistance(%1, 0)", tapEnabled, "For tapping, the pitch of the screw thread."},
        {kParamDrillingFromPlane, MachType::Bool, kUnitPlain, "false", "true", "true",
         "Whether we are drilling from a plane."},
        {kParamDrillingPlaneDistance, MachType::Real, kUnitDistance, "0", "true", onPlane,
         "Distance to plane from [DrillingPlaneX, DrillingPlaneY, DrillingPlaneZ] along the tool "
         "axis (for drilling from a plane)."},
        {kParamDrillingPlaneX, MachType::Real, kUnitDistance, "0", "true", onPlane,
         CString("x") + kPlaneReferenceHelp},
        {kParamDrillingPlaneY, MachType::Real, kUnitDistance, "0", "true", onPlane,
         CString("y") + kPlaneReferenceHelp},
        {kParamDrillingPlaneZ, MachType::Real, kUnitDistance, "0", "true", onPlane,
         CString("z") + kPlaneReferenceHelp},
        {kParamDrillingMeasureDepthFromPlane, MachType::Bool, kUnitPlain, "false", "true",
         "(" + fromPlane + " == 1 && " + toDepth + " == 0)",
         "Whether the depth is measured from the top of the plane (true) or from the top of the "
         "hole (false)."},
        {kParamDrillingGougeProtection, MachType::Int, kUnitPlain, "1",
         "DDV_DrillingGougeProtection(%1," + toDepth + ")", "true",
         "The type of gouge protection to perform for drilling - eDrillingGougeProtectionNone = "
         "0, eDrillingGougeProtectionHolderOnly = 1, eDrillingGougeProtectionHolderandTool = 2"},
        {kParamDrillingGougeProtectionOffset, MachType::Real, kUnitDistance,
         "((2.0 * Tolerance()) + 0.001)", "DDV_MinDistanceEx(%1, 0)", "true",
         "The amount to reduce the cycle tool by in order to avoid false positives when drilling "
         "with gouge protection."},
    };
    DeclareParameterRows(*this, rows);
    DeclareMachiningParameters(*this, kTypeDrillingCyclePlan);
}

// The version word has to stay in front, as Load decides on it before reading the rest. Load
// accepts one version only, so raising kArchiveVersion alone makes records already saved
// unreadable.
void CDrillingCyclePlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CMachiningBasePlan::Save(archive);
}

void CDrillingCyclePlan::Load(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != kArchiveVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    // Reads back what CMachiningBasePlan::Save wrote, so the two must stay in step.
    ReadMachiningPlan(archive, *this);
}

bool CDrillingCyclePlan::CreateOutputs(EvaPlan&)
{
    const CString& undocumented = UndocumentedHelp();
    // The && stops at the first failure: if the passes collection cannot be created, the second
    // output is not tried and the result is false.
    return CreateOutput(kParamCycleMachiningPasses, kTypeMachiningPassesCollection, true,
                        undocumented) &&
           CreateOutput(kParamDrillingRemovedData, kTypeDrillingDataCollection, true, undocumented);
}
