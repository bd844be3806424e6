/*
 * Pairs the type number of each five-axis plan kind with the function that creates its class, for
 * the database factory.
 */
#include "plans/FiveAxis/FiveAxisEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/FiveAxis/FiveAxisConversionPlan.h"
#include "plans/FiveAxis/FiveAxisMorphPlan.h"
#include "plans/FiveAxis/FiveAxisParallelCutsPlan.h"
#include "plans/FiveAxis/FiveAxisSwarfPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeFiveAxisMorphBetweenSurfacesPlan, &CreateEntityOf<CFiveAxisMorphBetweenSurfacesPlan>},
    {kTypeFiveAxisConversionPlan, &CreateEntityOf<CFiveAxisConversionPlan>},
    {kTypeFiveAxisSwarfMachiningPlan, &CreateEntityOf<CFiveAxisSwarfMachiningPlan>},
    {kTypeFiveAxisParallelCutsPlan, &CreateEntityOf<CFiveAxisParallelCutsPlan>},
};
}  // namespace

// The span views a static table, so it stays valid after the call.
std::span<const SEntityCreatorRow> FiveAxisEntityCreators()
{
    return kCreators;
}
