#pragma once
#include "Core/MessageBlock.h"

// Ids of the machining utility plans' messages in the library's string table.
inline constexpr int kMsgToolpathMayContainLoops = 1099;
// Not in the program's own table: a curve that cannot be followed.
inline constexpr int kMsgCurvePointNotFinite = 5985;
// Not in the program's own table: arcs that would become too many chords.
inline constexpr int kMsgPlanarPatchTooManyPoints = 5932;
// An along-curve distance far wider than the model: %s %g %g %s: the
// parameter, its value, the model's width with the tool's, the parameter.
inline constexpr int kMsgAlongCurveOffsetPastModel = 4177;

// The texts of these ids, registered at load.
std::span<const SMessageText> UtilityMessageTexts();
