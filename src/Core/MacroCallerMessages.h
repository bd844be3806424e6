#pragma once

// The count of a run-time error's callers past the ones it names, after them.
inline constexpr int kMsgMacroMoreCallers = 4046;  // %d: the callers not told
