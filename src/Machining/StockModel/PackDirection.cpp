#include "Machining/StockModel/PackDirection.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr std::uint8_t kPlusZFlags = 0x3F;

SPackedDirection g_plusZ;

std::uint8_t PackComponent(double c)
{
    const double packed = std::round(c * 128) + 128;
    if (!(packed > 0))
        return 0;  // NaN too
    return static_cast<std::uint8_t>(std::min(packed, 255.0));
}
}  // namespace

std::array<std::uint8_t, 3> PackDirection(const Cxyz<double>& direction)
{
    return {PackComponent(direction.x), PackComponent(direction.y), PackComponent(direction.z)};
}

void BuildPackedPlusZ()
{
    const auto packed = PackDirection({0, 0, 1});
    g_plusZ = {{packed[0], packed[1], packed[2], kPlusZFlags}};
}

const SPackedDirection& PackedPlusZ()
{
    if (g_plusZ.bytes[3] == 0)
        BuildPackedPlusZ();
    return g_plusZ;
}
