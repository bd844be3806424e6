#pragma once
#include "Core/HeapContainers.h"
#include "Database/EntityKey.h"

class CEntityDatabase;

// Appends the keys of the entities that the plan depends on to a list on the
// calling thread's private heap.
// Placeholder: plan inputs are not recorded yet, so nothing is appended.
void CollectPlanDependencies(CEntityDatabase& database, CEntityKey planKey, TList<CEntityKey>& keys);
