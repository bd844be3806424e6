#pragma once

inline constexpr int kMsgHostArchiveSaveMissing = 5790;
inline constexpr int kMsgHostArchiveLoadMissing = 5791;
inline constexpr int kMsgHostMacroFailed = 5792;
inline constexpr int kMsgHostGeometryMissing = 5794;
