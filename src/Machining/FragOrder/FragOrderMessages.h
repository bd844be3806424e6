#pragma once
#include <cstdint>
#include <span>

#include "Core/MessageBlock.h"
#include "Platform/CString.h"

// Ids of the frag orderers' messages in the library's string table.

inline constexpr int kMsgDrillHolesDifferentDepths = 1085;
inline constexpr int kMsgForbiddenFragsWritten = 5995;

// The texts of these ids, registered at load.
std::span<const SMessageText> FragOrderMessageTexts();

// The warning of a finished order that wrote frags still blocked.
CString FormatForbiddenFragsWarning(std::uint64_t count);
