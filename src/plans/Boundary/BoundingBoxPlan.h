#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Boundary/BoundariesPlan.h"
#include "plans/Boundary/CombinedBoundariesPlan.h"

inline constexpr std::int32_t kParamSurfaces = 6831;
inline constexpr std::int32_t kParamXMin = 6835;
inline constexpr std::int32_t kParamXMax = 6836;
inline constexpr std::int32_t kParamYMin = 6837;
inline constexpr std::int32_t kParamYMax = 6838;

// Makes one rectangular boundary around the extents of the plan named by
// "Surfaces", in the frame of the plan's rotations and widened by
// "OffsetDistance". The limits are parameters whose defaults are
// expressions over the extents, so a user may give each another value.
// Locked like any entity.
class CBoundingBoxPlan : public CBoundariesPlan
{
public:
    CBoundingBoxPlan();

    void Save(EntityArchive& archive) override;  // version 1, then the boundaries plan's record
    void Load(EntityArchive& archive) override;  // two versions of 1, else 5712
};

// The rectangle over the sorted span of the X and Y limits; the Z limits
// only inform the user. Answers false, with nothing added, when no boundary
// could be made; the output is stamped all the same.
class EvaBoundingBoxPlan : public EvaBoundariesPlan
{
public:
    using EvaBoundariesPlan::EvaBoundariesPlan;

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
