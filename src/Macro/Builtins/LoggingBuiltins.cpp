// The logging and assertion built-ins: log lines of a chosen level and a
// stop on a failed assertion.
#include <iterator>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Macro/Builtins/BuiltinFailure.h"
#include "Macro/Builtins/PostBuiltinMessages.h"
#include "Macro/Builtins/SystemFunctionTable.h"
#include "Macro/RuntimeContext.h"

namespace {
// The levels a log line has a prefix for; the level word carries category
// flags above them, which a macro must not set by accident.
constexpr std::int32_t kLowestLogLevel = 0;
constexpr std::int32_t kHighestLogLevel = kLogError;

void Assert(CMacroRuntimeContext& context, MList*)
{
    if (!context.GetBoolArgument(0))
        ThrowMacroRuntimeException(nullptr, 0);
}

void LogFile(CMacroRuntimeContext& context, MList*)
{
    const std::int32_t level = context.GetIntArgument(0);
    const CString text = context.GetStringArgument(1);
    if (level < kLowestLogLevel || level > kHighestLogLevel)
        ThrowBuiltinFailure(kMsgLogLevelOutOfRange, level);
    CLogFilePtr(level, context.Database()).AppendString(text);
}

const SSystemFunctionBinding kLoggingBuiltins[] = {
    {"Assert", Assert, nullptr},
    {"LogFile", LogFile, nullptr},
};

const CSystemFunctionRegistration kRegistration(kLoggingBuiltins, std::size(kLoggingBuiltins));
}  // namespace
