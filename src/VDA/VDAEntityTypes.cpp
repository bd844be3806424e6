#include "VDA/VDAEntityTypes.h"

#include "Database/GeometryBase.h"
#include "Database/PendingEntity.h"

namespace {
template <std::int32_t Number>
constexpr EntityCreateFunction kVDA = &CreateEntityOf<CPendingEntity<Number, CGeometryBase>>;

// Placeholder: the VDA-FS classes and their reader are missing; the numbers
// that geometry plans classify make plain geometry, so that they open as
// geometry and report no references.
const SEntityCreatorRow kCreators[] = {
    {8100, kVDA<8100>},  // VDACircularArc
    {8112, kVDA<8112>},  // VDACurve
    {8114, kVDA<8114>},  // VDASurface
    {8116, kVDA<8116>},  // VDAPoint
    {8141, kVDA<8141>},  // VDAClosedCurveSetOnSurface
    {8142, kVDA<8142>},  // VDACurveOnSurface
    {8143, kVDA<8143>},  // VDABoundedSurface
};
}  // namespace

std::span<const SEntityCreatorRow> VDAEntityCreators()
{
    return kCreators;
}
