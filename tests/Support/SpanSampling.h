#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "Geometry/ArcSpan2D.h"
#include "Geometry/IntervalList.h"
#include "Geometry/Segment2D.h"

// Checks intervals of a parameter in [0, 1] against a predicate sampled at
// steps + 1 parameters: every sample inside the region must lie in an
// interval and every other sample outside all of them, except within one
// step of an interval's end, where the boundary passes between samples.
inline void ExpectIntervalsMatchSamples(const IntervalList& intervals,
                                        const std::function<bool(double)>& inside, int steps = 2000)
{
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        EXPECT_LE(0.0, intervals[i].low) << i;
        EXPECT_LE(intervals[i].low, intervals[i].high) << i;
        EXPECT_LE(intervals[i].high, 1.0) << i;
    }
    const double slack = 1.5 / steps;
    for (int k = 0; k <= steps; ++k) {
        const double u = double(k) / steps;
        bool covered = false;
        bool nearEnd = false;
        for (const SInterval& interval : intervals) {
            covered = covered || (interval.low <= u && u <= interval.high);
            nearEnd = nearEnd || std::abs(u - interval.low) < slack ||
                      std::abs(u - interval.high) < slack;
        }
        if (covered != inside(u) && !nearEnd) {
            std::ostringstream text;
            for (const SInterval& interval : intervals)
                text << " [" << interval.low << ", " << interval.high << "]";
            ADD_FAILURE() << "at " << u
                          << (covered ? " covered but outside" : " inside but not covered")
                          << "; intervals:" << text.str();
            return;
        }
    }
}

// The arc about centre from angle from, sweeping sweep radians either way.
inline ArcSpan2D ArcAt(Cxy<double> centre, double radius, double from, double sweep, bool clockwise)
{
    const double to = clockwise ? from - sweep : from + sweep;
    return {centre.x,
            centre.y,
            radius,
            centre.x + radius * std::cos(from),
            centre.y + radius * std::sin(from),
            centre.x + radius * std::cos(to),
            centre.y + radius * std::sin(to),
            clockwise};
}

// Inside the region within x of the segment, cut square at its start when flat.
inline bool NearSegment(const Segment2D& s, double x, bool flat, const Cxy<double>& p)
{
    if (PointSegmentDistanceSquared2D(p, s.P0(), s.P1()) >= x * x)
        return false;
    return !flat || Dot(s.Direction(), p - s.P0()) >= 0;
}

// Inside the region within x of the arc, cut at its start's radius when flat
// (the cap counts only while x is below the radius, and is a clean cut only
// while the far cap stays clear of the start's radius line).
inline bool NearArc(const ArcSpan2D& t, double x, bool flat, const Cxy<double>& p)
{
    if (t.NearestPointClamped(p).distanceSquared >= x * x)
        return false;
    if (!flat || x >= t.radius)
        return true;
    const double side = Cross(t.Start() - t.Centre(), p - t.Centre());
    return t.clockwise ? side <= 0 : side >= 0;
}
