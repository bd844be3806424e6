#pragma once

// %s, %d, %s: the settings file, the line's number, its text
inline constexpr int kMsgSettingsLineUnreadable = 4107;
