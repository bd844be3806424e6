#include "Kavrel/KavrelEntityTypes.h"

#include "Kavrel/KVEntities.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeKVBiarc, &CreateEntityOf<KVBiarc>},
    {kTypeKVPolysurf, &CreateEntityOf<KVPolysurf>},
    {kTypeKVPlane, &CreateEntityOf<KVPlane>},
    {kTypeKVCylinder, &CreateEntityOf<KVCylinder>},
    {kTypeKVCone, &CreateEntityOf<KVCone>},
    {kTypeKVSphere, &CreateEntityOf<KVSphere>},
    {kTypeKVCircle, &CreateEntityOf<KVCircle>},
    {kTypeKVPoint, &CreateEntityOf<KVPoint>},
    {kTypeKVLine, &CreateEntityOf<KVLine>},
    {kTypeKVTabcyl, &CreateEntityOf<KVTabcyl>},
    {kTypeKVRevsurf, &CreateEntityOf<KVRevsurf>},
    {kTypeKVPCurve, &CreateEntityOf<KVPCurve>},
    {kTypeKVRulsurf, &CreateEntityOf<KVRulsurf>},
    {kTypeKVBoundary, &CreateEntityOf<KVBoundary>},
    {kTypeKVNurbCurve, &CreateEntityOf<KVNurbCurve>},
    {kTypeKVNurbSurface, &CreateEntityOf<KVNurbSurface>},
    {kTypeKVTrimmedSurface, &CreateEntityOf<KVTrimmedSurface>},
};
}  // namespace

std::span<const SEntityCreatorRow> KavrelEntityCreators()
{
    return kCreators;
}
