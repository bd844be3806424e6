#include "PostProcessing/PostProcessingEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
#include "PostProcessing/FileEntities.h"
#include "PostProcessing/PostProcessorKPOSTPlan.h"
#include "PostProcessing/PostProcessorPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypePostProcessorPlan, &CreateEntityOf<CPostProcessorPlan>},
    {kTypeToolsheetPlan, &CreateEntityOf<CToolsheetPlan>},
    {kTypePostProcessorKPOSTPlan, &CreateEntityOf<CPostProcessorKPOSTPlan>},
    {kTypeTapeFileEntity, &CreateEntityOf<CTapeFileEntity>},
    {kTypeCLDFileEntity, &CreateEntityOf<CCLDFileEntity>},
};
}  // namespace

std::span<const SEntityCreatorRow> PostProcessingEntityCreators()
{
    return kCreators;
}
