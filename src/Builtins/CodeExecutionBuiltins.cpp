// The Execute built-ins: the value of a macro expression built at run time,
// compiled into the running environment as a temporary function.
#include "Builtins/BuiltinFamilies.h"

#include "Core/Exceptions.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/RuntimeContext.h"

namespace {
// The text read as a singlet before anything compiles; a text that does not
// compile, or a call that does not run to its end, is the run-time error. An
// error raised by the running text passes through unchanged.
template <const char* TypeWord> void Execute(CMacroRuntimeContext& context, MList* result)
{
    const CString code = context.GetStringArgument(0);
    if (!context.ExecuteCode(result, code, TypeWord))
        ThrowMacroRuntimeException(nullptr, 0);
}

constexpr char kBool[] = "bool";
constexpr char kInt[] = "int";
constexpr char kIntList[] = "intList";
constexpr char kReal[] = "real";
constexpr char kRealList[] = "realList";
constexpr char kString[] = "string";
constexpr char kStringList[] = "stringList";

const SSystemFunctionBinding kCodeExecutionBuiltins[] = {
    {"ExecuteB", Execute<kBool>, nullptr},        {"ExecuteI", Execute<kInt>, nullptr},
    {"ExecuteIL", Execute<kIntList>, nullptr},    {"ExecuteR", Execute<kReal>, nullptr},
    {"ExecuteRL", Execute<kRealList>, nullptr},   {"ExecuteS", Execute<kString>, nullptr},
    {"ExecuteSL", Execute<kStringList>, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> CodeExecutionBuiltinBindings()
{
    return kCodeExecutionBuiltins;
}
