#pragma once
#include "Core/MessageBlock.h"

// Ids of the messages of the host and post-program built-ins.
inline constexpr int kMsgToleranceNotPositive = 4061;  // %s: the tolerance
inline constexpr int kMsgIterationsZero = 4063;
inline constexpr int kMsgFolderNotAbsolute = 4064;   // %s: the folder
inline constexpr int kMsgFolderMissing = 4065;       // %s: the folder
inline constexpr int kMsgSettingNotWritten = 4066;   // %s: the setting
inline constexpr int kMsgLogLevelOutOfRange = 4067;  // %d: the level

// The texts of these ids, registered at load.
std::span<const SMessageText> PostBuiltinMessageTexts();
