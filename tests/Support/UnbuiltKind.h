#pragma once
#include <cstdint>
#include <memory>

#include "Database/DatabaseFactory.h"
#include "Database/PendingEntity.h"
#include "plans/Framework/PlanBase.h"

// A plan kind that has a type row and the placeholder class but neither a
// class nor an evaluator, as a number of the table stands until its folder
// is built. Tests use it rather than a real pending number, which vanishes
// as soon as that kind is built.
inline constexpr std::int32_t kTypeUnbuiltPlan = 9945;

inline std::int32_t UnbuiltPlanKind()
{
    static const bool registered = CDatabaseFactory::Instance().Register(
        kTypeUnbuiltPlan, {&CreateEntityOf<CPendingEntity<kTypeUnbuiltPlan, CPlanBase>>, 0, 0, 11});
    (void)registered;
    return kTypeUnbuiltPlan;
}
