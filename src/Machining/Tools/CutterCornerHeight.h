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

// Whether squared distance d2 lies within the first profile row, the
// corner, of a cutter whose corner is analytic.
inline bool WithinCorner(const CCutter& c, double d2)
{
    return c.kind != kCutterOutline && !c.profile.empty() && !c.profileRadiusSquared.empty() &&
           !(d2 > c.profileRadiusSquared[0]);
}

// CCutter::FindRowAtRadiusSquared with the corner inline.
inline std::int32_t ProfileRowAtRadiusSquared(const CCutter& c, double d2)
{
    return WithinCorner(c, d2) ? 0 : c.FindRowAtRadiusSquared(d2);
}

// CCutter::HeightAtRadiusSquared with the corner inline: the drop kernels'
// walks ask there most often, and the rows beyond it are searched out of line.
inline double ProfileHeightAtRadiusSquared(const CCutter& c, double d2)
{
    if (d2 == 0 || !WithinCorner(c, d2))
        return c.HeightAtRadiusSquared(d2);
    return CornerHeightAtRadiusSquared(c, d2);
}
