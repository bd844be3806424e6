#include "PostProcessing/PostProcessingEntityTypes.h"

#include "PostProcessing/FileEntities.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {9010, &CreateEntityOf<CTapeFileEntity>},
    {9011, &CreateEntityOf<CCLDFileEntity>},
};
}  // namespace

std::span<const SEntityCreatorRow> PostProcessingEntityCreators()
{
    return kCreators;
}
