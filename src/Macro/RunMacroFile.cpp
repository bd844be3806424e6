#include "Macro/RunMacroFile.h"

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroFunction.h"
#include "Macro/RuntimeContext.h"

bool RunMacroFile(CEntityDatabase* database, const CString& path, const CString& functionName,
                  CEntityKey target, EntityList& inputs, EntityList& result,
                  IMacroMessageSink* sink, const std::atomic<bool>* cancel)
{
    EntityList targets(false);
    targets.Add(target);
    CMacroEnvironment environment(database, sink);
    if (!environment.CompileFile(path))
        return false;
    // Placeholder: the program's distance-units setting is not read yet; 0 is
    // the default units.
    CMacroRuntimeContext context(environment, database, 0, CMacroRuntimeContext::kSkipInitialisers);
    context.SetCancelFlag(cancel);
    try {
        context.RunInitialisers();
    } catch (const CMacroTerminateException&) {
        return false;
    }
    return context.CallFunction(functionName, &result, {&targets, &inputs});
}
