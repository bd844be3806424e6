#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

#include "Core/EntityKey.h"
#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"

class CEntityDatabase;

// Plan groups with a meaning of their own.
inline constexpr std::int32_t kGroupSurfaceTessellation = 6;
inline constexpr std::int32_t kGroupStockModel = 10;
inline constexpr std::int32_t kGroupSourcePlanWork = 25;  // kinds over one source plan's output

// The kinds of the linking plans, whose outputs are linked toolpaths. The
// common parameters linking and combine toolpaths plans, though filed with
// the linking plans, are not among them.
inline constexpr std::array<std::int32_t, 19> kLinkerPlanKinds = {
    // kinds with no class
    kTypeUnregistered5129, kTypeUnregistered5146, kTypeUnregistered5150,
    // passes linkers
    kTypeWaterlineLinkingPlan, kTypeAreaClearanceLinkingPlan, kTypeConstantStepoverLinkingPlan,
    kTypeRasterLinkingPlan, kTypeSpiralLinkingPlan, kTypeRadialLinkingPlan,
    kTypeBoundaryLinkingPlan, kTypeMorphedLinkingPlan, kTypePencilLinkingPlan,
    kTypeHorizontalAreaLinkingPlan, kTypeCoreRoughingLinkingPlan, kTypeDrillingCycleLinkingPlan,
    kTypeMachineAlongCurveLinkingPlan, kTypeImportedPassesLinkingPlan,
    kTypeZigZagRoughingLinkingPlan, kTypeRestFinishingPassesLinkingPlan};

inline bool IsLinkerPlanKind(std::int32_t kind)
{
    return std::find(kLinkerPlanKinds.begin(), kLinkerPlanKinds.end(), kind) !=
           kLinkerPlanKinds.end();
}

// The group the database factory files a type number under; 0 for a number
// that is no plan kind.
std::int32_t PlanGroupOfType(std::int32_t type);

// The bodies of CEntityDatabase::ResolvePlanGroup and ResolvePlanKind.
std::int32_t ResolvePlanGroupOf(CEntityDatabase& database, CEntityKey key);
std::int32_t ResolvePlanKindOf(CEntityDatabase& database, CEntityKey key);

// Adds the keys of the surface tessellation plans that feed the plan, through
// meta, select and transform plans; nothing for the null key. Plans met
// twice are followed once, so plans that name each other end the walk.
void CollectRecursiveInputPlans(CEntityDatabase& database, CEntityKey planKey,
                                MSet<CEntityKey>& keys);

// What a picture writer draws of a plan's output. It is a property of the
// plan's kind, listed once for both writers in PlanGroups.cpp, so a new kind
// joins that table and no writer's code. The two writers differ on purpose:
// the VRML writer draws the area detections and boundaries too, the bitmap
// writer the loaded, five-axis and transformed-tessellation kinds as well.
enum class EPlanPicture : std::uint8_t
{
    kNothing,
    kToolpaths,     // the moves of the plan's first output
    kStockModel,    // the stock model's surfaces (or, for a 2D stock, its slices)
    kTessellation,  // the facets or curves of the plan's first output
    kBoundaries,    // the plan's boundaries output
};

EPlanPicture BitmapPictureOf(std::int32_t kind);
EPlanPicture VRMLPictureOf(std::int32_t kind);
