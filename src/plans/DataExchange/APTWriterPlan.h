#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

namespace APTWriterParam {
inline constexpr std::int32_t Entities = 6829;
inline constexpr std::int32_t FileName = 6807;
}  // namespace APTWriterParam

// Writes the toolpaths of the plans of a plan of plans as one APT part
// program. It creates no output. Locked like any entity.
class CAPTWriterPlan : public CSimplePlan
{
public:
    CAPTWriterPlan();
};

// An empty file name, no plan of plans or one without plans answer false and
// make no file. The name can come from a loaded archive: one with ".." or
// outside the folders output may go to fails the plan, naming it. The file is
// replaced only once the whole program is written. One run, one thread.
class EvaAPTWriterPlan : public EvaPlan
{
public:
    EvaAPTWriterPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
