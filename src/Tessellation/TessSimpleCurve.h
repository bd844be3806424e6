#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Database/EntityBase.h"
#include "Database/PendingEntity.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"

inline constexpr std::int32_t kTypeTessSimpleCurve = 5012;

// A curve of a part tessellated into a polyline: a point array and one pass
// of point codes through it, some codes marking arc centres.
// Placeholder: only the points, the pass and the curve parameters; the tessellation bases, save and
// load are missing.
class CTessSimpleCurve : public CEntityBase
{
public:
    CTessSimpleCurve() : CEntityBase(kTypeTessSimpleCurve) {}

    // Its archive record is not built yet: a half curve must never reach a file.
    void Save(EntityArchive&) override { RefusePendingEntitySave(); }
    void Load(EntityArchive&) override {}

    MsArray points;
    std::unique_ptr<GridC> grid;  // null for a curve without a pass
    // The base curve's parameter at each point, by point index.
    std::vector<double> parameters;
};
