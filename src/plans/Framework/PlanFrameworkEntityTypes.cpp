/*
 * Pairs the project settings plan's type number with its creator, in a static table handed out as
 * a span.
 */
#include "plans/Framework/PlanFrameworkEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/ProjectSettingsPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeProjectSettingsPlan, &CreateEntityOf<CProjectSettingsPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> PlanFrameworkEntityCreators()
{
    return kCreators;
}
