/*
 * Checks the smoothing of closed loops, which drops corners lying close to the chord between their
 * neighbours, and the evaluation of a point along a line or arc span. A loop is a point array plus
 * a grid of entries that refer to the points by index, so smoothing shows up as indices missing
 * from the grid. MakeLoop builds such a pair and Indices reads the grid back for comparison. The
 * span test asks for the same point through a raw entry array and through a grid view.
 */
#include "Geometry/LoopCorners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"

namespace {
// The grid holds indices into points, so the two belong together and are returned as one.
struct SLoop
{
    TMsArray points;
    TGridC grid;
};

// A closed loop over the points in the order given, the first repeated last.
SLoop MakeLoop(const std::vector<Cxyz<float>>& vertices, std::int32_t kind = 0)
{
    SLoop loop;
    std::vector<CGridVal> codes;
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        loop.points.AppendPoint(vertices[k]);
        codes.emplace_back(k);
    }
    // The closing entry repeats the index of the first point and adds no new point. The vertex
    // list must not be empty, since front() is read here.
    codes.push_back(codes.front());
    loop.grid = TGridC(codes.data(), codes.size());
    loop.grid.passKind = kind;
    return loop;
}

std::vector<std::uint64_t> Indices(const TGridC& grid)
{
    // Reads through a view and includes the closing entry, so an untouched loop of four vertices
    // gives 0, 1, 2, 3, 0.
    FGridC view(grid);
    std::vector<std::uint64_t> indices;
    for (std::uint64_t p = 0; p < view.count; ++p)
        indices.push_back(GetGridPoint(view, p).PointIndex());
    return indices;
}

// A 10 x 10 square, counter-clockwise, with a feature of the given height
// in the middle of its top edge: positive points out of the square.
std::vector<Cxyz<float>> SquareWithFeature(float height)
{
    // The order matters to the tests: index 4 is the tip, 3 and 5 are the feature's feet, and 0,
    // 1, 2 and 6 are the square's corners.
    return {{0, 0, 0},           {10, 0, 0}, {10, 10, 0}, {6, 10, 0},
            {5, 10 + height, 0}, {4, 10, 0}, {0, 10, 0}};
}
}  // namespace

TEST(SmoothLoopCorners, FourVertexLoopIsUnchanged)
{
    // With a distance of 100 no corner is too far from its chord to be cut, so it is the small
    // vertex count that keeps this loop whole.
    SLoop loop = MakeLoop({{0, 0, 0}, {10, 0, 0}, {5, 0.1f, 0}, {0, 10, 0}}, 7);
    SmoothLoopCorners(FMsArray(loop.points), loop.grid, 100.0f);
    EXPECT_EQ(Indices(loop.grid), (std::vector<std::uint64_t>{0, 1, 2, 3, 0}));
    EXPECT_TRUE(loop.grid.closed);
    EXPECT_EQ(loop.grid.passKind, 7);
}

