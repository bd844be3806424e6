#pragma once
#include "Core/MessageBlock.h"

// Ids of the drilling plans' messages in the library's string table.

inline constexpr int kMsgDrillingPointsFileNotOpened = 5920;
inline constexpr int kMsgDrillingPointsLineNotPoint = 5921;
inline constexpr int kMsgDrillingBadWorkPlane = 5923;
inline constexpr int kMsgHoleSurfacesNotEvaluable = 5924;
inline constexpr int kMsgHolePlanChainCycle = 5925;
inline constexpr int kMsgHolePlanChainTooDeep = 5926;
// Hole detection over surfaces that are all mesh facets, which tell no hole.
inline constexpr int kMsgHolesNotInMeshes = 5930;
inline constexpr int kMsgBlindHolesName = 1011;
inline constexpr int kMsgThroughHolesName = 1028;

// The texts of these ids, registered at load.
std::span<const SMessageText> DrillingMessageTexts();
