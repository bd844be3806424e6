// The assertion and log-line built-ins.
#include "Builtins/BuiltinFamilies.h"

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Database/EntityDatabase.h"
#include "Macro/BuiltinFailure.h"
#include "Builtins/PostBuiltinMessages.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/RuntimeContext.h"

namespace {
void Assert(CMacroRuntimeContext& context, MList*)
{
    if (!context.GetBoolArgument(0))
        ThrowMacroRuntimeException(nullptr, 0);
}

// One line of the severity on the run's database log; without a sink the
// line is dropped. Only the levels with a prefix: the level word carries
// category flags above them, which a macro must not set by accident.
void LogFile(CMacroRuntimeContext& context, MList*)
{
    const std::int32_t severity = context.GetIntArgument(0);
    const CString text = context.GetStringArgument(1);
    if (severity < 0 || severity > kLogError)
        ThrowBuiltinFailure(kMsgLogLevelOutOfRange, severity);
    CLogFilePtr(severity, context.Database()).AppendString(text);
}

const SSystemFunctionBinding kLogBuiltins[] = {
    {"Assert", Assert, nullptr},
    {"LogFile", LogFile, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> LogBuiltinBindings()
{
    return kLogBuiltins;
}
