/*
 * Sets up a passes plan and linking plans over it in one database, for tests of linking
 * parameters. A passes plan comes from a recipe that runs the machining parameter set and then the
 * test's extra rows, while a linking plan is created by its type number and bound to the passes
 * through its MachiningPasses input. SOverPasses bundles one such pair and adds editing,
 * validation and output creation.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>
#include <stdexcept>
#include <string>

#include "Database/MemoryArchive.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Linking/GeneralLinkerPlan.h"
#include "plans/MachiningParameters/GroupPlanFixture.h"

inline constexpr std::int32_t kStaggerPassesBetweenLevels = 8039;

// A passes plan of a kind, made by the machining parameter driver, and the
// linking plans made over it, in one database.
struct SLinkingDatabase : SRecipeDatabase
{
    // The passes plan of the kind with the driver's set and the extra rows.
    CEntityKey MakePasses(std::int32_t kind, PlanRecipe extra = nullptr)
    {
        // The extra recipe runs after the set, so it can replace defaults. The kind goes in twice:
        // once to choose the declarations, once as the type the plan is stored under.
        return Make(Driven(kind, std::move(extra)), kind);
    }

    CEntityKey MakeLinking(std::int32_t kind, CEntityKey passes)
    {
        CEntityKey key = kNoEntity;
        // Throwing ends the test here, before an empty key can be bound or evaluated.
        if (!database.CreateEntity(static_cast<std::uint32_t>(kind), key))
            throw std::runtime_error("no linking plan of kind " + std::to_string(kind));
        BindInput(key, MachParam::MachiningPasses, passes);
        return key;
    }

    bool Enabled(CEntityKey key, std::int32_t id)
    {
        // A new evaluator per call, so an edit made between two calls is seen. A failed evaluation
        // throws, which keeps it apart from a parameter that is really disabled.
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
    // Both parameters must be declared by the time this runs, because the result of FindParameter
    // is used unchecked.
    return [stacked](CPlanBase& plan) {
        plan.FindParameter(MachParam::MachStepover)->defaultText = "3";
        plan.FindParameter(MachParam::StackedPasses)->defaultText = stacked ? "true" : "false";
    };
}

// The passes plan's parameters of the type, declared first when the
// driver's set lacks them.
inline PlanRecipe Declared(const CMacroType& type, std::int32_t unitKind,
                           std::initializer_list<std::pair<std::int32_t, const char*>> values)
{
    // The list's own array ends with the caller's expression, but the recipe may run later, so the
    // pairs are copied. The texts are copied as pointers and have to live on, as string literals
    // do.
    std::vector<std::pair<std::int32_t, const char*>> kept(values);
    return [type, unitKind, kept](CPlanBase& plan) {
        for (const auto& [id, text] : kept) {
            plan.DeclareParameter(id, type, unitKind, text, "true", "true", "Set.", 0);
            plan.FindParameter(id)->defaultText = text;
        }
    };
}

inline PlanRecipe Reals(std::initializer_list<std::pair<std::int32_t, const char*>> values)
{
    return Declared(MachType::Real, kUnitDistance, values);
}

struct SOverPasses
{
    SOverPasses(std::int32_t linkingKind, std::int32_t passesKind, PlanRecipe passesRows = nullptr)
        : passes(plans.MakePasses(passesKind, std::move(passesRows))),
          plan(plans.MakeLinking(linkingKind, passes))
    {
    }

    void Set(std::initializer_list<std::pair<std::int32_t, const char*>> texts)
    {
        for (const auto& [id, text] : texts)
            plans.SetText(plan, id, text);
    }

    bool Runs()
    {
        EvaPlan evaluator(plans.database, plan);
        return evaluator.ValidateParameters();
    }

    // Has the linking plan create its outputs and gives back, in the plan's order, the parameter
    // id and stored entity type of each.
    std::vector<std::pair<std::uint32_t, std::int32_t>> Outputs()
    {
        {
            // The evaluator is opened over the passes, not over the linking plan being edited. The
            // block ends it before the plan is read again.
            EvaPlan evaluator(plans.database, passes, EvaPlan::SInteractive{});
            plans.Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(evaluator)); });
        }
        std::vector<std::pair<std::uint32_t, std::int32_t>> outputs;
        CEntityHolderR<CPlanBase> read(&plans.database, plan);
        for (const CPlanIORecord& output : read->Outputs())
            outputs.emplace_back(output.parameterId,
                                 plans.database.GetEntityStore().GetEntityType(output.key));
        return outputs;
    }

    // Must stay the first member: the two keys are initialised by calls on it.
    SLinkingDatabase plans;
    CEntityKey passes;
    CEntityKey plan;
};

// Copies the first words of the archive in the machine's byte order. The archive must hold at
// least count times 4 bytes.
inline std::vector<std::int32_t> Words(const CMemoryEntityArchive& archive, std::size_t count)
{
    std::vector<std::int32_t> words(count);
    std::memcpy(words.data(), archive.Bytes().data(), count * 4);
    return words;
}
