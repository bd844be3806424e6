#pragma once
#include "Platform/CString.h"

class CMacroRuntimeContext;
class MList;
struct CMacroSymbol;

// A built-in refused its arguments or its setting for a reason of its own. It
// is a macro run-time error, so whoever catches those catches it too, but its
// text is the message given, formatted printf-style from the table.
[[noreturn]] void ThrowBuiltinFailure(int messageId, ...);
// The macro run-time error at a call's source name (may be null) and line,
// followed by the message given as the reason.
[[noreturn]] void ThrowBuiltinFailureAtCall(const char* sourceName, int line, int messageId, ...);
// The same, placed at the user's call of the included helper that made the
// failing call: that call is not told again among the callers.
[[noreturn]] void ThrowBuiltinFailureAtUserCall(const char* sourceName, int line, int messageId,
                                                ...);

// An operand that holds no value where one is read: a variable is named, so
// that the user knows which one to give a value; anything else (a call that
// gave nothing) is the run-time error without place. Either is placed at its
// statement on the way out. Called off the common path only.
[[noreturn, gnu::cold]] void RaiseNoValue(const CMacroSymbol* variable);
// The same for a list that is not one value of its class: only an empty list
// is a value not yet given.
[[noreturn, gnu::cold]] void RaiseNotOneValue(const MList* list, const CMacroSymbol* variable);

// The file a path text from a macro names: "\" read as a separator, made
// absolute against the current folder.
CString ResolveMacroFilePath(const CString& path);

// One information line on the run's log naming a file a built-in changes.
void LogFileAccess(const CMacroRuntimeContext& context, const char* what, const CString& path);
