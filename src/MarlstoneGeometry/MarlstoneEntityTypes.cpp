/*
 * Pairs the datum's type number with its creator in a static table, returned as a span.
 */
#include "MarlstoneGeometry/MarlstoneEntityTypes.h"

#include "MarlstoneGeometry/MarlstoneBase.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeMarlstoneDatum, &CreateEntityOf<CMarlstoneDatum>},
};
}  // namespace

std::span<const SEntityCreatorRow> MarlstoneEntityCreators()
{
    return kCreators;
}
