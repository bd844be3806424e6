#include "DETKGeometry/DETKEntityTypes.h"

#include "DETKGeometry/DETKBase.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {2007, &CreateEntityOf<CDETKCompositeCurveSegment>},
    {2036, &CreateEntityOf<CDETKCartesianTransformationOperator3D>},
};
}  // namespace

std::span<const SEntityCreatorRow> DETKEntityCreators()
{
    return kCreators;
}
