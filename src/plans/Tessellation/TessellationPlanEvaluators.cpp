#include "plans/Tessellation/TessellationPlanEvaluators.h"

#include "plans/Tessellation/EvaCurveTessellationPlan.h"
#include "plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "plans/Tessellation/TessellationPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeSurfaceTessellationPlanKind, "EvaSurfaceTessellationPlan",
     &MakePlanEvaluator<EvaSurfaceTessellationPlan>},
    {kTypeCurveTessellationPlanKind, "EvaCurveTessellationPlan",
     &MakePlanEvaluator<EvaCurveTessellationPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> TessellationPlanEvaluatorCreators()
{
    return kCreators;
}
