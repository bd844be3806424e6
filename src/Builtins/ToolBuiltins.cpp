// The tool built-ins that the default name expressions of the tool
// parameters call.
#include "Builtins/BuiltinFamilies.h"

#include "Core/Exceptions.h"
#include "Core/ValueList.h"
#include "Machining/Tools/ToolDefinitions.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"

namespace {
void GetCutterTypeName(CMacroRuntimeContext& context, MList* result)
{
    SetSingleValue<StringList>(result, CutterTypeName(context.GetIntArgument(0)));
}

// The flute length plus the height of the body's last point; a body that is
// not a list of pairs is a run-time error.
void GetBodyLengthFromDefinition(CMacroRuntimeContext& context, MList* result)
{
    const auto* body = dynamic_cast<const RealList*>(context.GetArgument(0));
    if (!body || body->Elements().size() % 2 != 0)
        ThrowMacroRuntimeException(nullptr, 0);
    const double fluteLength = context.GetRealArgument(1);
    const double top = body->Elements().empty() ? 0.0 : body->Elements().back();
    SetSingleValue<RealList>(result, fluteLength + top);
}

const SSystemFunctionBinding kToolBuiltins[] = {
    {"GetCutterTypeName", GetCutterTypeName, nullptr},
    {"GetBodyLengthFromDefinition", GetBodyLengthFromDefinition, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> ToolBuiltinBindings()
{
    return kToolBuiltins;
}
