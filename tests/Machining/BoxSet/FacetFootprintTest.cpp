#include "Machining/BoxSet/FacetFootprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace {
// Sampled points stand this near the exact ones, in mm.
constexpr double kSampled = 1e-9;

using Triangle = std::array<Cxyz<double>, 3>;

// Points of the triangle on a barycentric lattice, its corners and edges
// included.
template <class F> void ForEachSample(const Triangle& t, F&& sample)
{
    constexpr int kSteps = 60;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; i + j <= kSteps; ++j) {
            const double u = static_cast<double>(i) / kSteps, v = static_cast<double>(j) / kSteps;
            const double w = 1 - u - v;
            sample(Cxyz<double>{w * t[0].x + u * t[1].x + v * t[2].x,
                                w * t[0].y + u * t[1].y + v * t[2].y,
                                w * t[0].z + u * t[1].z + v * t[2].z});
        }
}

// Random triangles, small and large against the unit cells they are met
// in, so that most strip lines and cell sides cross some of them and miss
// others.
std::vector<Triangle> RandomTriangles()
{
    std::mt19937 random(4242u);
    std::uniform_real_distribution<double> at(-0.5, 3.5), size(0.05, 2.5), z(-2, 2);
    std::vector<Triangle> out;
    for (int k = 0; k < 300; ++k) {
        const double x = at(random), y = at(random), s = size(random);
        std::uniform_real_distribution<double> offset(-s, s);
        out.push_back({Cxyz<double>{x, y, z(random)},
                       Cxyz<double>{x + offset(random), y + offset(random), z(random)},
                       Cxyz<double>{x + offset(random), y + offset(random), z(random)}});
    }
    return out;
}
}  // namespace

// The strip's extent must hold every point of the triangle inside the
// strip, widened by the margin, and the points beside it within the margin:
// a cell left out of it is a facet the walks never meet there.
TEST(TriangleRowExtent, HoldsEveryPointOfTheTriangleInTheStrip)
{
    for (const double margin : {0.0, 0.01, 0.3}) {
        SCOPED_TRACE(testing::Message() << "margin " << margin);
        for (const Triangle& t : RandomTriangles())
            for (int row = 0; row < 4; ++row) {
                const double ylo = row, yhi = row + 1;
                SRowExtent extent;
                const bool found = TriangleRowExtent(extent, ylo, yhi, t[0], t[1], t[2], margin);
                bool any = false;
                ForEachSample(t, [&](const Cxyz<double>& p) {
                    if (p.y < ylo - margin || p.y > yhi + margin)
                        return;
                    any = true;
                    // Beside the strip within the margin, the strip line's
                    // point straight across is within the margin of an edge.
                    const bool in = p.y >= ylo && p.y <= yhi;
                    const double reach = in ? margin : 0.0;
                    EXPECT_LE(extent.low, p.x - reach + kSampled);
                    EXPECT_GE(extent.high, p.x + reach - kSampled);
                });
                if (any) {
                    EXPECT_TRUE(found);
                }
            }
    }
}

// Over each cell a triangle reaches, its highest z there: no sampled point
// inside the cell above it, and one within the sampling's reach of it.
TEST(TriangleMaxZInRect, IsTheHighestPointOverTheCell)
{
    for (const Triangle& t : RandomTriangles())
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row) {
                const SRange x{static_cast<double>(column), column + 1.0};
                const SRange y{static_cast<double>(row), row + 1.0};
                double highest = -1e300;
                ForEachSample(t, [&](const Cxyz<double>& p) {
                    if (p.x >= x.low && p.x <= x.high && p.y >= y.low && p.y <= y.high)
                        highest = std::max(highest, p.z);
                });
                if (highest == -1e300)
                    continue;
                const double top = TriangleMaxZInRect(t[0], t[1], t[2], x, y);
                EXPECT_GE(top, highest - kSampled);
                // A lattice of 60 steps over triangles up to 5 across meets the
                // cell's highest point within a lattice step's rise.
                EXPECT_LE(top, highest + 0.35);
            }
}
