/*
 * Declares the switch, the shape settings and the size range of shaft profiling as formula texts.
 * A default is the plan's own or, with a source, a conditional that asks the source first. The
 * switch gates editing of the other rows, and the radii are derived from the diameters, so a
 * diameter taken from the source reaches its radius without a second query.
 */
#include "plans/MachiningParameters/ShaftProfileParameters.h"

#include "Core/NumberText.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

CString Call(std::int32_t id)
{
    return MakeParameterCall(id);
}

// The largest of the adjusted cutter, body and holder diameters, at least 100.
CString LargestDiameterText()
{
    // The floor of 100 is applied last: diameters 12, 40 and 63 give 100, while a holder of 125
    // gives 125. As the cutter takes part, this default cannot fall below the plan's own default
    // minimum, which is the cutter diameter.
    return "max(100.0, max(max(" + Call(ToolCutterDiameterAdjusted) + ", " +
           "GetMaxDiameterFromDefinition(" + Call(ToolBodyDefinition) + ")" + "), " +
           "GetMaxToolHolderDiameter(" + Call(ToolHolderDefinition) + ")" + "))";
}
}  // namespace

void DeclareShaftProfileParameters(CPlanBase& plan, std::int32_t kind, std::int32_t sourceId)
{
    const bool hasSource = sourceId != MachNullParameter;
    const CString source = hasSource ? Call(sourceId) : CString();
    // The source's value where the source declares the parameter, else the
    // plan's own.
    const auto pick = [&](std::int32_t id, const char* evaluate, const CString& own) -> CString {
        if (!hasSource)
            return own;
        const CString number = FormatInt(id);
        // The evaluate text arrives with its opening bracket, as in "EvaluateR(", and is closed
        // here. For an id written 57 and the own text 1.0 the result reads
        // (IsParameter(source,57)) ? EvaluateR(source, 57) : 1.0.
        return "(IsParameter(" + source + "," + number + ")) ? " + evaluate + source + ", " +
               number + ") : " + own;
    };
    const CString enable = Call(ShaftProfileEnable);
    const CString positive = MakeDistanceValidationValue(kMinDistanceEx, 0);
    const CString& undocumented = PlanWords().undocumentedParameter;
    // A shaft profile plan starts with profiling on, whatever its source holds. The order of the
    // range is checked on the upper side: a maximum is tested against its minimum, while a minimum
    // need only be positive, so raising a minimum past its maximum makes the maximum fail. A
    // diameter of 12 gives a radius of 6.
    const SParameterRow rows[] = {
        {ShaftProfileEnable, MachType::Bool, kUnitPlain,
         kind == kTypeShaftProfilePlan ? CString("true")
                                       : pick(ShaftProfileEnable, "EvaluateB(", "false"),
         "true", "true", "Whether shaft profiling is enabled for this calculation."},
        {ShaftProfileSliceHeight, MachType::Real, kUnitDistance,
         pick(ShaftProfileSliceHeight, "EvaluateR(", "1.0"), positive, enable,
         "The height of each disc (or slice) in the shaft profile shape."},
        {ShaftProfileTolerance, MachType::Real, kUnitDistance,
         pick(ShaftProfileTolerance, "EvaluateR(", "2.0"),
         MakeDistanceValidationValue(kMinDistance, 0.1), enable,
         "The shaft profile calculation cannot work with toolpaths which contain arcs. The arcs "
         "must be approximated to straight line segments with this tolerance."},
        {ShaftProfileMinShaftDiameter, MachType::Real, kUnitDistance,
         pick(ShaftProfileMinShaftDiameter, "EvaluateR(", Call(ToolCutterDiameterAdjusted)),
         positive, enable, undocumented},
        {ShaftProfileMaxShaftDiameter, MachType::Real, kUnitDistance,
         pick(ShaftProfileMaxShaftDiameter, "EvaluateR(", LargestDiameterText()),
         MakeDistanceValidationParameter(kMinDistance, ShaftProfileMinShaftDiameter), enable,
         undocumented},
        {ShaftProfileMinShaftRadius, MachType::Real, kUnitDistance,
         Call(ShaftProfileMinShaftDiameter) + " / 2.0", positive, enable, undocumented},
        {ShaftProfileMaxShaftRadius, MachType::Real, kUnitDistance,
         Call(ShaftProfileMaxShaftDiameter) + " / 2.0",
         MakeDistanceValidationParameter(kMinDistance, ShaftProfileMinShaftRadius), enable,
         undocumented},
    };
    DeclareParameterRows(plan, rows);
}
