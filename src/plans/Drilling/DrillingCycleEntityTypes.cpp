/*
 * Supplies one row for creating the drilling cycle plan and one for its evaluator, both under the
 * same type number. The spans view static arrays, so they need no owner.
 */
#include "plans/Drilling/DrillingCycleEntityTypes.h"

#include "plans/Drilling/DrillingCyclePlan.h"
#include "plans/Drilling/EvaDrillingCyclePlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeDrillingCyclePlan, &CreateEntityOf<CDrillingCyclePlan>},
};

constexpr SEvaluatorCreatorRow kEvaluatorCreators[] = {
    {kTypeDrillingCyclePlan, "EvaDrillingCyclePlan", &MakePlanEvaluator<EvaDrillingCyclePlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> DrillingCycleEntityCreators()
{
    return kCreators;
}

std::span<const SEvaluatorCreatorRow> DrillingCycleEvaluatorCreators()
{
    return kEvaluatorCreators;
}
