#pragma once
#include "Core/MessageBlock.h"

// Ids of the machining evaluator bases' messages in the library's string table.

inline constexpr int kMsgNegativeThicknessBeyondCorner = 111;
// A cutter measure past the largest a plan accepts.
inline constexpr int kMsgCutterMeasureTooLarge = 4349;
// Passes that put the tool deeper below the surface beside it than its
// flutes are long.
inline constexpr int kMsgCutsPastFlutes = 5286;
// Not in the program's own table: the refusal of surface trimming asked of
// an evaluator that set up no surface trimmer.
inline constexpr int kMsgTrimToSurfacesNotSetUp = 5900;

// The texts of these ids, registered at load.
std::span<const SMessageText> MachiningBaseMessageTexts();
