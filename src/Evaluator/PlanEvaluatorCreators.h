#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "Core/EntityKey.h"

class CEntityDatabase;
class EvaPlan;

// Builds the evaluator of one plan kind for a run.
using PlanEvaluatorCreator =
    std::function<std::unique_ptr<EvaPlan>(CEntityDatabase& database, CEntityKey planKey)>;

// Enters the creator of a plan kind, replacing an earlier one. Any thread.
// Placeholder: only the database loader, archiver, closer, plan-of-plans,
// boundaries, composite holes and project settings kinds register theirs so far.
void RegisterPlanEvaluatorCreator(std::int32_t planType, PlanEvaluatorCreator creator);

// Enters the creator that builds TEvaluator over the database and plan key;
// answers true, so that a plan kind's source can register at load.
template <class TEvaluator>
bool RegisterPlanEvaluatorClass(std::int32_t planType)
{
    RegisterPlanEvaluatorCreator(planType, [](CEntityDatabase& database, CEntityKey planKey) {
        return std::unique_ptr<EvaPlan>(new TEvaluator(database, planKey));
    });
    return true;
}

// The evaluator of the plan under key, by the type the store records for it;
// none, with the error line "Cannot create an evaluator for unknown entity
// type %d.", for a type without a creator. Any thread; the creator runs on
// the calling thread without a lock.
std::unique_ptr<EvaPlan> CreatePlanEvaluator(CEntityDatabase& database, CEntityKey planKey);
