#include "plans/Framework/PlanEntityHelpers.h"

#include "Database/DatabaseFactory.h"
#include "Database/EntityBase.h"
#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EvaPlan.h"
#include "Database/SourceEntity.h"

namespace {
constexpr std::int32_t kLastCycleWithIcon = 8;
constexpr std::int32_t kFirstCycleIcon = 113;
constexpr std::int32_t kGeneralDrillingIcon = 105;
}  // namespace

std::int32_t GetEntityImageIndex(const CEntityBase& entity, CEntityKey key)
{
    CEntityDatabase& database = *entity.GetDatabase();
    std::int32_t type = database.GetEntityStore().GetEntityType(key);
    if (type == kTypeDrillingCyclePlan)
        return GetDrillingCycleImageIndex(entity, key);
    if (IsPlanCategory(GetEntityCategory(type)))
        type = entity.ResolvePlanType(key);
    const EntityTypeRegistration* registration = CDatabaseFactory::Instance().Find(type);
    return registration ? registration->imageIndex : 0;
}

std::int32_t GetDrillingCycleImageIndex(const CEntityBase& entity, CEntityKey key)
{
    EvaPlan evaluator(*entity.GetDatabase(), key);
    std::int32_t cycleType = 0;
    if (evaluator.FindCachedIntParameter(kParameterDrillingCycleType, cycleType))
        return DrillingCycleImageIndex(cycleType);
    if (!evaluator.EvaluateIntParameter(kParameterDrillingCycleType, cycleType))
        return DrillingCycleImageIndex(std::nullopt);
    evaluator.CacheIntParameter(kParameterDrillingCycleType, cycleType);
    return DrillingCycleImageIndex(cycleType);
}

std::int32_t DrillingCycleImageIndex(std::optional<std::int32_t> cycleType)
{
    if (!cycleType || *cycleType < 0 || *cycleType > kLastCycleWithIcon)
        return kGeneralDrillingIcon;
    return kFirstCycleIcon + *cycleType;
}
