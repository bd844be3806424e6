#pragma once
#include <string_view>

// The debugger's side of the process: whether one is attached, its output
// channel and a break into it. Any thread may call these.

bool IsDebuggerPresent();
// Text for the debugger's eyes: written to standard error while a debugger
// is attached, dropped otherwise.
void OutputDebugText(std::string_view text);
// Stops in the attached debugger; nothing without one.
void BreakIntoDebugger();
