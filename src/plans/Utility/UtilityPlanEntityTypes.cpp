/*
 * Lists, for each utility plan type, the function that creates an empty-handed entity of its
 * class, keyed by type number. UtilityPlanEntityCreators gives the table out as a span; the
 * functions run only when a holder of the span calls them. The evaluators that work on these
 * entities come from the matching table in UtilityEvaluators.cpp.
 */
#include "plans/Utility/UtilityPlanEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/Utility/CombineToolpathsPlan.h"
#include "plans/Utility/CompositeCurvesPlan.h"
#include "plans/Utility/DetectTopPlans.h"
#include "plans/Utility/LoadToolpathsPlan.h"
#include "plans/Utility/MacroPlans.h"
#include "plans/Utility/PlanOfPlans.h"
#include "plans/Utility/SisterToolingPlan.h"
#include "plans/Utility/MachiningUtilityPlans.h"
#include "plans/Utility/PlanarPatchPlan.h"
#include "plans/Utility/MetaPlan.h"
#include "plans/Utility/SelectPlan.h"
#include "plans/Utility/SurfaceGeometryPlans.h"
#include "plans/Utility/ToolpathCheckerPlan.h"

namespace {
// The type numbers stand in the same order as in the evaluator table, so comparing the two shows a
// forgotten row. The class in a row must be the one that belongs to the type number, as the
// compiler accepts any pairing.
const SEntityCreatorRow kCreators[] = {
    {kTypePlanOfPlans, &CreateEntityOf<CPlanOfPlans>},
    {kTypeDetectTopCurvesPlan, &CreateEntityOf<CDetectTopCurvesPlan>},
    {kTypeDetectTopSurfacesPlan, &CreateEntityOf<CDetectTopSurfacesPlan>},
    {kTypeDetectTopPointsPlan, &CreateEntityOf<CDetectTopPointsPlan>},
    {kTypeDetectTopEntitiesPlan, &CreateEntityOf<CDetectTopEntitiesPlan>},
    {kTypeCompositeCurvesPlan, &CreateEntityOf<CCompositeCurvesPlan>},
    {kTypeParameterSpacePlan, &CreateEntityOf<CParameterSpacePlan>},
    {kTypeUntrimSurfacesPlan, &CreateEntityOf<CUntrimSurfacesPlan>},
    {kTypeEditTrimSurfacesPlan, &CreateEntityOf<CEditTrimSurfacesPlan>},
    {kTypeToolpathCheckerPlan, &CreateEntityOf<CToolpathCheckerPlan>},
    {kTypeLoadToolpathsPlan, &CreateEntityOf<CLoadToolpathsPlan>},
    {kTypeToolpathSisterToolingPlan, &CreateEntityOf<CToolpathSisterToolingPlan>},
    {kTypeCombineToolpathsPlan, &CreateEntityOf<CCombineToolpathsPlan>},
    {kTypeMachineAlongCurvePlan, &CreateEntityOf<CMachineAlongCurvePlan>},
    {kTypePencilPassesPlan, &CreateEntityOf<CPencilPassesPlan>},
    {kTypeShaftProfilePlan, &CreateEntityOf<CShaftProfilePlan>},
    {kTypePlanarPatchPlan, &CreateEntityOf<CPlanarPatchPlan>},
    {kTypeImportedPassesPlan, &CreateEntityOf<CImportedPassesPlan>},
    {kTypeMetaPlan, &CreateEntityOf<CMetaPlan>},
    {kTypeSelectPlan, &CreateEntityOf<CSelectPlan>},
    {kTypeUVFineFinishingMacroPlan, &CreateEntityOf<CUVFineFinishingMacroPlan>},
    {kTypeWaterlinePlusParallelPencilPassesPlan,
     &CreateEntityOf<CWaterlinePlusParallelPencilPassesPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> UtilityPlanEntityCreators()
{
    // Callers get a view of the static array, not a copy, and its length follows the rows.
    return kCreators;
}
