#pragma once
#include <cfenv>
#include <cstddef>
#include <new>

// Turns the hardware faults of the calling thread into exceptions for as
// long as it lives. Every exported call and every worker-thread entry opens
// one for its duration:
// - the invalid-operation, divide-by-zero and overflow traps are enabled
//   after the floating-point status is cleared;
// - SIGFPE and SIGSEGV raised by the thread's own instructions get a crash
//   report and become CStructuredException, with the exception codes of the
//   system's records (EXCEPTION_FLT_DIVIDE_BY_ZERO for a float division by
//   zero, EXCEPTION_ACCESS_VIOLATION for a bad memory access);
// - the out-of-memory handler is the new handler.
// Closing the guard restores the caller's floating-point environment; the
// last guard of the process puts the caller's signal handlers and new
// handler back. Guards nest and may be open on several threads at once; a
// guard is closed on the thread that opened it.
class CFaultGuard
{
public:
    CFaultGuard();
    ~CFaultGuard();
    CFaultGuard(const CFaultGuard&) = delete;
    CFaultGuard& operator=(const CFaultGuard&) = delete;

private:
    fenv_t m_environment;
};

// Whether the calling thread is inside a guard.
bool IsFaultGuarded();

// The out-of-memory handler: writes the memory map and the failed request
// to the debugger's output and answers 0: the allocation is not retried.
int OutOfMemoryHandler(std::size_t size);
// The same as the new handler of the standard library, which cannot tell
// the size: after the diagnosis it throws std::bad_alloc.
void OutOfMemoryNewHandler();

// The two owners of the process's fault signal handler: the crash report
// filter of the load sequence and the guards. Each saves the handlers it
// found and puts them back; a fault no guard catches is handed on to the
// first of those that is not the library's own.
enum class EFaultSignalOwner
{
    crashReportFilter,
    faultGuard,
};
void InstallFaultSignals(EFaultSignalOwner owner);
void RestoreFaultSignals(EFaultSignalOwner owner);
