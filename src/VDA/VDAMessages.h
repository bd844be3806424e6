#pragma once
#include <span>

#include "Core/MessageBlock.h"

// Ids of the VDA-FS reader's messages and page texts in the library's string
// table.
inline constexpr int kMsgVDANameTooLong = 5304;
inline constexpr int kMsgVDABadElement = 5305;
inline constexpr int kMsgVDABadHeader = 5306;
inline constexpr int kMsgVDABadTrailer = 5307;
// %llu: the line reading stopped at, each
inline constexpr int kMsgVDAElementAtLine = 4105;
inline constexpr int kMsgVDATrailerAtLine = 4106;
// %s, %s, %llu: the element's name, the file, the line of the value
inline constexpr int kMsgVDAElementLeftOut = 4123;
// %s, %d: the file, the elements it holds
inline constexpr int kMsgVDANoElementRead = 4124;
inline constexpr int kMsgVDAInvalidStartPoint = 5308;
inline constexpr int kMsgVDABadSequenceNumber = 5309;
inline constexpr int kMsgVDAInvalidPatches = 5310;
inline constexpr int kMsgVDAVersionNumber = 5311;
inline constexpr int kMsgVDARangeExceeded = 5312;
inline constexpr int kMsgVDASendingFirm = 5313;
inline constexpr int kMsgVDAFieldColumn = 5327;
inline constexpr int kMsgVDAValueColumn = 5328;
inline constexpr int kMsgVDAPropertiesCaption = 5329;
// The header page's labels run from 5313 to 5326.
inline constexpr int kMsgVDAReceiverName = 5326;

std::span<const SMessageText> VDAMessageTexts();
