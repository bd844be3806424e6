#include "Kavrel/KavrelEntityTypes.h"

#include "Database/PendingEntity.h"
#include "Kavrel/KVBase.h"

namespace {
template <std::int32_t Number>
constexpr EntityCreateFunction kNative = &CreateEntityOf<CPendingEntity<Number, KVBase>>;

// Placeholder: the native classes' own fields and records are missing; each
// number makes its family's base.
const SEntityCreatorRow kCreators[] = {
    {1002, kNative<1002>},  // KVBiarc
    {1003, kNative<1003>},  // KVPolysurf
    {1004, kNative<1004>},  // KVPlane
    {1005, kNative<1005>},  // KVCylinder
    {1006, kNative<1006>},  // KVCone
    {1007, kNative<1007>},  // KVSphere
    {1008, kNative<1008>},  // KVCircle
    {1009, kNative<1009>},  // KVPoint
    {1010, kNative<1010>},  // KVLine
    {1011, kNative<1011>},  // KVTabcyl
    {1012, kNative<1012>},  // KVRevsurf
    {1013, kNative<1013>},  // KVPCurve
    {1017, kNative<1017>},  // KVRulsurf
    {1018, kNative<1018>},  // KVBoundary
    {1024, kNative<1024>},  // KVNurbCurve
    {1025, kNative<1025>},  // KVNurbSurface
    {1100, kNative<1100>},  // KVTrimmedSurface
};
}  // namespace

std::span<const SEntityCreatorRow> KavrelEntityCreators()
{
    return kCreators;
}
