/*
 * Declares the tolerances, angle limits and ratio that govern smoothing of the surfaces with the
 * cutter position. The distance defaults are texts over Tolerance and the tool radii, so those
 * parameters must be declared on the same plan.
 */
#include "plans/MachiningParameters/PositionSmoothingParameters.h"

#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

// Shared by two rows whose defaults lie far apart, 80 and 0.01, so a change of wording shows up
// under both.
constexpr const char* kZNormLimitHelp =
    "The allowed range of vertex normal angles: vertices whose normals are steeper than this "
    "(not perfectly vertical) are not smoothed.";
}  // namespace

void DeclarePositionSmoothingParameters(CPlanBase& plan)
{
    // Zero has to pass this check, because a PosSmoothTol of 0 is the way to switch smoothing off.
    const CString atLeastZero = MakeDistanceValidationValue(kMinDistance, 0);
    const CString upTo90 = "DDV_MinMaxReal(%1, 0, 90)";
    const CString upTo180 = "DDV_MinMaxReal(%1, 0, 180)";
    // The tolerances form a chain: a surface tolerance of 0.02 gives PosSmoothTol 0.04 and
    // PosFlatSmoothTol 0.044, and setting PosSmoothTol to 0 takes the flat one to 0 as well. The
    // expand limit weighs the radii, so a flat radius of 4 with corner radius 1 gives 1.6 + 0.2 =
    // 1.8.
    const SParameterRow rows[] = {
        {PosSmoothTol, MachType::Real, kUnitDistance, MakeParameterCall(Tolerance) + " * 2",
         atLeastZero, "true",
         "The tolerance of the smoothing of the surfaces with the cutter position: twice the "
         "surface tolerance. Smoothing is off when it is 0."},
        {PosFlatSmoothTol, MachType::Real, kUnitDistance,
         MakeParameterCall(PosSmoothTol) + " * 1.1", atLeastZero, "true",
         PlanWords().undocumentedParameter},
        {PosSmoothZNormLimit, MachType::Real, kUnitAngle, "80", upTo90, "true", kZNormLimitHelp},
        {PosSmoothZNormLimitV, MachType::Real, kUnitAngle, "0.01", upTo90, "true", kZNormLimitHelp},
        {PosSmoothSurroundNormalDeviation, MachType::Real, kUnitAngle, "20", upTo90, "true",
         "The largest deviation between the normals of the triangles around a vertex that is "
         "smoothed."},
        {PosSmoothAngThreshold, MachType::Real, kUnitAngle, "80", upTo180, "true",
         "The folding angle threshold: edges folded more sharply than this are not smoothed."},
        {PosSmoothEdgeAngleThreshold, MachType::Real, kUnitAngle, "70", upTo180, "true",
         "The least angle the end normals of an edge must make with the edge (90 when "
         "perfect)."},
        {PosSmoothTriangleExpandLimit, MachType::Real, kUnitDistance,
         MakeParameterCall(ToolFlatRadius) + " * 0.4 + " + MakeParameterCall(ToolCornerRadius) +
             " * 0.2",
         atLeastZero, "true",
         "The limit on the stretch of a quadric edge whose end normals lie on both sides of the "
         "flat of the cutter."},
        // A ratio under the distance unit: stored definitions are taken over on
        // load only while their unit kind matches, so the unit stays.
        {PosSmoothMinProportionSmoothed, MachType::Real, kUnitDistance, "0.3", atLeastZero, "true",
         "not a distance -- this is a ratio."},
    };
    DeclareParameterRows(plan, rows);
}
