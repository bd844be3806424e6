#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "Macro/MacroFunction.h"
#include "Platform/CString.h"

// One built-in function: its declaration in the macro language (one prototype
// ending in ";"), its native handler and its optional argument check.
struct SystemFunctionEntry
{
    const char* declaration;
    SystemFunctionHandler handler;
    SystemFunctionCheck check;
};

inline constexpr std::size_t kSystemFunctionCount = 296;

// The built-in declarations in table order; constant for the program's life.
extern const char* const SystemFunctionDeclarations[kSystemFunctionCount];

// The handler and argument check of a built-in, by the name its declaration
// gives. Several names may share one handler.
struct SSystemFunctionBinding
{
    const char* name;
    SystemFunctionHandler handler;
    SystemFunctionCheck check;
};

// Binds a family of built-ins to their handlers. Each family hands its rows
// over through a function of its own, and the load registers every family,
// before any environment is built; a name bound twice is an internal fault.
void RegisterSystemFunctions(std::span<const SSystemFunctionBinding> bindings);

// The table every environment declares: each declaration with the handler
// registered for its name. A row nothing registered is bound to a handler of
// its own that raises the run-time error naming the built-in, so every row
// has a handler. Built on first use, after the load's registrations; then
// read-only, for any thread.
const SystemFunctionEntry* SystemFunctionTable();

// The function name of a declaration: the identifier before its "(".
CString SystemFunctionName(const char* declaration);

// The registered names that no declaration has: a misspelt binding, which
// would otherwise leave its built-in on the stand-in without a word.
std::vector<CString> UndeclaredSystemFunctionBindings();

// Whether the handler is the stand-in of a built-in whose handler is not
// written yet.
bool IsPendingSystemFunction(SystemFunctionHandler handler);
