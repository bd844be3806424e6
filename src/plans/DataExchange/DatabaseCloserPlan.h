#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/SimplePlanRecord.h"
#include "plans/Framework/EvaPlan.h"

inline constexpr std::int32_t kParamBlockingPlans = 7331;
inline constexpr std::int32_t kParamCloseApplication = 7332;

// The plan that asks the owner of its database to close it, and with
// "CloseApplication" the application too, once the plans of its blocking
// input have finished. It computes and writes nothing. Locked like any entity.
class CDatabaseCloserPlan : public CSimplePlan
{
public:
    CDatabaseCloserPlan();
};

// Runs a closer plan on the queue's worker. The database is not closed under
// its owner's feet: the request is recorded on the database, where the owner
// (the host session) sees it and honours it on its own thread. A library
// host cannot be ended by the library, so "CloseApplication" stays a request
// beside it.
class EvaDatabaseCloserPlan : public EvaPlan
{
public:
    EvaDatabaseCloserPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;  // always true
};
