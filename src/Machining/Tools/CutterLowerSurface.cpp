#include <algorithm>
#include <array>
#include <cmath>

#include "Machining/Tools/Cutter.h"

std::array<double, 4> CCutter::LowerSurfaceAt(double x, double y) const
{
    const double d = std::sqrt(x * x + y * y);
    const double r = cornerRadius;
    const double dR = firstRowDelta.radius;
    const double dH = firstRowDelta.height;
    if (dR != 0 && d > firstRow.radius) {
        const double h =
            std::min(secondRow.height, (d - firstRow.radius) / dR * dH + firstRow.height);
        return {h - r, -x * dH / d, -y * dH / d, dR};
    }
    if (d > flatRadius) {
        const double e = d - flatRadius;
        const double h = r > e ? -std::sqrt(r * r - e * e) : 0.0;
        return {h, -x * e / d, -y * e / d, h};
    }
    return {-r, 0, 0, 1};
}
