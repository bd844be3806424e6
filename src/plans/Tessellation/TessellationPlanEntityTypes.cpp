#include "plans/Tessellation/TessellationPlanEntityTypes.h"

#include "plans/Tessellation/TessellationPlan.h"
#include "plans/Tessellation/TransformationPlans.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeSurfaceTessellationPlanKind, &CreateEntityOf<CSurfaceTessellationPlan>},
    {kTypeCurveTessellationPlanKind, &CreateEntityOf<CCurveTessellationPlan>},
    {kTypeTransformSurfaceTessellationPlanKind, &CreateEntityOf<CTransformSurfaceTessellationPlan>},
    {kTypeTransformToolpathPlanKind, &CreateEntityOf<CTransformToolpathPlan>},
    {kTypeTransform2DBoundariesPlanKind, &CreateEntityOf<CTransform2DBoundariesPlan>},
    {kTypeTransform3DBoundariesPlanKind, &CreateEntityOf<CTransform3DBoundariesPlan>},
    {kTypeTransformCurveTessellationPlanKind, &CreateEntityOf<CTransformCurveTessellationPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> TessellationPlanEntityCreators()
{
    return kCreators;
}
