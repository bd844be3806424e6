#include "DETKGeometry/DETKEntityTypes.h"

#include "DETKGeometry/DETKBase.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {2007, &CreateEntityOf<CDETKCompositeCurveSegment>},
};
}  // namespace

std::span<const SEntityCreatorRow> DETKEntityCreators()
{
    return kCreators;
}
