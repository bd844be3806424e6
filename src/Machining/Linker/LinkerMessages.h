#pragma once
#include <span>

#include "Core/MessageBlock.h"

// Ids of the linker's messages in the library's string table.
inline constexpr int kMsgCycleToolpathEmpty = 1037;
inline constexpr int kMsgNoSafePathToSafeZ = 1221;
inline constexpr int kMsgNoSafePathToHomePoint = 1222;
inline constexpr int kMsgHorizontalLeadsBlocked = 1230;
// Every pass given to a linking is left out by its short pass and small
// profile filters.
inline constexpr int kMsgEveryPassFilteredOut = 1235;
// The clearance plane and the safe Z both lie below the top of the surfaces
// cleared by the links' clearance.
inline constexpr int kMsgRetractsBelowSurfaces = 1236;
// The linking is given so many passes that it may run for a long time.
inline constexpr int kMsgManyPassesToLink = 1238;
// A drilling cycle linking given the shortest route, which it links as a
// minimal vertical retract.
inline constexpr int kMsgDrillingShortestRoute = 4223;
// A horizontal lead radius far wider than the passes and the model it links:
// %s %g %g %s: the parameter, its value, the width, the parameter again.
inline constexpr int kMsgLeadRadiusPastPart = 4159;
// The same for the stepdown or stepover the ramps step by.
inline constexpr int kMsgLinkStepPastPart = 4176;

// The texts of these ids, registered at load.
std::span<const SMessageText> LinkerMessageTexts();
