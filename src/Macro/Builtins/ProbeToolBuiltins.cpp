// The inspection probe and tool description built-ins. Probe shapes come
// from the probe definitions the program settings load once per process.
#include <iterator>

#include "Host/ProgramSettings.h"
#include "Macro/Builtins/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"

namespace {
void GetInspectionProbeDiameter(CMacroRuntimeContext& context, MList* result)
{
    const CString name = context.GetStringArgument(0);
    const CInspectionProbeDefinitions& probes = CProgramSettings::Instance().ProbeDefinitions();
    SetSingleValue<RealList>(result, probes.GetDiameter(context.Database(), name));
}

void GetInspectionProbeLength(CMacroRuntimeContext& context, MList* result)
{
    const CString name = context.GetStringArgument(0);
    const CInspectionProbeDefinitions& probes = CProgramSettings::Instance().ProbeDefinitions();
    SetSingleValue<RealList>(result, probes.GetLength(context.Database(), name));
}

// Catalogue tools carry no descriptions in this edition: the empty text, for
// any arguments.
void GetToolDescription(CMacroRuntimeContext&, MList* result)
{
    SetSingleValue<StringList>(result, CString());
}

const SSystemFunctionBinding kProbeToolBuiltins[] = {
    {"GetInspectionProbeDiameter", GetInspectionProbeDiameter, nullptr},
    {"GetInspectionProbeLength", GetInspectionProbeLength, nullptr},
    {"GetToolTipDescription", GetToolDescription, nullptr},
    {"GetToolHolderDescription", GetToolDescription, nullptr},
};

const CSystemFunctionRegistration kRegistration(kProbeToolBuiltins, std::size(kProbeToolBuiltins));
}  // namespace
