#pragma once
#include <cstddef>

#include "Macro/MacroFunction.h"

// One built-in function: its declaration in the macro language (one prototype
// ending in ";"), its native handler and its optional argument check.
struct SystemFunctionEntry
{
    const char* declaration;
    SystemFunctionHandler handler;
    SystemFunctionCheck check;
};

inline constexpr std::size_t kSystemFunctionCount = 295;

// The built-in table in declaration order; constant for the program's life.
// Placeholder: no row has its native handler or argument check yet, so a call
// of any built-in raises "This built-in function has no native handler yet.".
extern const SystemFunctionEntry SystemFunctionTable[kSystemFunctionCount];
