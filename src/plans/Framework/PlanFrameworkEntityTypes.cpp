#include "plans/Framework/PlanFrameworkEntityTypes.h"

#include "Database/PendingEntity.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/ProjectSettingsPlan.h"

namespace {
// Plan kinds whose class is not built yet are plans all the same: their
// placeholders derive from the plan base, so they declare and keep parameters.
const SEntityCreatorRow kCreators[] = {
    {5201, &CreateEntityOf<CProjectSettingsPlan>},
    {5224, &CreateEntityOf<CPendingEntity<5224, CPlanBase>>},  // CUVFineFinishingMacroPlan
    {5225,
     &CreateEntityOf<CPendingEntity<5225, CPlanBase>>},  // CWaterlinePlusParallelPencilPassesPlan
};
}  // namespace

std::span<const SEntityCreatorRow> PlanFrameworkEntityCreators()
{
    return kCreators;
}
