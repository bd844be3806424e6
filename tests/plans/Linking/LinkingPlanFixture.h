#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "plans/Linking/GeneralLinkerPlan.h"
#include "plans/MachiningParameters/GroupPlanFixture.h"

inline constexpr std::int32_t kRasterPasses = 5124;
inline constexpr std::int32_t kStaggerPassesBetweenLevels = 8039;

// A passes plan of a kind, made by the machining parameter driver, and the
// linking plans made over it, in one database.
struct SLinkingDatabase : SRecipeDatabase
{
    // The passes plan of the kind with the driver's set and the extra rows.
    CEntityKey MakePasses(std::int32_t kind, PlanRecipe extra = nullptr)
    {
        return Make(Driven(kind, std::move(extra)), kind);
    }

    CEntityKey MakeLinking(std::int32_t kind, CEntityKey passes)
    {
        CEntityKey key = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kind), key))
            throw std::runtime_error("no linking plan of kind " + std::to_string(kind));
        BindInput(key, MachParam::MachiningPasses, passes);
        return key;
    }

    bool Enabled(CEntityKey key, std::int32_t id)
    {
        EvaPlan evaluator(database, key, EvaPlan::SInteractive{});
        bool enabled = false;
        if (!evaluator.EvaluateBoolFunction(evaluator.FindDefinition(id).GetEnabledName(), enabled))
            throw std::runtime_error("no enabled value for " + std::to_string(id));
        return enabled;
    }
};

// Stacked or not, at a stepover of 3.
inline PlanRecipe RasterPassRows(bool stacked)
{
    return [stacked](CPlanBase& plan) {
        plan.FindParameter(MachParam::MachStepover)->defaultText = "3";
        plan.FindParameter(MachParam::StackedPasses)->defaultText = stacked ? "true" : "false";
    };
}
