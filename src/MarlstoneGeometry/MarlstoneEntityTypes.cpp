#include "MarlstoneGeometry/MarlstoneEntityTypes.h"

#include "MarlstoneGeometry/MarlstoneEntities.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeMarlstoneFace, &CreateEntityOf<CMarlstoneFace>},
    {kTypeMarlstoneBoundary, &CreateEntityOf<CMarlstoneBoundary>},
    {kTypeMarlstoneBSplineSurface, &CreateEntityOf<CMarlstoneBSplineSurface>},
    {kTypeMarlstoneBSplineCurve, &CreateEntityOf<CMarlstoneBSplineCurve>},
    {kTypeMarlstoneCoordinateSystem, &CreateEntityOf<CMarlstoneCoordinateSystem>},
    {kTypeMarlstonePlane, &CreateEntityOf<CMarlstonePlane>},
    {kTypeMarlstoneCylinder, &CreateEntityOf<CMarlstoneCylinder>},
    {kTypeMarlstoneCone, &CreateEntityOf<CMarlstoneCone>},
    {kTypeMarlstoneDatum, &CreateEntityOf<CMarlstoneDatum>},
    {kTypeMarlstoneCompositeCurve, &CreateEntityOf<CMarlstoneCompositeCurve>},
};
}  // namespace

std::span<const SEntityCreatorRow> MarlstoneEntityCreators()
{
    return kCreators;
}
