// The built-ins that follow the links between plans: the entities bound to a
// plan's inputs or made as its outputs, and the range of a real parameter over
// plans or over the tessellation plans that feed a plan. They only read.
#include "Builtins/BuiltinFamilies.h"

#include <cstdint>
#include <optional>
#include <typeinfo>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "plans/Framework/EntityHolders.h"
#include "Builtins/PlanBuiltins.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanGroups.h"

namespace {
CEntityDatabase& DatabaseOf(CMacroRuntimeContext& context)
{
    CEntityDatabase* database = context.Database();
    if (!database)
        ThrowMacroRuntimeException(nullptr, 0);
    return *database;
}

CEntityKey FindRecordKey(const std::vector<CPlanIORecord>& records, std::int32_t id)
{
    for (const CPlanIORecord& record : records)
        if (record.parameterId == static_cast<std::uint32_t>(id))
            return record.key;
    return kNoEntity;
}

// A negative position is read as the unsigned number it is stored as, so it
// is as far out of range as a large one.
CEntityKey RecordKeyAt(const std::vector<CPlanIORecord>& records, std::int32_t index)
{
    const auto position = static_cast<std::uint32_t>(index);
    return position < records.size() ? records[position].key : kNoEntity;
}

template <bool Inputs> void GetPlanRecord(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey planKey = context.GetEntityArgument(0);
    const std::int32_t id = context.GetIntArgument(1);
    CEntityHolderR<CPlanBase> plan(&DatabaseOf(context), planKey);
    SetSingleValue<EntityList>(result,
                               FindRecordKey(Inputs ? plan->Inputs() : plan->Outputs(), id));
}

void GetPlanInputByIndex(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey planKey = context.GetEntityArgument(0);
    const std::int32_t index = context.GetIntArgument(1);
    CEntityHolderR<CPlanBase> plan(&DatabaseOf(context), planKey);
    SetSingleValue<EntityList>(result, RecordKeyAt(plan->Inputs(), index));
}

// Unlike its input twin, a null plan has no outputs rather than being an error.
void GetPlanOutputByIndex(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey planKey = context.GetEntityArgument(0);
    const std::int32_t index = context.GetIntArgument(1);
    CEntityKey output = kNoEntity;
    if (planKey != kNoEntity) {
        CEntityHolderR<CPlanBase> plan(&DatabaseOf(context), planKey);
        output = RecordKeyAt(plan->Outputs(), index);
    }
    SetSingleValue<EntityList>(result, output);
}

// The real value of a declared parameter, from the run's cache or evaluated
// and cached. A value the run cached as an int (an EvaluateI before) is the
// same number; one cached as anything else is the run-time error.
std::optional<double> DeclaredRealValue(EvaPlan& evaluator, std::int32_t id)
{
    double value = 0.0;
    try {
        if (evaluator.FindCachedRealParameter(id, value))
            return value;
    } catch (const std::bad_cast&) {
        int whole = 0;
        ReadCachedParameter([&] { evaluator.FindCachedIntParameter(id, whole); });
        return static_cast<double>(whole);
    }
    if (!evaluator.EvaluateRealParameter(id, value))
        return std::nullopt;
    evaluator.CacheRealParameter(id, value);
    return value;
}

// The smallest (or largest) value of the parameter over the plans that
// declare it and give it a value; the default when none does.
double InputRealRange(CMacroRuntimeContext& context, const EntityList& plans, std::int32_t id,
                      double fallback, bool largest)
{
    std::optional<double> range;
    for (const CEntityKey key : plans.Elements()) {
        if (key == kNoEntity)
            continue;
        EvaPlan& evaluator = GetPlanEvaluator(context, key);
        if (!evaluator.IsParameterDeclared(id))
            continue;
        const std::optional<double> value = DeclaredRealValue(evaluator, id);
        if (!value)
            continue;
        if (!range || (largest ? *value > *range : *value < *range))
            range = value;
    }
    return range.value_or(fallback);
}

template <bool Largest> void GetInputReal(CMacroRuntimeContext& context, MList* result)
{
    const auto* plans = AsEntityList(context.GetArgument(0));
    if (!plans)
        ThrowMacroRuntimeException(nullptr, 0);
    const std::int32_t id = context.GetIntArgument(1);
    const double fallback = context.GetRealArgument(2);
    SetSingleValue<RealList>(result, InputRealRange(context, *plans, id, fallback, Largest));
}

// The tessellation plans that feed the plan, gathered once per plan and run:
// a later query of the same run sees the plans the first one found.
const EntityList& SourceTessellationPlans(CMacroRuntimeContext& context, CEntityKey planKey)
{
    if (const EntityList* known = context.FindVisited(planKey))
        return *known;
    EntityList plans;
    CollectRecursiveInputPlans(DatabaseOf(context), planKey, plans);
    context.RememberVisited(planKey, plans);
    return *context.FindVisited(planKey);
}

template <bool Largest> void GetInputRecursiveReal(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey planKey = context.GetEntityArgument(0);
    const std::int32_t id = context.GetIntArgument(1);
    double value = context.GetRealArgument(2);
    if (planKey != kNoEntity)
        value =
            InputRealRange(context, SourceTessellationPlans(context, planKey), id, value, Largest);
    SetSingleValue<RealList>(result, value);
}

const SSystemFunctionBinding kPlanQueries[] = {
    {"GetPlanInput", GetPlanRecord<true>, nullptr},
    {"GetPlanInputByIndex", GetPlanInputByIndex, nullptr},
    {"GetPlanOutput", GetPlanRecord<false>, nullptr},
    {"GetPlanOutputByIndex", GetPlanOutputByIndex, nullptr},
    {"GetMinInputReal", GetInputReal<false>, nullptr},
    {"GetMaxInputReal", GetInputReal<true>, nullptr},
    {"GetMinInputRecursiveReal", GetInputRecursiveReal<false>, nullptr},
    {"GetMaxInputRecursiveReal", GetInputRecursiveReal<true>, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> PlanQueryBuiltinBindings()
{
    return kPlanQueries;
}
