/*
 * Maps seven plan kinds to the evaluators that run them, each row giving the kind, the evaluator's
 * name and its maker function.
 */
#include "plans/Tessellation/TessellationPlanEvaluators.h"

#include "plans/Tessellation/EvaCurveTessellationPlan.h"
#include "plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "plans/Tessellation/EvaTransformationPlans.h"
#include "plans/Tessellation/TessellationPlan.h"
#include "plans/Tessellation/TransformationPlans.h"

namespace {
// Several kinds share an evaluator: surface and curve transformations use the plain work plane
// one, while toolpaths and boundaries use the one that also changes the tool orientation. The name
// repeats the class in the template argument, and the two have to be kept in step by hand.
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeSurfaceTessellationPlan, "EvaSurfaceTessellationPlan",
     &MakePlanEvaluator<EvaSurfaceTessellationPlan>},
    {kTypeCurveTessellationPlan, "EvaCurveTessellationPlan",
     &MakePlanEvaluator<EvaCurveTessellationPlan>},
    {kTypeTransformSurfaceTessellationPlan, "EvaWorkPlaneTransformationPlan",
     &MakePlanEvaluator<EvaWorkPlaneTransformationPlan>},
    {kTypeTransformCurveTessellationPlan, "EvaWorkPlaneTransformationPlan",
     &MakePlanEvaluator<EvaWorkPlaneTransformationPlan>},
    {kTypeTransformToolpathPlan, "EvaTransformToolpathFragPlan",
     &MakePlanEvaluator<EvaTransformToolpathFragPlan>},
    {kTypeTransform2DBoundariesPlan, "EvaTransformToolpathFragPlan",
     &MakePlanEvaluator<EvaTransformToolpathFragPlan>},
    {kTypeTransform3DBoundariesPlan, "EvaTransformToolpathFragPlan",
     &MakePlanEvaluator<EvaTransformToolpathFragPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> TessellationPlanEvaluatorCreators()
{
    return kCreators;
}
