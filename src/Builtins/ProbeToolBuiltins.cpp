// The inspection probe and tool description built-ins. Probe shapes come
// from the process's probe table, read once per process.
#include "Builtins/BuiltinFamilies.h"

#include <iterator>

#include "Core/Exceptions.h"
#include "Core/ValueList.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "plans/DataExchange/InspectionProbeTable.h"

namespace {
void GetInspectionProbeHolderDefinition(CMacroRuntimeContext& context, MList* result)
{
    const CString name = context.GetStringArgument(0);
    auto* holder = AsRealList(result);
    if (!holder)
        ThrowMacroRuntimeException(nullptr, 0);
    const CInspectionProbeTable& probes = InspectionProbes();
    RealList values;
    probes.GetHolderDefinition(context.Database(), name, values);
    for (const double value : values.Elements())
        holder->Add(value);
}

void GetInspectionProbeDiameter(CMacroRuntimeContext& context, MList* result)
{
    const CString name = context.GetStringArgument(0);
    const CInspectionProbeTable& probes = InspectionProbes();
    SetSingleValue<RealList>(result, probes.GetDiameter(context.Database(), name));
}

void GetInspectionProbeLength(CMacroRuntimeContext& context, MList* result)
{
    const CString name = context.GetStringArgument(0);
    const CInspectionProbeTable& probes = InspectionProbes();
    SetSingleValue<RealList>(result, probes.GetLength(context.Database(), name));
}

// Catalogue tools carry no descriptions in this edition: the empty text, for
// any arguments.
void GetToolDescription(CMacroRuntimeContext&, MList* result)
{
    SetSingleValue<StringList>(result, CString());
}

const SSystemFunctionBinding kProbeToolBuiltins[] = {
    {"GetInspectionProbeHolderDefinition", GetInspectionProbeHolderDefinition, nullptr},
    {"GetInspectionProbeDiameter", GetInspectionProbeDiameter, nullptr},
    {"GetInspectionProbeLength", GetInspectionProbeLength, nullptr},
    {"GetToolTipDescription", GetToolDescription, nullptr},
    {"GetToolHolderDescription", GetToolDescription, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> ProbeToolBuiltinBindings()
{
    return kProbeToolBuiltins;
}
