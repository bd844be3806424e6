/*
 * Ties the four Parasolid entity type numbers to the functions that create their objects; the
 * returned span views a static table and stays valid.
 */
#include "ParasolidGeometry/ParasolidEntityTypes.h"

#include "ParasolidGeometry/ParasolidEntities.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypePKRationalBSplineSurface, &CreateEntityOf<CPKRationalBSplineSurface>},
    {kTypePKSPCurve, &CreateEntityOf<CPKSPCurve>},
    {kTypePKBoundaryLoop, &CreateEntityOf<CPKBoundaryLoop>},
    {kTypePKTrimmedSurface, &CreateEntityOf<CPKTrimmedSurface>},
};
}  // namespace

std::span<const SEntityCreatorRow> ParasolidEntityCreators()
{
    return kCreators;
}