TEST(SmoothLoopCorners, RemovesOnlyOutwardCornersWithinTheDistance)
{
    constexpr std::uint64_t kFeatureTip = 4;
    struct SCase
    {
        const char* name;
        float height;    // of the feature at the top edge's middle
        bool clockwise;  // traversal
        float distance;  // d
        bool tipRemoved;
    };
    // The tip lies 0.5 from the chord between its feet, so 1.0 reaches it and 0.4 does not.
    // Distance is not enough: in both removed cases the loop turns left at the tip, which a spike
    // does counter-clockwise and a notch does clockwise.
    const SCase cases[] = {
        {"spike below d", 0.5f, false, 1.0f, true},
        {"spike above d", 0.5f, false, 0.4f, false},
        {"sharp notch within d", -0.5f, false, 1.0f, false},
        {"clockwise spike within d", 0.5f, true, 1.0f, false},
        {"clockwise notch below d", -0.5f, true, 1.0f, true},
        {"clockwise notch above d", -0.5f, true, 0.4f, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Cxyz<float>> vertices = SquareWithFeature(c.height);
        if (c.clockwise)
            vertices = std::vector<Cxyz<float>>(vertices.rbegin(), vertices.rend());
        SLoop loop = MakeLoop(vertices, 3);
        SmoothLoopCorners(FMsArray(loop.points), loop.grid, c.distance);

        const std::vector<std::uint64_t> kept = Indices(loop.grid);
        // Four corners and the closing entry must remain; this also makes front() and back() valid
        // below.
        ASSERT_GE(kept.size(), 5u);
        EXPECT_EQ(kept.front(), kept.back());
        // Reversing the seven vertices moves index i to 6 - i, so the tip goes from 4 to 2.
        const std::uint64_t tip = c.clockwise ? vertices.size() - 1 - kFeatureTip : kFeatureTip;
        EXPECT_EQ(std::find(kept.begin(), kept.end(), tip) == kept.end(), c.tipRemoved);
        // The square's own corners lie 7 away from any chord: never cut.
        for (const std::uint64_t corner : {0u, 1u, 2u, 6u}) {
            const std::uint64_t index = c.clockwise ? vertices.size() - 1 - corner : corner;
            EXPECT_NE(std::find(kept.begin(), kept.end(), index), kept.end()) << index;
        }
        EXPECT_EQ(loop.grid.passKind, 3);
    }
}

TEST(SmoothLoopCorners, KeepsAPeakWhoseNeighboursBothLieLower)
{
    // A loop in the plane y = 0, its top vertex a sharp peak: the turn there
    // has no z component, and both neighbours are lower.
    SLoop loop = MakeLoop(
        {{0, 0, 0}, {10, 0, 0}, {10, 0, 5}, {5.5f, 0, 5}, {5, 0, 5.2f}, {4.5f, 0, 5}, {0, 0, 5}});
    SmoothLoopCorners(FMsArray(loop.points), loop.grid, 1.0f);
    const std::vector<std::uint64_t> kept = Indices(loop.grid);
    // The peak is just 0.2 above the chord between its neighbours, well within the distance of 1,
    // and must still stay.
    EXPECT_NE(std::find(kept.begin(), kept.end(), 4u), kept.end());
}

TEST(GridSpanPointAt, AnswersPointsAlongLinesAndArcs)
{
    TMsArray points;
    for (const Cxyz<float>& p :
         std::vector<Cxyz<float>>{{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {4, 2, 0}, {4, 2, 3}, {2, 2, 0}})
        points.AppendPoint(p);
    // The middle entry is the arc's centre. The arc runs from the entry before it to the entry
    // after it, here from (1, 0) to (0, 1) about the origin.
    const std::vector<CGridVal> counterclockwise{
        CGridVal(0), CGridVal(1, CGridVal::kKindCounterclockwiseArc), CGridVal(2)};
    const std::vector<CGridVal> clockwise{CGridVal(0), CGridVal(1, CGridVal::kKindClockwiseArc),
                                          CGridVal(2)};
    const std::vector<CGridVal> lines{CGridVal(3), CGridVal(4), CGridVal(5)};
    const double h = std::sqrt(0.5);
    struct SCase
    {
        const char* name;
        const std::vector<CGridVal>* entries;
        std::uint64_t span;
        double t, x, y;
    };
    // Counter-clockwise is the short quarter with its middle at 45 degrees; clockwise takes the
    // other three quarters, so its middle is opposite. A line span n runs from entry n - 1 to
    // entry n. Entries 3 and 4 differ in z alone, so that span has no length in the plane.
    const SCase cases[] = {
        {"arc start", &counterclockwise, 1, 0.0, 1, 0},
        {"counter-clockwise arc middle", &counterclockwise, 1, 0.5, h, h},
        {"clockwise arc middle", &clockwise, 1, 0.5, -h, -h},
        {"arc end", &clockwise, 1, 1.0, 0, 1},
        {"zero-length span at 0.7", &lines, 1, 0.7, 4, 2},
        {"line start", &lines, 2, 0.0, 4, 2},
        {"line end", &lines, 2, 1.0, 2, 2},
        {"line quarter", &lines, 2, 0.25, 3.5, 2},
    };
    const FMsArray view(points);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Cxy<double> p =
            GridSpanPointAt(view, c.entries->data(), c.entries->size(), c.span, c.t);
        EXPECT_NEAR(p.x, c.x, 1e-12);
        EXPECT_NEAR(p.y, c.y, 1e-12);
        const TGridC grid(c.entries->data(), c.entries->size());
        const Cxy<double> q = GridSpanPointAt(view, FGridC(grid), c.span, c.t);
        // Compared exactly, because both overloads must give the same result to the last bit.
        EXPECT_EQ(q.x, p.x);
        EXPECT_EQ(q.y, p.y);
    }
}
