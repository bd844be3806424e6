/*
 * Ties the plan's type number to the function that constructs its entity, as a one-row static
 * table returned as a span.
 */
#include "plans/RestFinishing/RestFinishingEntityTypes.h"

#include "plans/RestFinishing/RestFinishingPassesPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeRestFinishingPassesPlan, &CreateEntityOf<CRestFinishingPassesPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> RestFinishingEntityCreators()
{
    return kCreators;
}
