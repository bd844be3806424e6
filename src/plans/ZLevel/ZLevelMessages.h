#pragma once
#include "Core/MessageBlock.h"

// Ids of the Z-level engine's messages in the library's string table.

inline constexpr int kMsgUndercutRemovalFailed = 1204;
inline constexpr int kMsgMachiningProfilesFailed = 1219;
inline constexpr int kMsgZProfileNotToDepth = 1267;
inline constexpr int kMsgZProfileLevelFailed = 5727;
inline constexpr int kMsgRegionLeftUnmachined = 5280;
// The same, of passes too small for the tool to ramp into.
inline constexpr int kMsgRegionTooSmallToRamp = 5298;
// The same of regions beside passes cut at their levels, once a run: %d,
// %g x2, %f x3: how many, MinProfileDiameter, the widest span and where.
inline constexpr int kMsgRegionsBesideCutTooSmallToRamp = 4179;
// A stepdown that makes more levels than a run ends in reasonable time.
inline constexpr int kMsgManyLevels = 4351;
// A scan resolution wider than the whole region the levels span: %g x2:
// the resolution and the width the scan covers.
inline constexpr int kMsgWeaveResolutionPastRegion = 4158;
// A boundary offset far wider than the model: %s %g %g %s: the parameter, its
// value, the model's width with the tool's, the parameter again.
inline constexpr int kMsgBoundaryOffsetPastModel = 4174;
// Levels deeper than the flutes reach beside a wall.
inline constexpr int kMsgStepPastFlutes = 5285;
// The same where the flutes are no longer than the corner radius: %f x3:
// the step, the flute length, the corner radius.
inline constexpr int kMsgFlutesLeaveNoStep = 4183;
// The same, with the stock that the trim to a stock model leaves over a
// level for the level below.
inline constexpr int kMsgTrimmedStepPastFlutes = 4163;
// A flat just above the lowest level, which keeps the whole last step.
inline constexpr int kMsgFlatAboveLowestLevel = 4290;
// A flat that the step between two levels passes, which keeps the step:
// %f x6: the levels above and below, the flat, the tool's height on it, the
// stock over the plan's and the PosZLo that machines it.
inline constexpr int kMsgFlatBetweenLevels = 4209;

// The texts of these ids, registered at load.
std::span<const SMessageText> ZLevelMessageTexts();
