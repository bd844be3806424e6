#include "plans/Stepover/StepoverPlanEntityTypes.h"

#include "plans/Stepover/AxiallyOffsetPassesPlan.h"
#include "plans/Stepover/ConstantStepoverPlans.h"
#include "plans/Stepover/FilletSurfacesPlan.h"
#include "plans/Stepover/TrimPassesPlans.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {CConstantStepoverPassesFrom2DBoundariesPlan::kKind,
     &CreateEntityOf<CConstantStepoverPassesFrom2DBoundariesPlan>},
    {CConstantStepoverPassesFromPassesPlan::kKind,
     &CreateEntityOf<CConstantStepoverPassesFromPassesPlan>},
    {CConstantStepoverPassesFrom3DBoundariesPlan::kKind,
     &CreateEntityOf<CConstantStepoverPassesFrom3DBoundariesPlan>},
    {CAxiallyOffsetPassesPlan::kKind, &CreateEntityOf<CAxiallyOffsetPassesPlan>},
    {kTypeFilletSurfacesPlan, &CreateEntityOf<CFilletSurfacesPlan>},
    {CToolpathEditingPlan::kKind, &CreateEntityOf<CToolpathEditingPlan>},
    {CTrimPassesToSurfacePlan::kKind, &CreateEntityOf<CTrimPassesToSurfacePlan>},
    {CTrimPassesToHolderPlan::kKind, &CreateEntityOf<CTrimPassesToHolderPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> StepoverPlanEntityCreators()
{
    return kCreators;
}
