#pragma once
#include <algorithm>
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

// A lower bound of ProfileHeightAtRadiusSquared within the cutter's reach
// that takes no root, for the walks' tests of what cannot lift a tip: the
// corner circle's r - sqrt(r^2 - u) = u / (r + sqrt(r^2 - u)) is at least
// u / 2r, and a bull-nose's distance beyond its flat, sqrt(d2) - flat, is at
// least (d2 - flat^2) / (radius + flat) as long as sqrt(d2) <= radius. Rows
// beyond the corner take the height itself.
inline double ProfileHeightFloorAtRadiusSquared(const CCutter& c, double d2)
{
    if (d2 == 0 || !WithinCorner(c, d2))
        return c.HeightAtRadiusSquared(d2);
    const double r = c.cornerRadius;
    if (c.kind == kCutterBall)
        return r > 0 ? d2 / (2 * r) : 0.0;
    const double flat2 = c.flatRadius * c.flatRadius;
    if (d2 <= flat2 || r <= 0)
        return 0;
    const double reach = std::max(c.radius, c.profile[0].radius);
    const double beyond = (d2 - flat2) / (reach + c.flatRadius);
    return beyond * beyond / (2 * r);
}
