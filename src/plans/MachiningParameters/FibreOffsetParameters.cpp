/*
 * Declares the fibre offset tolerances as macro texts tied to the horizontal stepover, and
 * separately the pair of rows that limits the number of offsets. The end point tolerance is
 * derived from the stepover first, and the step and midpoint defaults build on both.
 */
#include "plans/MachiningParameters/FibreOffsetParameters.h"

#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

// Both rows are declared even when the limit is off; a count of 0 passes the validation.
void DeclareOffsetLimit(CPlanBase& plan, bool limit, std::int32_t count)
{
    const SParameterRow rows[] = {
        {MachConstLimitOffsets, MachType::Bool, kUnitPlain, limit ? "true" : "false", "true",
         "true", UndocumentedHelp()},
        {MachConstNumberOfOffsets, MachType::Int, kUnitPlain, FormatInt(count), "DDV_MinInt(%1, 0)",
         "true", UndocumentedHelp()},
    };
    DeclareParameterRows(plan, rows);
}
}  // namespace

void DeclareFibreOffsetParameters(CPlanBase& plan, bool areaDetection)
{
    const CString horizontal = ParamCall(MachConstStepoverHorizontal);
    const CString endpoint = ParamCall(MachFibreOffsetEndpointTolerance);
    // The cap of 0.002 takes over at a stepover of 0.1: 0.05 gives 0.001, while 1.0 gives 0.002
    // instead of 0.02.
    const CString unguarded = "min(" + horizontal + " * 0.02, 0.002)";
    // With a stepover of 0 the plain formula would give 0, which the row's own "above 0"
    // validation rejects.
    const CString endpointDefault =
        areaDetection ? horizontal + " != 0.0 ? " + unguarded + " : 0.1" : unguarded;
    const CString& help = UndocumentedHelp();
    // For a stepover of 1.0 the end point tolerance is 0.002, the smallest forward step 0.0009,
    // the positive midpoint tolerance max(0.2, 0.0038) = 0.2 and the negative one min(0.4, 0.0126)
    // = 0.0126. Where a validation admits -1, that value bypasses the range check.
    const SParameterRow rows[] = {
        {MachFibreOffsetEndpointTolerance, MachType::Real, kUnitDistance, endpointDefault,
         "DDV_MinDistanceEx(%1, 0)", "true", help},
        {MinHorizontalStepForward, MachType::Real, kUnitDistance, endpoint + " * 0.45",
         areaDetection ? "DDV_MinDistance(%1, 0)" : "DDV_MinDistanceEx(%1, 0)", "true", help},
        {MaxVerticalStepForward, MachType::Real, kUnitDistance, RealText(0.9),
         "DDV_MinDistanceEx(%1, 0)", "true", help},
        {MachStepOffsetContactPointChordChange, MachType::Real, kUnitDistance, "0.7",
         kOffOrPositive, "true", help},
        {MidpointOffsetTolerancePositive, MachType::Real, kUnitDistance,
         "max(" + horizontal + " * 0.2, " + endpoint + " * 1.9)",
         "(%1 == -1.0) || DDV_MinDistance(%1, " + endpoint + ")", "true", help},
        {MidpointOffsetToleranceNegative, MachType::Real, kUnitDistance,
         "min(" + horizontal + " * 0.4, " + endpoint + " * 6.3)",
         "(%1 == -1.0) || DDV_MaxDistance(%1, " + horizontal + ")", "true", help},
        {ParallelnessConnect, MachType::Real, kUnitDistance, RealText(0.03),
         "(%1 == -1.0) || DDV_MinDistanceEx(%1, 0.0)", "true", help},
        {MachCellSubdivisionLimit, MachType::Int, kUnitPlain, FormatInt(140),
         "(%1 == -1) || (%1 >= 1)", "true", help},
    };
    DeclareParameterRows(plan, rows);
}

void DeclarePassesOffsetLimit(CPlanBase& plan)
{
    DeclareOffsetLimit(plan, true, 5);
}

void DeclareBoundaryOffsetLimit(CPlanBase& plan)
{
    DeclareOffsetLimit(plan, false, 0);
}
