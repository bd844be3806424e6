#pragma once
#include "Core/MessageBlock.h"

// Ids of the drilling cycle's messages in the library's string table.
inline constexpr int kMsgHolderGouge = 986;
inline constexpr int kMsgToolGouge = 987;
inline constexpr int kMsgCycleHasNoDrillingData = 988;
inline constexpr int kMsgOmitHoleButton = 1003;
inline constexpr int kMsgKeepHoleButton = 1002;
inline constexpr int kMsgCancelButton = 1004;
inline constexpr int kMsgDetectedGougesCaption = 1006;
inline constexpr int kMsgToDepthCollision = 1060;
inline constexpr int kMsgToDepthBelowPeck = 1073;
inline constexpr int kMsgHolderRequiredToDepth = 1207;
// Not in the program's own table: holes that the cycle leaves out where the
// program dropped them without a word, and members drilled along another axis.
inline constexpr int kMsgHoleNegativeDepth = 5927;
inline constexpr int kMsgHoleNothingTouched = 5928;
inline constexpr int kMsgCycleMemberAxisDiffers = 5929;
// Holes no gouge check looks at: a drill wider than the hole, and one
// shorter than the hole is deep.
inline constexpr int kMsgDrillWiderThanHole = 5933;
inline constexpr int kMsgHoleDeeperThanDrill = 5934;
// What to change where the tool check of protection 2 leaves a hole out:
// the drill's bottom on the hole's rim, or its side against the part.
inline constexpr int kMsgDrillBottomOnRim = 5936;
inline constexpr int kMsgDrillSideMeetsPart = 5937;
// What to change where the holder check leaves a hole out.
inline constexpr int kMsgHolderMeetsPart = 5939;

// The texts of these ids, registered at load.
std::span<const SMessageText> DrillingCycleMessageTexts();
