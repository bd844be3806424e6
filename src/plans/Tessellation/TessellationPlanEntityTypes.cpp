#include "plans/Tessellation/TessellationPlanEntityTypes.h"

#include "plans/Tessellation/TessellationPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeSurfaceTessellationPlanKind, &CreateEntityOf<CSurfaceTessellationPlan>},
    {kTypeCurveTessellationPlanKind, &CreateEntityOf<CCurveTessellationPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> TessellationPlanEntityCreators()
{
    return kCreators;
}
