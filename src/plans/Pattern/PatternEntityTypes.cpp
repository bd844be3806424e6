/*
 * Pairs the type number of a pattern passes plan with a creator instantiated for its class. The
 * returned span views a table in static storage, so callers get no copy and must not free it.
 */
#include "plans/Pattern/PatternEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/Pattern/PatternPlans.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeRasterPassesPlan, &CreateEntityOf<CRasterPassesPlan>},
    {kTypeBoundaryPassesPlan, &CreateEntityOf<CBoundaryPassesPlan>},
    {kTypeRadialPassesPlan, &CreateEntityOf<CRadialPassesPlan>},
    {kTypeSpiralPassesPlan, &CreateEntityOf<CSpiralPassesPlan>},
    {kTypeMorphedPassesPlan, &CreateEntityOf<CMorphedPassesPlan>},
    {kTypeUVFineFinishingPassesPlan, &CreateEntityOf<CUVFineFinishingPassesPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> PatternEntityCreators()
{
    return kCreators;
}
