#pragma once
#include "Core/Exceptions.h"

// A run-time error leaving the call at name and line on its way out: an
// error raised with no place (a built-in's, an operand's) fails at the call;
// one that has a place passed through a user function, whose caller the call
// is, told after it. A built-in's call is its own place, never a caller.
inline void LeaveMacroCall(CMacroRuntimeException& error, const char* name, int line, bool builtin)
{
    if (!error.Name())
        error.Locate(name, line);
    else if (!builtin)
        error.AddCaller(name, line);
}
