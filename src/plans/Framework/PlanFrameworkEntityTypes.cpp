#include "plans/Framework/PlanFrameworkEntityTypes.h"

#include "Database/PendingEntity.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/ProjectSettingsPlan.h"

namespace {
// Plan kinds whose class is not built yet are plans all the same: their
// placeholders derive from the plan base, so they declare and keep parameters.
const SEntityCreatorRow kCreators[] = {
    {5131, &CreateEntityOf<CPendingEntity<5131, CPlanBase>>},  // CSilhouetteBoundaryPlan
    {5142, &CreateEntityOf<CPendingEntity<5142, CPlanBase>>},  // CToolpathEditingPlan
    {5151, &CreateEntityOf<CPendingEntity<5151, CPlanBase>>},  // CTrimPassesToSurfacePlan
    {5157, &CreateEntityOf<CPendingEntity<5157, CPlanBase>>},  // CBoundingBoxPlan
    {5170, &CreateEntityOf<CPendingEntity<5170, CPlanBase>>},  // CDetectTheoreticalRestAreasPlan
    {5177, &CreateEntityOf<CPendingEntity<5177, CPlanBase>>},  // CFilletSurfacesPlan
    {5201, &CreateEntityOf<CProjectSettingsPlan>},
    {5209, &CreateEntityOf<CPendingEntity<5209, CPlanBase>>},  // CTrimPassesToHolderPlan
    {5210, &CreateEntityOf<CPendingEntity<5210, CPlanBase>>},  // CEditedPassesPlan
    {5218, &CreateEntityOf<CPendingEntity<5218, CPlanBase>>},  // CInspectionVectorsPlan
    {5219, &CreateEntityOf<CPendingEntity<5219, CPlanBase>>},  // CInspectionCNCFilePlan
    {5224, &CreateEntityOf<CPendingEntity<5224, CPlanBase>>},  // CUVFineFinishingMacroPlan
    {5225,
     &CreateEntityOf<CPendingEntity<5225, CPlanBase>>},  // CWaterlinePlusParallelPencilPassesPlan
    {5233, &CreateEntityOf<CPendingEntity<5233, CPlanBase>>},  // CFiveAxisMorphBetweenSurfacesPlan
    {5242, &CreateEntityOf<CPendingEntity<5242, CPlanBase>>},  // CFiveAxisConversionPlan
    {5245, &CreateEntityOf<CPendingEntity<5245, CPlanBase>>},  // CFiveAxisSwarfMachiningPlan
    {5251, &CreateEntityOf<CPendingEntity<5251, CPlanBase>>},  // CFiveAxisParallelCutsPlan
};
}  // namespace

std::span<const SEntityCreatorRow> PlanFrameworkEntityCreators()
{
    return kCreators;
}
