#include "Display/OrientedMarker.h"

#include <algorithm>
#include <cmath>

namespace {
// Below this in both X and Z a direction is taken as along Y.
constexpr float kAlongY = 0.001f;
}  // namespace

SMarkerOrientation OrientedMarkerAngles(const Cxyz<float>& direction)
{
    SMarkerOrientation turn;
    turn.pitch = -std::asin(std::clamp(static_cast<double>(direction.y), -1.0, 1.0));
    if (std::fabs(direction.x) >= kAlongY || std::fabs(direction.z) >= kAlongY)
        turn.heading =
            std::atan2(static_cast<double>(direction.x), static_cast<double>(direction.z));
    return turn;
}
