#include "Display/CurvedEdgeControl.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CurvedEdgeControl, PlacesTheControlPointFromTheTangentPlanes)
{
    const float s = std::sqrt(0.5f);
    const struct
    {
        const char* name;
        Cxyz<float> a, na, b, nb;
        double limit, v, height;
    } cases[] = {
        // Both planes agree: the midpoint plus their common offset.
        {"flat", {0, 0, 0}, {0, 0, 1}, {2, 0, 0}, {0, 0, 1}, 1, 0.5, 0},
        // Parallel planes give no ratio inside (0, 1): the midpoint, between
        // the heights that the two planes give there.
        {"ratio outside", {0, 0, 0}, {s, 0, s}, {2, 0, 0}, {s, 0, s}, 1, 0.5, 0},
        // A ratio inside is clamped to the edge's inner part.
        {"clamped", {0, 0, 0}, {-0.05f, 0, 1}, {2, 0, 0}, {s, 0, s}, 10, 0.93f, 0.1165},
        // A ridge: the tangent planes meet above the middle.
        {"ridge", {0, 0, 0}, {-s, 0, s}, {2, 0, 0}, {s, 0, s}, 10, 0.5, 1},
        // The lift across a level edge is held to twice the limit.
        {"limited", {0, 0, 0}, {-s, 0, s}, {2, 0, 0}, {s, 0, s}, 0.25, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        const auto [v, height] = SmoothEdgeMidpoint(c.limit, c.a, c.na, c.b, c.nb);
        EXPECT_NEAR(v, c.v, 1e-6) << c.name;
        EXPECT_NEAR(height, c.height, 1e-6) << c.name;
        // Normals pointing the other way describe the same planes.
        const auto [w, other] = SmoothEdgeMidpoint(c.limit, c.a, -c.na, c.b, -c.nb);
        EXPECT_EQ(w, v) << c.name;
        EXPECT_EQ(other, height) << c.name;
    }

    // A normal without height leaves its tangent plane out: the lift stays finite.
    const auto [v, height] = CurvedEdgeControl(1, {0, 0, 0}, {1, 0, 0}, {2, 0, 2}, {0, 0, 1});
    EXPECT_TRUE(std::isfinite(height));
    EXPECT_EQ(v, 0.5);
}
