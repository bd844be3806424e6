#pragma once
#include <cstdint>

#include "plans/Framework/PlanBase.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

class EntityArchive;

// The base of every machining plan. It holds nothing beyond the plan base;
// its archive part is a version word of its own in front of the shared plan
// part, so that plans saved by the previous version of the machining
// parameter sets are brought up to date as they load. A plan object is
// reached through the database's references only.
class CMachiningBasePlan : public CPlanBase
{
public:
    static constexpr std::int32_t kArchiveVersion = 5;
    // Plans of this version stored the shaft profile limits as radii.
    static constexpr std::int32_t kRadiusLimitsVersion = 4;

    CMachiningBasePlan() : CPlanBase(kKindMachiningBase) {}
    explicit CMachiningBasePlan(std::int32_t kind) : CPlanBase(kind) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    // For derived classes, after their own version word. Any version but 4
    // and 5 raises 5712 before anything of the plan part is read.
    static EntityArchive& ReadMachiningPlan(EntityArchive& archive, CMachiningBasePlan& plan);
};
