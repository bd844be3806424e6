// The performance logging built-ins: they switch the plan queue's timing on
// and off, name the summary file and ask for the system report. The queue of
// the run's database collects the rows and writes the file.
#include "Builtins/BuiltinFamilies.h"

#include <cstdint>

#include "Core/Exceptions.h"
#include "Core/Paths.h"
#include "Database/EntityDatabase.h"
#include "Macro/BuiltinFailure.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/RuntimeContext.h"
#include "plans/Framework/PlanScheduler.h"

namespace {
CPlanScheduler& RunQueue(const CMacroRuntimeContext& context)
{
    if (!context.Database())
        ThrowMacroRuntimeException(nullptr, 0);
    return context.Database()->GetPlanScheduler();
}

void LoggingStart(CMacroRuntimeContext& context, MList*)
{
    const bool textMode = context.GetBoolArgument(0);
    RunQueue(context).StartTiming(textMode);
}

void LoggingFull(CMacroRuntimeContext& context, MList*)
{
    const std::int32_t depth = context.GetIntArgument(0);
    RunQueue(context).SetFullLogging(depth);
}

void LoggingFinish(CMacroRuntimeContext& context, MList*)
{
    RunQueue(context).StopTiming();
}

// A bare file name goes into the project directory, joined with a separator
// so that the file lands inside that folder and not beside it under a longer
// name; a name with a folder is read as the macro gives it.
void LoggingSummarise(CMacroRuntimeContext& context, MList*)
{
    const CString name = context.GetStringArgument(0);
    CPlanScheduler& queue = RunQueue(context);
    CString path = name;
    if (name.find_first_of("\\/") == CString::npos) {
        const CString folder = context.Database()->GetProjectSettings().projectDirectory;
        if (!folder.empty())
            path = JoinPath(folder, name);
    }
    path = ResolveMacroFilePath(path);
    LogFileAccess(context, "Performance summary: ", path);
    queue.SetSummaryFile(path);
}

void LoggingGetSystemInfo(CMacroRuntimeContext& context, MList*)
{
    RunQueue(context).CaptureSystemInformation();
}

const SSystemFunctionBinding kLoggingBuiltins[] = {
    {"LoggingStart", LoggingStart, nullptr},
    {"LoggingFull", LoggingFull, nullptr},
    {"LoggingFinish", LoggingFinish, nullptr},
    {"LoggingSummarise", LoggingSummarise, nullptr},
    {"LoggingGetSystemInfo", LoggingGetSystemInfo, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> LoggingBuiltinBindings()
{
    return kLoggingBuiltins;
}
