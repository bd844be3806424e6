#pragma once
#include <cstdint>

#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

inline constexpr std::int32_t kTypeDatabaseArchiverPlan = 5161;
inline constexpr std::int32_t kParamArchiverBlockingPlans = 6800;
inline constexpr std::int32_t kParamEntities = 6829;

// The plan that writes the members of its "Entities" collection, with what
// they reference, into a database archive once the plans of its blocking
// input have finished. Locked like any entity.
class CDatabaseArchiverPlan : public CSimplePlan
{
public:
    CDatabaseArchiverPlan();
};

// Runs an archiver plan on the queue's worker. The archive replaces the file
// only once it is whole: a failure leaves an earlier file as it was.
class EvaDatabaseArchiverPlan : public EvaPlan
{
public:
    EvaDatabaseArchiverPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
