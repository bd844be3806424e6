#pragma once
#include "Core/MessageBlock.h"

// Ids of the messages of the plan, parameter and project built-ins.
inline constexpr int kMsgEnterSomeText = 131;
inline constexpr int kMsgFileDoesNotExist = 197;
inline constexpr int kMsgNoFileName = 198;
inline constexpr int kMsgGougeProtectionWhenDrilling = 1206;
inline constexpr int kMsgPostProcessorNotInstalled = 1208;
// %s, %s: the post's name, what is wrong with its entry
inline constexpr int kMsgPostProcessorEntryFaulty = 4132;
inline constexpr int kMsgPostProcessorNearest = 4168;  // %s: the entry's name nearest
// The external post plan's posts come from KPOST/, which scripts/setup does not fill.
inline constexpr int kMsgKPOSTPostProcessorNotInstalled = 1210;
inline constexpr int kMsgFlatRadiusNegative = 6879;
inline constexpr int kMsgNegativeThicknessTooLarge = 7132;
// What a stock beyond the corner radius breaks, with the user's values.
inline constexpr int kMsgSideStockBeyondCorner = 4345;
inline constexpr int kMsgFloorStockBeyondCorner = 4346;
inline constexpr int kMsgSideStockBelowFloorStock = 4347;
// Why the flat of the tip grown by the stocks is negative, with the user's values.
inline constexpr int kMsgCornerTooLargeForDiameter = 4354;
inline constexpr int kMsgFloorStockBeyondFlat = 4355;
// A boundary of more points than its codes can name.
inline constexpr int kMsgBoundaryTooManyPoints = 4350;
// Points, codes and values a boundary cannot be made of.
inline constexpr int kMsgBoundaryPointsNotPairs = 4358;
inline constexpr int kMsgBoundaryNoCodes = 4359;
inline constexpr int kMsgBoundaryCodeBeyondPoints = 4360;
inline constexpr int kMsgBoundaryValueNotFinite = 4361;
// %llu, %g, %g: the points, where they all lie
inline constexpr int kMsgBoundaryPointsCoincide = 4146;
// A closed loop two of whose sides cross: %llu x4, %g x2: the points from and
// to of the one side and of the other, the crossing.
inline constexpr int kMsgBoundaryCrossesItself = 4187;

inline constexpr int kMsgHolderNotPairs = 7270;
inline constexpr int kMsgHolderFirstNotZero = 7265;
inline constexpr int kMsgHolderDiameterNotPositive = 7266;
inline constexpr int kMsgHolderHeightDecreases = 7267;
inline constexpr int kMsgHolderTooManyDiameters = 7268;

inline constexpr int kMsgBodyNotPairs = 114;
inline constexpr int kMsgBodyFirstNotZero = 109;
inline constexpr int kMsgBodyDiameterNotPositive = 110;
inline constexpr int kMsgBodyHeightDecreases = 112;
inline constexpr int kMsgBodyTooManyDiameters = 113;

inline constexpr int kMsgTooFewSurfaces = 1245;
inline constexpr int kMsgTooFewCurves = 1246;
inline constexpr int kMsgTiltingGougeConflict = 1247;
inline constexpr int kMsgTiltNotThreeAxis = 1251;
inline constexpr int kMsgTiltingGougeNotThreeAxis = 1252;

inline constexpr int kMsgSpotDrillingCycle = 989;
inline constexpr int kMsgDeepDrillingCycle = 990;
inline constexpr int kMsgChipBreakerCycle = 991;
inline constexpr int kMsgReamingCycle = 992;
inline constexpr int kMsgRightTappingCycle = 993;
inline constexpr int kMsgLeftTappingCycle = 994;
inline constexpr int kMsgBoringCycle = 995;
inline constexpr int kMsgOrientedBoringCycle = 996;
inline constexpr int kMsgBoreMillingCycle = 1072;

inline constexpr int kMsgFunctionNotOnDialog = 1080;

// The texts of these ids, registered at load.
std::span<const SMessageText> PlanBuiltinMessageTexts();
