/*
 * Lists, for each utility plan type, how to make the evaluator that computes it: a type number,
 * the evaluator's name and a pointer to a MakePlanEvaluator instance. The creators are only
 * pointed at here; nothing is built until a holder of the span calls one. The entity classes of
 * the same type numbers are listed separately in UtilityPlanEntityTypes.cpp, so a new plan type of
 * this group needs a row in both tables.
 */
#include "plans/Utility/UtilityEvaluators.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/Utility/CombineToolpathsPlan.h"
#include "plans/Utility/CompositeCurvesPlan.h"
#include "plans/Utility/DetectTopPlans.h"
#include "plans/Utility/LoadToolpathsPlan.h"
#include "plans/Utility/MacroPlans.h"
#include "plans/Utility/PlanOfPlans.h"
#include "plans/Utility/SisterToolingPlan.h"
#include "plans/Utility/EvaImportedPassesPlan.h"
#include "plans/Utility/EvaMachineAlongCurvePlan.h"
#include "plans/Utility/EvaPencilPassesPlan.h"
#include "plans/Utility/EvaShaftProfilePlan.h"
#include "plans/Utility/MachiningUtilityPlans.h"
#include "plans/Utility/PlanarPatchPlan.h"
#include "plans/Utility/MetaPlan.h"
#include "plans/Utility/SelectPlan.h"
#include "plans/Utility/SurfaceGeometryPlans.h"
#include "plans/Utility/ToolpathCheckerPlan.h"

namespace {
// The three parts of a row are matched by hand. The name is a plain string, and a type number next
// to another plan's creator would still compile because the creators share one pointer type, so
// check all three when copying a row. The evaluator class must also be declared by one of the
// headers above, since the template is instantiated here.
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypePlanOfPlans, "EvaPlanOfPlans", &MakePlanEvaluator<EvaPlanOfPlans>},
    {kTypeDetectTopCurvesPlan, "EvaDetectTopCurvesPlan",
     &MakePlanEvaluator<EvaDetectTopCurvesPlan>},
    {kTypeDetectTopSurfacesPlan, "EvaDetectTopSurfacesPlan",
     &MakePlanEvaluator<EvaDetectTopSurfacesPlan>},
    {kTypeDetectTopPointsPlan, "EvaDetectTopPointsPlan",
     &MakePlanEvaluator<EvaDetectTopPointsPlan>},
    {kTypeDetectTopEntitiesPlan, "EvaDetectTopEntitiesPlan",
     &MakePlanEvaluator<EvaDetectTopEntitiesPlan>},
    {kTypeCompositeCurvesPlan, "EvaCompositeCurvesPlan",
     &MakePlanEvaluator<EvaCompositeCurvesPlan>},
    {kTypeParameterSpacePlan, "EvaParameterSpacePlan", &MakePlanEvaluator<EvaParameterSpacePlan>},
    {kTypeUntrimSurfacesPlan, "EvaUntrimSurfacesPlan", &MakePlanEvaluator<EvaUntrimSurfacesPlan>},
    {kTypeEditTrimSurfacesPlan, "EvaEditTrimSurfacesPlan",
     &MakePlanEvaluator<EvaEditTrimSurfacesPlan>},
    {kTypeToolpathCheckerPlan, "EvaToolpathCheckerPlan",
     &MakePlanEvaluator<EvaToolpathCheckerPlan>},
    {kTypeLoadToolpathsPlan, "EvaLoadToolpathsPlan", &MakePlanEvaluator<EvaLoadToolpathsPlan>},
    {kTypeToolpathSisterToolingPlan, "EvaToolpathSisterToolingPlan",
     &MakePlanEvaluator<EvaToolpathSisterToolingPlan>},
    {kTypeCombineToolpathsPlan, "EvaCombineToolpathsPlan",
     &MakePlanEvaluator<EvaCombineToolpathsPlan>},
    {kTypeMachineAlongCurvePlan, "EvaMachineAlongCurvePlan",
     &MakePlanEvaluator<EvaMachineAlongCurvePlan>},
    {kTypePencilPassesPlan, "EvaPencilPassesPlan", &MakePlanEvaluator<EvaPencilPassesPlan>},
    {kTypeShaftProfilePlan, "EvaShaftProfilePlan", &MakePlanEvaluator<EvaShaftProfilePlan>},
    {kTypePlanarPatchPlan, "EvaPlanarPatchPlan", &MakePlanEvaluator<EvaPlanarPatchPlan>},
    {kTypeImportedPassesPlan, "EvaImportedPassesPlan", &MakePlanEvaluator<EvaImportedPassesPlan>},
    {kTypeMetaPlan, "EvaMetaPlan", &MakePlanEvaluator<EvaMetaPlan>},
    {kTypeSelectPlan, "EvaSelectPlan", &MakePlanEvaluator<EvaSelectPlan>},
    {kTypeUVFineFinishingMacroPlan, "EvaUVFineFinishingMacroPlan",
     &MakePlanEvaluator<EvaUVFineFinishingMacroPlan>},
    {kTypeWaterlinePlusParallelPencilPassesPlan, "EvaWaterlinePlusParallelPencilPassesPlan",
     &MakePlanEvaluator<EvaWaterlinePlusParallelPencilPassesPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> UtilityEvaluatorCreators()
{
    // The table is constexpr and has static storage, so it is complete before any run-time
    // initialiser starts and the span never dangles.
    return kCreators;
}
