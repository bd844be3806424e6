#include "plans/Framework/PlanFrameworkEntityTypes.h"

#include "plans/Framework/ProjectSettingsPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5201, &CreateEntityOf<CProjectSettingsPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> PlanFrameworkEntityCreators()
{
    return kCreators;
}
