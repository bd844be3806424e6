#pragma once
#include "Core/MessageBlock.h"

// Ids of the geometry evaluators' messages in the library's string table.
inline constexpr int kMsgNoEvaluatorForType = 9;
inline constexpr int kMsgSurfaceNonPositiveWeights = 5044;
inline constexpr int kMsgCurveNonPositiveWeights = 5056;
inline constexpr int kMsgCurveInvalidStart = 5057;
inline constexpr int kMsgCurveInvalidEnd = 5058;
inline constexpr int kMsgKnotSequenceDecreases = 5060;
inline constexpr int kMsgCurveTooFewKnots = 5068;
inline constexpr int kMsgSurfaceInvalidStartU = 5069;
inline constexpr int kMsgSurfaceInvalidEndU = 5070;
inline constexpr int kMsgSurfaceInvalidStartV = 5071;
inline constexpr int kMsgSurfaceInvalidEndV = 5072;
inline constexpr int kMsgKnotsRepaired = 1130;
// A reader's face or bounded surface that names no surface.
inline constexpr int kMsgSurfaceHasNoGeometry = 1086;

// The texts of these ids, registered at load.
std::span<const SMessageText> EvaluatorMessageTexts();
