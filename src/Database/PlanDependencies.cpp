#include "Database/PlanDependencies.h"

void CollectPlanDependencies(CEntityDatabase&, CEntityKey, TList<CEntityKey>&)
{
}
