/*
 * Packs each component of a direction into a byte on its own: 0 becomes 128, -1 becomes 0, and 1
 * is capped from 256 to 255.
 */
#include "Machining/StockModel/PackDirection.h"

#include <algorithm>
#include <cmath>

namespace {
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
