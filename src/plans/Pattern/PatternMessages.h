#pragma once
#include "Core/MessageBlock.h"

// Ids of the pattern passes plans' messages in the library's string table.
// Not in the program's own table: the refusals of patterns that would never
// end or that the polylines cannot index, and the warning of a sampling that
// would never end.
inline constexpr int kMsgPatternStepoverNotPositive = 5940;
inline constexpr int kMsgPatternTooManyPoints = 5941;
inline constexpr int kMsgSpiralToleranceTooSmall = 5942;
inline constexpr int kMsgPatternValueNotFinite = 5943;
inline constexpr int kMsgMorphToleranceNotPositive = 5944;
inline constexpr int kMsgPatternSamplingUnsettled = 5945;
// Morphed passes between two drive curves that lie on one another.
inline constexpr int kMsgMorphDrivesCoincide = 5946;

// The texts of these ids, registered at load.
std::span<const SMessageText> PatternMessageTexts();
