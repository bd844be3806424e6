#include "plans/Tessellation/TessellationPlanEvaluators.h"

#include "plans/Tessellation/EvaCurveTessellationPlan.h"
#include "plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "plans/Tessellation/EvaTransformationPlans.h"
#include "plans/Tessellation/TessellationPlan.h"
#include "plans/Tessellation/TransformationPlans.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeSurfaceTessellationPlanKind, "EvaSurfaceTessellationPlan",
     &MakePlanEvaluator<EvaSurfaceTessellationPlan>},
    {kTypeCurveTessellationPlanKind, "EvaCurveTessellationPlan",
     &MakePlanEvaluator<EvaCurveTessellationPlan>},
    {kTypeTransformSurfaceTessellationPlanKind, "EvaWorkPlaneTransformationPlan",
     &MakePlanEvaluator<EvaWorkPlaneTransformationPlan>},
    {kTypeTransformCurveTessellationPlanKind, "EvaWorkPlaneTransformationPlan",
     &MakePlanEvaluator<EvaWorkPlaneTransformationPlan>},
    {kTypeTransformToolpathPlanKind, "EvaTransformToolpathFragPlan",
     &MakePlanEvaluator<EvaTransformToolpathFragPlan>},
    {kTypeTransform2DBoundariesPlanKind, "EvaTransformToolpathFragPlan",
     &MakePlanEvaluator<EvaTransformToolpathFragPlan>},
    {kTypeTransform3DBoundariesPlanKind, "EvaTransformToolpathFragPlan",
     &MakePlanEvaluator<EvaTransformToolpathFragPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> TessellationPlanEvaluatorCreators()
{
    return kCreators;
}
