/*
 * Pairs the type number of CMachiningBasePlan with its creator function and exposes that table as
 * a span.
 */
#include "plans/MachiningParameters/MachiningParametersEntityTypes.h"

#include "plans/MachiningParameters/MachiningBasePlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeMachiningBasePlan, &CreateEntityOf<CMachiningBasePlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> MachiningParametersEntityCreators()
{
    return kCreators;
}
