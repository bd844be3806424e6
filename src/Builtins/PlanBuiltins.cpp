/*
 * Gives a macro run its evaluator for a plan and steps from a plan to the one that feeds it. An
 * evaluator is built on the first request and kept in the run context, so later reads share its
 * cached values. The chain step gets evaluators through a callback, so it needs no run context
 * itself.
 */
#include "Builtins/PlanBuiltins.h"

#include <cstdint>
#include <memory>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Macro/RuntimeContext.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

namespace {
constexpr std::int32_t kParamSourcePlan = 6841;
constexpr std::int32_t kParamMachiningPassesIn = 7088;

// The run holds its plan evaluators without knowing plans.
class CRunPlanEvaluator final : public CMacroRunPlan
{
public:
    CRunPlanEvaluator(CEntityDatabase& database, CEntityKey plan) : evaluator(database, plan) {}

    EvaPlan evaluator;
};
}  // namespace

EvaPlan& GetPlanEvaluator(CMacroRuntimeContext& context, CEntityKey plan)
{
    // Held by reference, so filling it below stores the evaluator in the context for the next
    // call.
    std::unique_ptr<CMacroRunPlan>& slot = context.PlanEvaluatorSlot(plan);
    if (!slot) {
        if (!context.Database())
            ThrowMacroRuntimeException(nullptr, 0);
        slot = std::make_unique<CRunPlanEvaluator>(*context.Database(), plan);
    }
    // The cast is unchecked and holds only while slots are filled with this class alone.
    return static_cast<CRunPlanEvaluator&>(*slot).evaluator;
}

CEntityKey NextInSourceChain(CEntityDatabase& database, CEntityKey plan,
                             const std::function<EvaPlan&(CEntityKey)>& evaluatorOf)
{
    if (database.GetEntityStore().GetEntityType(plan) == kTypeMetaPlan) {
        CEntityHolderR<CPlanBase> meta(&database, plan);
        for (const CPlanIORecord& input : meta->Inputs())
            if (input.parameterId == static_cast<std::uint32_t>(kParamSourcePlan))
                return input.key;
        return kNoEntity;
    }
    EvaPlan& evaluator = evaluatorOf(plan);
    if (!evaluator.IsParameterDeclared(kParamMachiningPassesIn))
        return kNoEntity;
    // Stays null, which ends the chain, when the read below sets nothing.
    CEntityKey next = kNoEntity;
    ReadCachedParameter([&] { evaluator.TryGetEntityKeyParameter(kParamMachiningPassesIn, next); });
    return next;
}
