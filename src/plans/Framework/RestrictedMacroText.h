#pragma once
#include <initializer_list>

#include "Platform/CString.h"

class CPlanBase;

// Whether macro text that a plan carries (and archives bring along) keeps
// to what it is for: compiled in a scratch environment that declares only
// the named built-ins and prototypes of the plan's parameter functions, it
// must compile, may define no function or global but those named, and may
// give no parameter function a body. Text that passes can then be compiled
// into the plan's own environment without redefining anything there or
// reaching a built-in with effects. error receives the first compile
// message, or a line saying what the text defined. Any thread.
bool CheckRestrictedMacroText(const CPlanBase& plan, const CString& text,
                              std::initializer_list<const char*> builtins,
                              std::initializer_list<const char*> definable, CString& error);
