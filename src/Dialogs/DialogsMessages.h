#pragma once
#include "Core/MessageBlock.h"

// Ids of the plan dialogs' messages in the library's string table.

inline constexpr int kMsgUserAdvancedCaption = 8139;
inline constexpr int kMsgAllTypesFilterText = 149;
inline constexpr int kMsgAllFilesFilterText = 61442;
inline constexpr int kMsgFileChoiceCancelled = 5800;
inline constexpr int kMsgConflictingToolNumbers = 802;
// The verification list's column headers, "Toolpath Name" to "Tool Holder".
inline constexpr int kMsgVerificationHeaderFirst = 836;
inline constexpr int kMsgPostProcessorBrowseFailed = 5801;
inline constexpr int kMsgStepInBelowMinOffset = 7467;
inline constexpr int kMsgStepInBelowMinOffsetAborted = 7468;
inline constexpr int kMsgCorrectFormulaSyntax = 327;
// The headers of the advanced and inputs lists.
inline constexpr int kMsgAdvancedParameterHeader = 6764;
inline constexpr int kMsgAdvancedTypeHeader = 75;
inline constexpr int kMsgEvaluationHeader = 6794;
inline constexpr int kMsgAdvancedFormulaHeader = 6799;
inline constexpr int kMsgInputHeader = 7656;
// The titles of the input list pages of posted and combined toolpaths.
inline constexpr int kMsgPostedToolpathsTitle = 192;
inline constexpr int kMsgCombinedToolpathsTitle = 191;
// A validator that answered false without saying why.
inline constexpr int kMsgParameterValueRefused = 5977;
// A settings write that failed, with the file's path; a typed path refused.
inline constexpr int kMsgSettingsFileNotWritten = 5802;
inline constexpr int kMsgPathRefused = 5803;
// The CATIA model chooser's column headers.
inline constexpr int kMsgModelChooserNumber = 2518;
inline constexpr int kMsgModelChooserName = 2519;
// The options sheet and its pages.
inline constexpr int kMsgOptionsCaption = 10;
inline constexpr int kMsgToolDatabaseEditorCaption = 176;
inline constexpr int kMsgTemporaryFolderPrompt = 894;
inline constexpr int kMsgDisplayDialogsCaption = 897;
inline constexpr int kMsgSkipTriangulationCaption = 898;
inline constexpr int kMsgPostFolderPrompt = 1231;
inline constexpr int kMsgSavePostChanges = 30;
inline constexpr int kMsgPostNotLoaded = 26;
inline constexpr int kMsgParameterHeader = 31;
inline constexpr int kMsgVariableHeader = 39;
inline constexpr int kMsgCatalogueDescriptionHeader = 153;
inline constexpr int kMsgCatalogueFileHeader = 156;
inline constexpr int kMsgMaterialNameHeader = 170;
inline constexpr int kMsgCuttingSpeedHeader = 175;
inline constexpr int kMsgMaterialDatabaseFilter = 5804;
inline constexpr int kMsgCustomViewCaption = 222;
// The project settings pages: the speed unit in inches and the user
// variables' column headers.
inline constexpr int kMsgInchesPerMinute = 188;
inline constexpr int kMsgUserVariableNumberHeader = 1067;
inline constexpr int kMsgUserVariableNameHeader = 1068;
inline constexpr int kMsgUserVariableValueHeader = 1069;
inline constexpr int kMsgUserVariableCommentHeader = 1117;

// The texts of these ids, registered at load.
std::span<const SMessageText> DialogsMessageTexts();
// The stand-alone shell's frames, backups and tips.
inline constexpr int kMsgBackupFileName = 2;
inline constexpr int kMsgProjectDirectoryInvalid = 37;
inline constexpr int kMsgTipsFileTrouble = 105;
inline constexpr int kMsgBackupPrefixRefused = 5820;
inline constexpr int kMsgBackupNotRenamed = 5821;
inline constexpr int kMsgBackupNotWritten = 5822;
