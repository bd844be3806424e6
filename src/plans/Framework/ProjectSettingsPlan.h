#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

// The plan through which a project's settings change: its parameters mirror
// the database's project settings, their defaults read the current settings,
// and running it writes the values back. It has no outputs. A plan of the
// kind runs on a thread of its own as soon as a macro makes it.
class CProjectSettingsPlan : public CPlanBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CProjectSettingsPlan();

    void Save(EntityArchive& archive) override;
    // Class version 1 only; any other raises 5712.
    void Load(EntityArchive& archive) override;
};

// Applies its plan to the database's project settings.
class EvaProjectSettingsPlan : public EvaPlan
{
public:
    EvaProjectSettingsPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
