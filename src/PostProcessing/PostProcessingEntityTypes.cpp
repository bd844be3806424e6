#include "PostProcessing/PostProcessingEntityTypes.h"

#include "PostProcessing/FileEntities.h"
#include "PostProcessing/PostProcessorKPOSTPlan.h"
#include "PostProcessing/PostProcessorPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypePostProcessorPlan, &CreateEntityOf<CPostProcessorPlan>},
    {kTypeToolsheetPlan, &CreateEntityOf<CToolsheetPlan>},
    {kTypePostProcessorKPOSTPlan, &CreateEntityOf<CPostProcessorKPOSTPlan>},
    {9010, &CreateEntityOf<CTapeFileEntity>},
    {9011, &CreateEntityOf<CCLDFileEntity>},
};
}  // namespace

std::span<const SEntityCreatorRow> PostProcessingEntityCreators()
{
    return kCreators;
}
