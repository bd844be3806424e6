#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

inline constexpr std::int32_t kParamCompactMemoryDeleteFrom = 6992;
inline constexpr std::int32_t kParamCompactMemoryRetain = 6989;

// Erases from the database the members of one collection that nothing kept
// reaches: not the members of the retain collection, the system colours, the
// singleton entities or the unfinished queued plans, nor anything they
// refer to. It has no outputs, and waits for no plan. Locked like any entity.
class CCompactMemoryPlan : public CPlanBase
{
public:
    CCompactMemoryPlan();

    void Save(EntityArchive& archive) override;  // version 1, then the plan
    void Load(EntityArchive& archive) override;  // version 1, else 5712
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Logs the bytes of what stays, then erases the rest of the delete-from
// members with their queue entries while no other plan runs. A member still
// held by someone stays, with a warning line. The delete-from collection
// loses the keys of its erased members.
class EvaCompactMemoryPlan : public EvaPlan
{
public:
    using EvaPlan::EvaPlan;

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
