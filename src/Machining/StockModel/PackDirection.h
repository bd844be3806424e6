#pragma once
#include <array>
#include <cstdint>

#include "Core/Cxyz.h"

// A unit direction in three bytes: each component c becomes round(c × 128)
// + 128, limited to 0 … 255.
std::array<std::uint8_t, 3> PackDirection(const Cxyz<double>& direction);
