#include "plans/Framework/PlanFrameworkEntityTypes.h"

#include "Database/PendingEntity.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/ProjectSettingsPlan.h"

namespace {
// Plan kinds whose class is not built yet are plans all the same: their
// placeholders derive from the plan base, so they declare and keep parameters.
const SEntityCreatorRow kCreators[] = {
    {5201, &CreateEntityOf<CProjectSettingsPlan>},
    {5233, &CreateEntityOf<CPendingEntity<5233, CPlanBase>>},  // CFiveAxisMorphBetweenSurfacesPlan
    {5242, &CreateEntityOf<CPendingEntity<5242, CPlanBase>>},  // CFiveAxisConversionPlan
    {5245, &CreateEntityOf<CPendingEntity<5245, CPlanBase>>},  // CFiveAxisSwarfMachiningPlan
};
}  // namespace

std::span<const SEntityCreatorRow> PlanFrameworkEntityCreators()
{
    return kCreators;
}
