#pragma once

// Ids of the tessellated entities' messages in the library's string table.

inline constexpr int kMsgDrillingDataName = 973;
