#pragma once
#include <vector>

#include "Database/EntityKey.h"

class CEntityDatabase;

// Appends the keys of the entities that the plan depends on.
// Placeholder: plan inputs are not recorded yet, so nothing is appended; the list will live on the thread's private heap.
void CollectPlanDependencies(CEntityDatabase& database, CEntityKey planKey,
                             std::vector<CEntityKey>& keys);
