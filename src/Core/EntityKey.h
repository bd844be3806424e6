#pragma once
#include <cstdint>

// The key of an entity in its database; 0 means no entity. Keys compare and
// sort as unsigned 64-bit integers.
using CEntityKey = std::uint64_t;

inline constexpr CEntityKey kNoEntity = 0;
