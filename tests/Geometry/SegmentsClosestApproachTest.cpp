/*
 * Checks the parameters s and t of the closest points of two segments in space, each measured
 * along its own segment from 0 at the start to 1 at the end.
 */
#include "Geometry/SegmentsClosestApproach.h"

#include <gtest/gtest.h>

TEST(SegmentsClosestApproach, ParametersOfTheClosestPoints)
{
    struct Case
    {
        const char* name;
        Cxyz<double> a0, a1, b0, b1;
        double s, t;
    };
    // Results are not limited to 0..1: the skew lines give 3 and -1. Overlapping parallels use the
    // middle of the shared stretch: x from 2 to 4 has its middle at 3, so s = 3/4 and t = 1/4. A
    // segment of zero length gets 0.5.
    const Case cases[] = {
        {"crossing lines", {0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, 0.5, 0.5},
        {"skew beyond the ends", {0, 0, 0}, {1, 0, 0}, {3, 2, 1}, {3, 4, 1}, 3, -1},
        {"second of zero length", {0, 0, 0}, {4, 0, 0}, {1, 5, 0}, {1, 5, 0}, 0.25, 0.5},
        {"first of zero length", {0, 3, 0}, {0, 3, 0}, {0, 0, 0}, {0, 4, 0}, 0.5, 0.75},
        {"both of zero length", {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {2, 2, 2}, 0.5, 0.5},
        {"parallel, overlapping", {0, 0, 0}, {4, 0, 0}, {2, 1, 0}, {6, 1, 0}, 0.75, 0.25},
        {"parallel, reversed and inside", {0, 0, 0}, {4, 0, 0}, {3, 1, 0}, {1, 1, 0}, 0.5, 0.5},
        {"parallel, touching at one point", {0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {8, 1, 0}, 1, 0},
        {"parallel, both ends below", {0, 0, 0}, {4, 0, 0}, {-8, 1, 0}, {-4, 1, 0}, -1, 1},
        {"parallel, both ends above", {0, 0, 0}, {4, 0, 0}, {12, 1, 0}, {8, 1, 0}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SClosestApproach closest = SegmentsClosestApproach(c.a0, c.a1, c.b0, c.b1);
        EXPECT_DOUBLE_EQ(closest.s, c.s);
        EXPECT_DOUBLE_EQ(closest.t, c.t);
    }
}
