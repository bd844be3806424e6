#pragma once
#include "Platform/CString.h"

class CMacroRuntimeContext;

// A built-in refused its arguments or its setting for a reason of its own. It
// is a macro run-time error, so whoever catches those catches it too, but its
// text is the message given, formatted printf-style from the table.
[[noreturn]] void ThrowBuiltinFailure(int messageId, ...);
// The macro run-time error at a call's source name (may be null) and line,
// followed by the message given as the reason.
[[noreturn]] void ThrowBuiltinFailureAtCall(const char* sourceName, int line, int messageId, ...);

// The file a path text from a macro names: "\" read as a separator, made
// absolute against the current folder.
CString ResolveMacroFilePath(const CString& path);

// One information line on the run's log naming a file a built-in changes.
void LogFileAccess(const CMacroRuntimeContext& context, const char* what, const CString& path);
