#pragma once
#include <cmath>

#include "Machining/Tools/Cutter.h"

// The analytic corner's height above the tip at squared distance d2 from
// the axis, d2 within the first profile row.
inline double CornerHeightAtRadiusSquared(const CCutter& c, double d2)
{
    double u = d2;
    if (c.kind != kCutterBall) {
        if (d2 <= c.flatRadius * c.flatRadius)
            return 0;
        const double outside = std::sqrt(d2) - c.flatRadius;
        u = outside * outside;
    }
    const double w = c.cornerRadius * c.cornerRadius - u;
    return c.cornerRadius - (w > 0 ? std::sqrt(w) : 0.0);
}

// CCutter::HeightAtRadiusSquared with the corner inline: the drop kernels'
// walks ask there most often, and the rows beyond it are searched out of line.
inline double ProfileHeightAtRadiusSquared(const CCutter& c, double d2)
{
    if (c.kind == kCutterOutline || c.profile.empty() || c.profileRadiusSquared.empty() ||
        d2 == 0 || d2 > c.profileRadiusSquared[0])
        return c.HeightAtRadiusSquared(d2);
    return CornerHeightAtRadiusSquared(c, d2);
}
