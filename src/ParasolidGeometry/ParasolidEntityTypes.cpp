#include "ParasolidGeometry/ParasolidEntityTypes.h"

#include "Database/GeometryBase.h"
#include "Database/PendingEntity.h"

namespace {
template <std::int32_t Number>
constexpr EntityCreateFunction kParasolid = &CreateEntityOf<CPendingEntity<Number, CGeometryBase>>;

// Placeholder: the Parasolid classes and their loader are missing; the
// numbers that geometry plans classify make plain geometry.
const SEntityCreatorRow kCreators[] = {
    {3001, kParasolid<3001>},  // CPKSPCurve
    {3002, kParasolid<3002>},  // CPKBoundaryLoop
    {3003, kParasolid<3003>},  // CPKTrimmedSurface
};
}  // namespace

std::span<const SEntityCreatorRow> ParasolidEntityCreators()
{
    return kCreators;
}
