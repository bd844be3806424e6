#include "Macro/RunMacroFile.h"

#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroFunction.h"
#include "Macro/MacroMessages.h"
#include "Macro/MacroSymbol.h"
#include "Macro/RuntimeContext.h"

bool RunMacroFile(CEntityDatabase* database, const CString& path, const CString& functionName,
                  CEntityKey target, EntityList& inputs, EntityList& result,
                  IMacroMessageSink* sink, const std::atomic<bool>* cancel)
{
    EntityList targets(false);
    targets.Add(target);
    CMacroEnvironment environment(database, sink);
    // A file that parsed only once its scan passed over a mistake (an include
    // not found, a comment without its end, an invalid escape, a name
    // declared twice) is not run: what would run is not what the user wrote.
    if (!environment.CompileFile(path) || environment.ScanErrorsTold())
        return false;
    // The units as the run starts; an index other than inches is millimetres.
    const std::int32_t units = LengthUnitIndex.load() == 1 ? 1 : 0;
    CMacroRuntimeContext context(environment, database, units,
                                 CMacroRuntimeContext::kSkipInitialisers);
    context.SetCancelFlag(cancel);
    try {
        context.RunInitialisers();
    } catch (const CMacroTerminateException&) {
        return false;
    }
    CMacroFunction* function = environment.FindFunctionByName(functionName);
    if (!function) {
        environment.Error(MessageText(kMsgRunFunctionMissing, path.c_str(), functionName.c_str(),
                                      functionName.c_str()));
        return false;
    }
    MList* const arguments[] = {&targets, &inputs};
    if (!context.FitsSignature(*function, &result, arguments)) {
        const CMacroSymbol& symbol = function->Symbol();
        environment.ErrorAt(
            MessageText(kMsgRunFunctionSignature, functionName.c_str(), functionName.c_str()),
            symbol.sourceName, symbol.sourceLine);
        return false;
    }
    return context.CallFunctionObject(function, &result, arguments);
}
