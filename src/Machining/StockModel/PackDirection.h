#pragma once
#include <array>
#include <cstdint>

#include "Core/Cxyz.h"

// A unit direction in three bytes: each component c becomes round(c × 128)
// + 128, limited to 0 … 255.
std::array<std::uint8_t, 3> PackDirection(const Cxyz<double>& direction);

// The packed +Z direction with its flags byte (bits 0 to 5 set, bit 6
// clear), shared by the triangle box set and the stock model; built at load.
struct SPackedDirection
{
    std::uint8_t bytes[4] = {};
};
void BuildPackedPlusZ();
const SPackedDirection& PackedPlusZ();
