#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "Geometry/IntervalList.h"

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
