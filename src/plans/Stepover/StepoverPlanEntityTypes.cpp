/*
 * Maps the type number of each plan kind in this group to the function that creates its entity,
 * and returns the table as a span. The table has static storage, so the span stays valid after the
 * call. Trimming to surfaces and trimming to the holder have separate entity classes here.
 */
#include "plans/Stepover/StepoverPlanEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/Stepover/AxiallyOffsetPassesPlan.h"
#include "plans/Stepover/ConstantStepoverPlans.h"
#include "plans/Stepover/FilletSurfacesPlan.h"
#include "plans/Stepover/TrimPassesPlans.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeConstantStepoverPassesFrom2DBoundariesPlan,
     &CreateEntityOf<CConstantStepoverPassesFrom2DBoundariesPlan>},
    {kTypeConstantStepoverPassesFromPassesPlan,
     &CreateEntityOf<CConstantStepoverPassesFromPassesPlan>},
    {kTypeConstantStepoverPassesFrom3DBoundariesPlan,
     &CreateEntityOf<CConstantStepoverPassesFrom3DBoundariesPlan>},
    {kTypeAxiallyOffsetPassesPlan, &CreateEntityOf<CAxiallyOffsetPassesPlan>},
    {kTypeFilletSurfacesPlan, &CreateEntityOf<CFilletSurfacesPlan>},
    {kTypeToolpathEditingPlan, &CreateEntityOf<CToolpathEditingPlan>},
    {kTypeTrimPassesToSurfacePlan, &CreateEntityOf<CTrimPassesToSurfacePlan>},
    {kTypeTrimPassesToHolderPlan, &CreateEntityOf<CTrimPassesToHolderPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> StepoverPlanEntityCreators()
{
    return kCreators;
}
