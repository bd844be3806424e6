#include "Builtins/PlanBuiltins.h"

#include <memory>

#include "Macro/RuntimeContext.h"
#include "plans/Framework/EvaPlan.h"

namespace {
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
    std::unique_ptr<CMacroRunPlan>& slot = context.PlanEvaluatorSlot(plan);
    if (!slot) {
        if (!context.Database())
            ThrowMacroRuntimeException(nullptr, 0);
        slot = std::make_unique<CRunPlanEvaluator>(*context.Database(), plan);
    }
    return static_cast<CRunPlanEvaluator&>(*slot).evaluator;
}
