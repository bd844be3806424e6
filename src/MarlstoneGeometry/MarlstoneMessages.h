#pragma once
#include <span>

#include "Core/MessageBlock.h"

// Ids of the kernel part loader's messages in the library's string table.
inline constexpr int kMsgMarlstoneCurveNotLoaded = 1259;
inline constexpr int kMsgMarlstoneFaceNotLoaded = 1260;
inline constexpr int kMsgMarlstoneSurfaceNotConverted = 1261;

std::span<const SMessageText> MarlstoneMessageTexts();
