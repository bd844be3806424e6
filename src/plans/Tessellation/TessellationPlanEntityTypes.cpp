/*
 * Pairs each tessellation and transformation plan kind with the function that creates its class,
 * and hands the rows out as a span.
 */
#include "plans/Tessellation/TessellationPlanEntityTypes.h"

#include "plans/Tessellation/TessellationPlan.h"
#include "plans/Tessellation/TransformationPlans.h"

namespace {
// Each row needs the class whose constructor sets that same kind, or a created plan would carry a
// different type than the one asked for.
const SEntityCreatorRow kCreators[] = {
    {kTypeSurfaceTessellationPlan, &CreateEntityOf<CSurfaceTessellationPlan>},
    {kTypeCurveTessellationPlan, &CreateEntityOf<CCurveTessellationPlan>},
    {kTypeTransformSurfaceTessellationPlan, &CreateEntityOf<CTransformSurfaceTessellationPlan>},
    {kTypeTransformToolpathPlan, &CreateEntityOf<CTransformToolpathPlan>},
    {kTypeTransform2DBoundariesPlan, &CreateEntityOf<CTransform2DBoundariesPlan>},
    {kTypeTransform3DBoundariesPlan, &CreateEntityOf<CTransform3DBoundariesPlan>},
    {kTypeTransformCurveTessellationPlan, &CreateEntityOf<CTransformCurveTessellationPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> TessellationPlanEntityCreators()
{
    return kCreators;
}
