#pragma once
#include <atomic>

#include "Core/ValueList.h"
#include "Core/EntityKey.h"
#include "Platform/CString.h"

class CEntityDatabase;
class IMacroMessageSink;

// Compiles a macro file into a fresh environment and calls the named
// function with the target list (exactly one key, kNoEntity without a
// target) and the inputs; its value is written into result. True when the
// file compiled, its scan told no error, and the function was found, fits
// and ran to its end. A
// run-time error passes on to the caller after everything of the run is torn
// down. cancel, when given, stops the run at its next loop pass or call.
bool RunMacroFile(CEntityDatabase* database, const CString& path, const CString& functionName,
                  CEntityKey target, EntityList& inputs, EntityList& result,
                  IMacroMessageSink* sink = nullptr, const std::atomic<bool>* cancel = nullptr);
