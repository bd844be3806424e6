#pragma once
#include <cstdint>

#include "Core/Exceptions.h"

// Crash reports: a short UTF-16LE text appended for every hardware fault to
// "<executable name>.RPT" beside the host executable, or in the temporary
// folder when that folder cannot be written. While the library is loaded the
// report filter handles the fault signals of the process: a fault outside a
// guarded call gets its report and then goes on to the handler that was
// there before (by default the system's: the process ends). Reports are
// written with async-signal-safe calls only, each with one appending write,
// so two faults at the same moment give two whole reports.

// Installs the report filter (once, by the load sequence) and fixes the
// report path from the host executable's path.
void InstallCrashReportFilter();
// Puts back the handlers that were there before the filter.
void RestoreCrashReportFilter();
bool IsCrashReportFilterInstalled();

// Appends one report for the fault. Safe inside a signal handler.
void WriteCrashReport(const SExceptionRecord& record);

// The report file of a host executable: its path with ".RPT" in place of
// its extension, or that name in the temporary folder when the executable's
// folder cannot be written.
CString CrashReportPathFor(const CString& executable);

// The report file; moving it serves hosts and tests that want reports
// elsewhere. Not to be called while a fault may be reported.
const char* CrashReportPath();
void SetCrashReportPath(const char* path);

// The report's name for an exception code (ACCESS_VIOLATION for 0xC0000005),
// or the empty text for a code outside its table.
const char* GetExceptionCodeName(std::uint32_t code);

// The 1-based number of the loadable segment of the module that holds
// address, and the address's offset in it; false when the module is not
// known (name empty) or no segment covers it (name kept). nameBuffer
// receives the module's file name. Safe inside a signal handler.
bool GetFaultModuleAndSection(std::uintptr_t address, char* nameBuffer, std::size_t bufferSize,
                              std::uint32_t& section, std::uintptr_t& offset);
