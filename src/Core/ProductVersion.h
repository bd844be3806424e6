#pragma once

// The version of the software of this build: the settings carry it, and the
// archive streams it writes are stamped with it.
inline constexpr int kProductVersionMajor = 9;
inline constexpr int kProductVersionMinor = 0;
inline constexpr int kProductVersionBuild = 48;
