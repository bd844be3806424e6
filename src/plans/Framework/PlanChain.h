#pragma once
#include <cstdint>

#include "Core/EntityKey.h"

class CEntityDatabase;

// The entity key the plan's parameter names, evaluated in the plan's dialog
// variant; null when the plan does not declare it. A key without a plan
// raises 5718 or 5726.
CEntityKey PlanInputKey(CEntityDatabase& database, CEntityKey plan, std::int32_t id);
// Follows the plans a toolpath passes through: while the plan's kind has an
// input to follow (inputOf answers its id, 0 for none), moves on to the plan
// that input names. Null when the chain loops.
CEntityKey FollowPlanChain(CEntityDatabase& database, CEntityKey plan,
                           std::int32_t (*inputOf)(std::int32_t type));
