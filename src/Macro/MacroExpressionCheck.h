#pragma once
#include "Platform/CString.h"

// Whether the text is exactly one macro expression: not empty, brackets
// closed in order, and no statement, block end or keyword that would let it
// end the function it is pasted into ("... { return <text>; }") and define
// code of its own. Texts from files, settings and macros are checked by it
// before they are compiled. Any thread; it touches no environment.
bool IsOneMacroExpression(const CString& text);
