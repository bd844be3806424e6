#pragma once
#include <span>

#include "Core/MessageBlock.h"

// Ids of the native database reader's messages in the library's string table.
inline constexpr int kMsgKVColourName = 4303;
inline constexpr int kMsgKVPctrimMissing = 4335;
inline constexpr int kMsgKVPCurveSurfaceMissing = 4336;
inline constexpr int kMsgKVBoundaryMemberMissing = 4337;
// The property rows' labels and the sheet's caption.
inline constexpr int kMsgKVFieldColumn = 4302;
inline constexpr int kMsgKVValueColumn = 4304;
inline constexpr int kMsgKVVersionFlag = 4305;
inline constexpr int kMsgKVItems = 4306;
inline constexpr int kMsgKVVariables = 4307;
inline constexpr int kMsgKVSystemItems = 4308;
inline constexpr int kMsgKVSymbols = 4309;
inline constexpr int kMsgKVHeaders = 4310;
inline constexpr int kMsgKVStrings = 4311;
inline constexpr int kMsgKVOriginalFileName = 4312;
inline constexpr int kMsgKVNameLists = 4313;
inline constexpr int kMsgKVViewWindows = 4314;
inline constexpr int kMsgKVSynonyms = 4315;
inline constexpr int kMsgKVPropertiesCaption = 4316;
inline constexpr int kMsgKVReals = 4317;

std::span<const SMessageText> KavrelMessageTexts();
