#pragma once
#include "Core/MessageBlock.h"

// Ids of the entity database's messages in the library's string table.
inline constexpr int kMsgUnknownEntityType = 7;
inline constexpr int kMsgOtherProductVersion = 43;
inline constexpr int kMsgDefaultColorFor = 72;
inline constexpr int kMsgSelectionColor = 407;
inline constexpr int kMsgAxesBoundaryColor = 409;
inline constexpr int kMsgBackgroundColor = 412;
inline constexpr int kMsgFrontFaceColor = 420;
inline constexpr int kMsgBackFaceColor = 421;
inline constexpr int kMsgCompositeHoleShape = 1009;
inline constexpr int kMsgNonVDAInput = 5347;
inline constexpr int kMsgEntityHeldByCaller = 5750;
inline constexpr int kMsgPagedEntityMissing = 5751;
inline constexpr int kMsgPendingEntitySave = 5752;
inline constexpr int kMsgPageFileWriteFailed = 5753;
inline constexpr int kMsgPageFileEntitySkipped = 5754;
inline constexpr int kMsgArchiveModified = 5711;
inline constexpr int kMsgNotAnEntityArchive = 5760;
inline constexpr int kMsgArchiveTooLarge = 5761;
inline constexpr int kMsgArchiveEntitiesSkipped = 5762;
inline constexpr int kMsgArchiveTooOld = 5763;
// %u, %u, %u: the file's archive version, the oldest and newest read here
inline constexpr int kMsgArchiveOfNewerVersion = 4170;
inline constexpr int kMsgDependencyCycle = 5810;
inline constexpr int kMsgDependencyPathsTooMany = 5811;
inline constexpr int kMsgDefaultsProfileNameRefused = 5999;

// The texts of these ids, registered at load.
std::span<const SMessageText> DatabaseMessageTexts();
