#pragma once
#include "Core/MessageBlock.h"

// Ids of the data exchange plans' messages in the library's string table.

inline constexpr int kMsgFormatNotRecognised = 1;
inline constexpr int kMsgFileTooLarge = 100;
inline constexpr int kMsgFileNotFound = 101;
inline constexpr int kMsgNotKVDatabase = 4340;
inline constexpr int kMsgKVRecordFailed = 4341;
inline constexpr int kMsgArchiveFolderNotAllowed = 4342;
inline constexpr int kMsgFontFileFailed = 4343;
inline constexpr int kMsgLoaderNotAFile = 4344;
inline constexpr int kMsgLoaderNoReader = 4352;
// The reasons 4352 gives for a file of IGES records with a section letter
// missing: %llu, %s: the line, its column 73; %s: the first line's column 73.
inline constexpr int kMsgIGESNoSectionLetter = 4152;
inline constexpr int kMsgIGESNoStartRecord = 4155;
// %s, %s: the path given, the folder a relative path is read from
inline constexpr int kMsgLoaderFileMissing = 4144;
// %s, %s: the file, the archive reader's reason
inline constexpr int kMsgLoaderArchiveDamaged = 4122;
// %s, %s: what the file was read as, the file; read whole, it gave no entity
inline constexpr int kMsgLoaderNothingInFile = 4185;
inline constexpr int kMsgAPTFolderNotAllowed = 5912;
// A plan that takes one output of its source plan by OutputID and was given
// an id the source does not output: it has no output.
inline constexpr int kMsgOutputIDNamesNoOutput = 5951;
inline constexpr int kMsgProbeFileBadHeader = 927;
inline constexpr int kMsgProbeFileBadParameter = 928;
inline constexpr int kMsgProbeFileBadName = 929;
inline constexpr int kMsgProbeFileBadProbeHeader = 930;
inline constexpr int kMsgProbeFileBadPoint = 931;
inline constexpr int kMsgProbeFileUnterminated = 932;
inline constexpr int kMsgCircleTaskTooFewVectors = 937;
inline constexpr int kMsgProbeFileNotFound = 977;
inline constexpr int kMsgCouldNotFindFile = 933;
inline constexpr int kMsgUnableToCreateFile = 978;
inline constexpr int kMsgPointNamePrefix = 974;
inline constexpr int kMsgPointName = 975;
// The headings of the probing program dialog's vector list.
inline constexpr int kMsgHeadingName = 263;
inline constexpr int kMsgHeadingStartX = 253;
inline constexpr int kMsgHeadingStartY = 255;
inline constexpr int kMsgHeadingStartZ = 256;
inline constexpr int kMsgHeadingEndX = 257;
inline constexpr int kMsgHeadingEndY = 260;
inline constexpr int kMsgHeadingEndZ = 262;
inline constexpr int kMsgHeadingTask = 272;

// The texts of these ids, registered at load.
std::span<const SMessageText> DataExchangeMessageTexts();
