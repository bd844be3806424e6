#pragma once
#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"

// A warning line of a geometry kernel on the calling thread's database
// context, for what a kernel cannot compute and answers with a fallback.
inline CLogFilePtr KernelWarning()
{
    return CLogFilePtr(kLogKernelCategory | kLogWarning, GetThreadLogContext());
}
