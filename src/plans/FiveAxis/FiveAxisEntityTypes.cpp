#include "plans/FiveAxis/FiveAxisEntityTypes.h"

#include "plans/FiveAxis/FiveAxisConversionPlan.h"
#include "plans/FiveAxis/FiveAxisMorphPlan.h"
#include "plans/FiveAxis/FiveAxisParallelCutsPlan.h"
#include "plans/FiveAxis/FiveAxisSwarfPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5233, &CreateEntityOf<CFiveAxisMorphBetweenSurfacesPlan>},
    {5242, &CreateEntityOf<CFiveAxisConversionPlan>},
    {5245, &CreateEntityOf<CFiveAxisSwarfMachiningPlan>},
    {5251, &CreateEntityOf<CFiveAxisParallelCutsPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> FiveAxisEntityCreators()
{
    return kCreators;
}
