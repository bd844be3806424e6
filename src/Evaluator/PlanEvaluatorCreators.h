#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "Database/EntityKey.h"

class CEntityDatabase;
class EvaPlan;

// Builds the evaluator of one plan kind for a run.
using PlanEvaluatorCreator =
    std::function<std::unique_ptr<EvaPlan>(CEntityDatabase& database, CEntityKey planKey)>;

// Enters the creator of a plan kind, replacing an earlier one. Any thread.
// Placeholder: no plan kind of the program registers its creator yet.
void RegisterPlanEvaluatorCreator(std::int32_t planType, PlanEvaluatorCreator creator);

// The evaluator of the plan under key, by the type the store records for it;
// none, with the error line "Cannot create an evaluator for unknown entity
// type %d.", for a type without a creator. Any thread; the creator runs on
// the calling thread without a lock.
std::unique_ptr<EvaPlan> CreatePlanEvaluator(CEntityDatabase& database, CEntityKey planKey);
