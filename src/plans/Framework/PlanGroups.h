#pragma once
#include "Core/ValueList.h"
#include "Core/EntityKey.h"

class CEntityDatabase;

// Plan groups with a meaning of their own.
inline constexpr std::int32_t kGroupSurfaceTessellation = 6;
inline constexpr std::int32_t kGroupStockModel = 10;
inline constexpr std::int32_t kGroupSourcePlanWork = 25;  // kinds over one source plan's output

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
