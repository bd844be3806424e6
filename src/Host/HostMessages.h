#pragma once
#include "Core/MessageBlock.h"

inline constexpr int kMsgHostResultNotShown = 5790;  // %s, %s: the plan's label, its kind
inline constexpr int kMsgHostResultNotAPlan = 4131;  // %s, %s: the entity's name, its type
inline constexpr int kMsgHostTooManyResults = 5791;  // %s, %s: results, room
inline constexpr int kMsgHostResultNullKey = 5953;   // %s, %s: null keys, results
inline constexpr int kMsgHostMacroFailed = 5792;
// %s, %s, %s, %s: the plan's label, its kind, what it made of none, what that means
inline constexpr int kMsgHostResultEmpty = 4237;
inline constexpr int kMsgHostMadeNoPasses = 4238;
inline constexpr int kMsgHostMadeNoBoundaries = 4239;
inline constexpr int kMsgHostMadeNothing = 4240;
inline constexpr int kMsgHostEmptyPasses = 4241;
inline constexpr int kMsgHostEmptyPencil = 4242;
inline constexpr int kMsgHostEmptyRest = 4243;
inline constexpr int kMsgHostEmptyBoundaries = 4244;
inline constexpr int kMsgHostEmptyDetection = 4245;
inline constexpr int kMsgHostEmptyEditing = 4246;
inline constexpr int kMsgHostEmptyOther = 4247;
inline constexpr int kMsgHostInputIsAFolder = 5789;  // %s, %s: the input, the plan
inline constexpr int kMsgHostArchiveDamaged = 5794;  // %s, %s: the file, the reason
inline constexpr int kMsgHostNotAnArchive = 5795;
inline constexpr int kMsgHostDatabaseEmpty = 4121;  // %s: the file
inline constexpr int kMsgHostSessionWindowCount = 5796;
inline constexpr int kMsgHostSessionListsInUse = 5797;
inline constexpr int kMsgHostCloseRequested = 5798;
inline constexpr int kMsgHostApplicationCloseRequested = 5799;

// The stand-alone edition's start-up and document opening.
inline constexpr int kMsgClosingCancelsProcesses = 61;
inline constexpr int kMsgOleInitialisationFailed = 93;
inline constexpr int kMsgEarlyArchiveVersion = 97;
inline constexpr int kMsgEarlyArchiveOtherProgram = 99;
inline constexpr int kMsgRequiresWindowsNT = 107;
inline constexpr int kMsgNoExternalToolpaths = 917;
inline constexpr int kMsgInvalidLanguageKey = 1205;
inline constexpr int kMsgAskToSave = 61699;

// The texts of these ids, registered at load.
std::span<const SMessageText> HostMessageTexts();
