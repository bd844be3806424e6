#include "Kavrel/KavrelEvaluators.h"

#include "Kavrel/EvaKVCurves.h"
#include "Kavrel/EvaKVPolysurf.h"
#include "Kavrel/EvaKVSurfaces.h"
#include "Kavrel/KVEntities.h"

namespace {
// A p-curve reuses the surface holder it is given.
std::unique_ptr<EvaBase> MakePCurve(CEntityDatabase& database, CEntityKey& key,
                                    CEntityKey& workPlaneKey, std::int32_t depth, bool,
                                    CEvaluatorHolder& surface, std::int32_t,
                                    CEntityKey& placementKey)
{
    return std::make_unique<EvaKVPCurve>(database, key, workPlaneKey, depth, placementKey, surface);
}

std::unique_ptr<EvaBase> MakeTrimmed(CEntityDatabase& database, CEntityKey& key,
                                     CEntityKey& workPlaneKey, std::int32_t depth, bool,
                                     CEvaluatorHolder&, std::int32_t, CEntityKey&)
{
    return std::make_unique<EvaKVTrimmedSurface>(database, key, workPlaneKey, depth);
}

constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeKVBiarc, "EvaKVBiarc", &MakePlaced<EvaKVBiarc>},
    {kTypeKVPolysurf, "EvaKVPolysurf", &MakePlaced<EvaKVPolysurf>},
    {kTypeKVPlane, "EvaKVPlane", &MakePlaced<EvaKVPlane>},
    {kTypeKVCylinder, "EvaKVCylinder", &MakePlaced<EvaKVCylinder>},
    {kTypeKVCone, "EvaKVCone", &MakePlaced<EvaKVCone>},
    {kTypeKVSphere, "EvaKVSphere", &MakePlaced<EvaKVSphere>},
    {kTypeKVCircle, "EvaKVCircle", &MakePlaced<EvaKVCircle>},
    {kTypeKVPoint, "EvaKVPoint", &MakePlaced<EvaKVPoint>},
    {kTypeKVLine, "EvaKVLine", &MakePlaced<EvaKVLine>},
    {kTypeKVTabcyl, "EvaKVTabcyl", &MakePlaced<EvaKVTabcyl>},
    {kTypeKVRevsurf, "EvaKVRevsurf", &MakePlaced<EvaKVRevsurf>},
    {kTypeKVPCurve, "EvaKVPCurve", &MakePCurve},
    {kTypeKVRulsurf, "EvaKVRulsurf", &MakePlaced<EvaKVRulsurf>},
    {kTypeKVNurbSurface, "EvaKVNurbSurface", &MakePlaced<EvaKVNurbSurface>},
    {kTypeKVTrimmedSurface, "EvaKVTrimmedSurface", &MakeTrimmed},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> KavrelEvaluatorCreators()
{
    return kCreators;
}
