#pragma once
#include <cstdint>

#include "plans/Framework/PlanBase.h"

class EntityArchive;

// The record of the plan classes that add nothing of their own to the plan:
// a class version, then the plan.
inline constexpr std::uint32_t kSimplePlanClassVersion = 1;

void WriteSimplePlan(EntityArchive& archive, CPlanBase& plan);
// Raises 5712 for a class version other than 1.
void ReadSimplePlan(EntityArchive& archive, CPlanBase& plan);

// A plan kind saved and loaded as the simple record. Locked like any entity.
class CSimplePlan : public CPlanBase
{
public:
    using CPlanBase::CPlanBase;

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // raises 5712 for another class version
};
