#include "Database/PlanDependencies.h"

void CollectPlanDependencies(CEntityDatabase&, CEntityKey, std::vector<CEntityKey>&)
{
}
