#include "plans/Drilling/DrillingCycleEntityTypes.h"

#include "plans/Drilling/DrillingCyclePlan.h"
#include "plans/Drilling/EvaDrillingCyclePlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeDrillingCyclePlanKind, &CreateEntityOf<CDrillingCyclePlan>},
};

constexpr SEvaluatorCreatorRow kEvaluatorCreators[] = {
    {kTypeDrillingCyclePlanKind, "EvaDrillingCyclePlan", &MakePlanEvaluator<EvaDrillingCyclePlan>},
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
