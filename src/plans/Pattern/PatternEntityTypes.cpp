#include "plans/Pattern/PatternEntityTypes.h"

#include "plans/Pattern/PatternPlans.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5124, &CreateEntityOf<CRasterPassesPlan>},
    {5138, &CreateEntityOf<CBoundaryPassesPlan>},
    {5143, &CreateEntityOf<CRadialPassesPlan>},
    {5144, &CreateEntityOf<CSpiralPassesPlan>},
    {5171, &CreateEntityOf<CMorphedPassesPlan>},
    {5235, &CreateEntityOf<CUVFineFinishingPassesPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> PatternEntityCreators()
{
    return kCreators;
}
