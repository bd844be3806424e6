#include "Machining/Drilling/DrillingPlanChain.h"

#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/PlanChain.h"

namespace {
constexpr std::int32_t kParamGeometry = 6806;
constexpr std::int32_t kParamMachiningPasses = 6832;
constexpr std::int32_t kParamSourcePlan = 6841;

std::int32_t DrillingChainInput(std::int32_t type)
{
    switch (type) {
    case kTypeMetaPlan:
    case kTypeSelectPlan:
        return kParamSourcePlan;
    case kTypeTransformToolpathPlan:
        return kParamGeometry;
    case kTypeDrillingCycleLinkingPlan:
        return kParamMachiningPasses;
    default:
        return 0;
    }
}
}  // namespace

CEntityKey DrillingSourcePlan(CEntityDatabase& database, CEntityKey plan)
{
    return FollowPlanChain(database, plan, &DrillingChainInput);
}
