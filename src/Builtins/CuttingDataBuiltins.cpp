// The built-ins through which post programs and plan defaults read what a
// toolpath collection records of its cutting: the lengths travelled per kind
// of move, the feed rates, spindle, tool number and coolant, the tool's
// dimensions, and for a frag the toolpath it was cut from. They only read.
#include "Builtins/BuiltinFamilies.h"

#include <cstdint>

#include "Core/Exceptions.h"
#include "Core/ValueList.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Macro/BuiltinArguments.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathCollections.h"

namespace {
void SetRealValues(MList* result, const RealList& values)
{
    auto* list = dynamic_cast<RealList*>(result);
    if (!list)
        ThrowMacroRuntimeException(nullptr, 0);
    list->Clear();
    for (const double value : values.Elements())
        list->Add(value);
}

// The totals alone, by ascending move kind: a caller that needs to know
// which kind a total belongs to must know which kinds the toolpath has.
void GetCuttingMetrics(CMacroRuntimeContext& context, MList* result)
{
    CEntityDatabase& database = DatabaseOf(context);
    CEntityHolderR<CTessToolpathCollection> collection(&database, context.GetEntityArgument(0));
    RealList totals(false);
    collection->GetCuttingMetrics(database, totals);
    SetRealValues(result, totals);
}

// The collection is opened before the id is read, so a bad key is reported
// before a bad id list.
void GetCuttingParameterRealList(CMacroRuntimeContext& context, MList* result)
{
    CEntityHolderR<CTessToolpathCollection> collection(&DatabaseOf(context),
                                                       context.GetEntityArgument(0));
    SetRealValues(result, collection->GetCuttingParameterRealList(context.GetIntArgument(1)));
}

void GetCuttingParameterReal(CMacroRuntimeContext& context, MList* result)
{
    CEntityHolderR<CTessToolpathCollection> collection(&DatabaseOf(context),
                                                       context.GetEntityArgument(0));
    SetSingleValue<RealList>(result,
                             collection->GetCuttingParameterReal(context.GetIntArgument(1)));
}

void GetCuttingParameterInt(CMacroRuntimeContext& context, MList* result)
{
    CEntityHolderR<CTessToolpathCollection> collection(&DatabaseOf(context),
                                                       context.GetEntityArgument(0));
    SetSingleValue<IntList>(result, collection->GetCuttingParameterInt(context.GetIntArgument(1)));
}

void GetFragWholeKey(CMacroRuntimeContext& context, MList* result)
{
    CEntityHolderR<CToolpathFrag> frag(&DatabaseOf(context), context.GetEntityArgument(0));
    SetSingleValue<EntityList>(result, frag->toolpathKey);
}

const SSystemFunctionBinding kCuttingDataBuiltins[] = {
    {"GetCuttingMetrics", GetCuttingMetrics, nullptr},
    {"GetCuttingParameterRealList", GetCuttingParameterRealList, nullptr},
    {"GetCuttingParameterReal", GetCuttingParameterReal, nullptr},
    {"GetCuttingParameterInt", GetCuttingParameterInt, nullptr},
    {"GetFragWholeKey", GetFragWholeKey, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> CuttingDataBuiltinBindings()
{
    return kCuttingDataBuiltins;
}
