/*
 * Checks the visitors that pass toolpath segments on to the calculations behind them.
 * TChordingSegmentVisitor cuts helices into chords for a kernel, SDropSegmentVisitor and
 * SShaftSegmentVisitor feed a tool drop and a shaft profile, and HorizontalLevelCollector gathers
 * the heights of flat segments. The kernels here merely record or count what reaches them, so the
 * tests can inspect the calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Machining/BoxSet/ShaftProfiler.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/ToolBoxSet/KernelSegmentVisitors.h"
#include "Machining/Tools/Cutter.h"

namespace {
struct SRecordingKernel
{
    void Edge(const Cxyz<double>& a, const Cxyz<double>& b) { edges.push_back({a, b}); }
    void VerticalArc(bool upper, const Cxyz<double>&, const Cxyz<double>&, const Cxyz<double>&,
                     double tolerance)
    {
        verticalArcs.push_back({upper, tolerance});
    }
    struct SEdge
    {
        Cxyz<double> a, b;
    };
    std::vector<SEdge> edges;
    std::vector<std::pair<bool, double>> verticalArcs;
};

// It has no VerticalArc on purpose, to show that the visitor then offers none either.
struct SEdgesOnly
{
    void Edge(const Cxyz<double>&, const Cxyz<double>&) { ++count; }
    int count = 0;
};

// The check has to be a template: only there does an invalid call make the requires expression
// false instead of stopping the build.
template <class V>
constexpr bool kHasVerticalArc = requires(V v, const Cxyz<double>& p, const SSegmentTag& t)
{
    v.VerticalArc(true, p, p, p, t);
};

CToolDropPos DropAt(double x, double y, const CCutter& cutter)
{
    CToolDropPos drop;
    drop.X = x;
    drop.Y = y;
    // The start lies far below all test geometry, so any contact raises the tip visibly.
    drop.TipZ = -100;
    drop.ContactPoint = {x, y, -100};
    drop.Cutter = &cutter;
    return drop;
}

TEST(KernelSegmentVisitors, ArcsReachEachKernelAsItsChords)
{
    const double pi = std::acos(-1.0);
    const SSegmentTag tag;
    {
        SCOPED_TRACE("a quarter arc at a tolerance of four chords");
        // The sagitta of a chord of pi/8 on radius 10 is 0.19; 0.2 gives 4.
        SRecordingKernel weave;
        // Three chords of pi/6 would leave a sagitta of 10 * (1 - cos(pi/12)) = 0.34, above 0.2,
        // so four is the smallest count that fits.
        TChordingSegmentVisitor<SRecordingKernel> visitor{weave, 0.2};
        visitor.Helix(false, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, tag);
        ASSERT_EQ(weave.edges.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(std::hypot(weave.edges[i].a.x, weave.edges[i].a.y), 10, 1e-12);
            EXPECT_NEAR(std::hypot(weave.edges[i].b.x, weave.edges[i].b.y), 10, 1e-12);
            if (i > 0) {
                EXPECT_EQ(weave.edges[i].a, weave.edges[i - 1].b);
            }
        }
        // The last chord ends on the given point itself. One computed from the angle would have x
        // near 6e-16 instead of 0, and the exact comparison would fail.
        EXPECT_EQ(weave.edges.back().b, (Cxyz<double>{0, 10, 0}));
        EXPECT_NEAR(std::atan2(weave.edges[0].b.y, weave.edges[0].b.x), pi / 8, 1e-12);
    }
    {
        SCOPED_TRACE("a helix in two chords has its middle half way up");
        SRecordingKernel weave;
        const double half = 10 * (1 - std::cos(pi / 4));  // two chords of a half turn
        // The small addition keeps rounding from turning the limiting case into three chords.
        TChordingSegmentVisitor<SRecordingKernel> visitor{weave, half + 1e-9};
        visitor.Helix(true, {10, 0, 0}, {0, 0, 0}, {-10, 0, 1}, tag);
        ASSERT_EQ(weave.edges.size(), 2u);
        EXPECT_DOUBLE_EQ(weave.edges[0].b.z, 0.5);
        EXPECT_NEAR(weave.edges[0].b.y, -10, 1e-9);  // clockwise: through -y
    }
    {
        SCOPED_TRACE("tolerance -1: the one chord, turned by the rotation");
        SRecordingKernel weave;
        TChordingSegmentVisitor<SRecordingKernel> visitor{weave, -1};
        const Quaternion quarter = QuaternionFromAxisAngle({0, 0, 1}, pi / 2);
        SSegmentTag turned;
        turned.rotation = &quarter;
        visitor.Helix(false, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, turned);
        ASSERT_EQ(weave.edges.size(), 1u);
        const Cxyz<double> a = QuaternionRotate(quarter, {10, 0, 0});
        EXPECT_NEAR(weave.edges[0].a.x, a.x, 1e-12);
        EXPECT_NEAR(weave.edges[0].a.y, a.y, 1e-12);
    }
    {
        SCOPED_TRACE("vertical arcs to the kernel's own operation, with the tolerance");
        SRecordingKernel weave;
        TChordingSegmentVisitor<SRecordingKernel> visitor{weave, 0.05};
        visitor.VerticalArc(true, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, tag);
        ASSERT_EQ(weave.verticalArcs.size(), 1u);
        EXPECT_TRUE(weave.verticalArcs[0].first);
        EXPECT_EQ(weave.verticalArcs[0].second, 0.05);
        // A kernel without one has no vertical-arc operation to be called.
        using EdgesOnly = TChordingSegmentVisitor<SEdgesOnly>;
        static_assert(!kHasVerticalArc<EdgesOnly>);
        static_assert(kHasVerticalArc<TChordingSegmentVisitor<SRecordingKernel>>);
    }
}

TEST(KernelSegmentVisitors, DropTakesAQuarterArcAsOneEdge)
{
    CCutter ball;
    ball.InitFromRadii(3, 3);
    CToolDropPos byArc = DropAt(1.5, 1.5, ball);
    SDropSegmentVisitor visitor{byArc};
    visitor.Helix(false, {3, 0, 0}, {0, 0, 0}, {0, 3, 0}, SSegmentTag{});
    CToolDropPos byEdge = DropAt(1.5, 1.5, ball);
    // The drop point (1.5, 1.5) is the middle of the straight chord, while the true arc passes at
    // (2.12, 2.12), so exact agreement with DropOnEdge shows that the chord was used.
    byEdge.DropOnEdge({3, 0, 0}, {0, 3, 0}, 0);
    EXPECT_EQ(byArc.TipZ, byEdge.TipZ);
    // Without this, two drops that both missed would agree as well.
    EXPECT_GT(byArc.TipZ, -100);
}

TEST(KernelSegmentVisitors, ShaftVertexBelowTheBaseIsIgnored)
{
    CShaftProfiler profiler(1, 2, -1, 0);
    profiler.X = 0;
    profiler.Y = 0;
    profiler.BaseZ = 10;
    SShaftSegmentVisitor visitor{profiler};
    const CutterProfile before = profiler.Staircase.profile;
    // None of the three may touch the staircase: the first is just under the base, NaN has no
    // height, and 1e300 is far beyond any integer band index.
    visitor.Vertex({3, 0, 9.999});
    visitor.Vertex({3, 0, std::nan("")});
    visitor.Vertex({3, 0, 1e300});
    EXPECT_EQ(profiler.Staircase.profile, before);
    visitor.Vertex({3, 0, 14.5});  // band 2 grows the staircase
    // Reaching band 2 creates the bands below it too, so 0, 1 and 2 make three.
    EXPECT_EQ(profiler.BandCount(), 3);
    EXPECT_EQ(profiler.BandRadius(2), 3);
}

TEST(HorizontalLevelCollector, RecordsEachLevelOnceAndCountsSlopes)
{
    HorizontalLevelCollector collector(0, 10, 0.5f);
    const SSegmentTag tag;
    collector.Line({0, 0, 5}, {1, 0, 5}, tag);
    collector.Line({1, 0, 5}, {2, 0, 5}, tag);
    collector.Line({2, 0, 5}, {3, 0, 6}, tag);
    collector.Line({3, 0, 12}, {4, 0, 12}, tag);  // outside the range
    collector.Helix(false, {4, 0, 7}, {5, 0, 7}, {6, 0, 7}, tag);
    collector.VerticalArc(true, {0, 0, 7}, {1, 0, 7}, {2, 0, 7}, tag);
    collector.VerticalArc(true, {0, 0, 7}, {1, 0, 7.5}, {1, 0, 8}, tag);
    // Four lines, one helix and two vertical arcs make 7. The line at 12 counts as a segment but
    // is neither a slope nor a recorded level.
    EXPECT_EQ(collector.segmentCount, 7);
    EXPECT_EQ(collector.nonHorizontalCount, 2);
    // Height 5 comes from two lines, and 7 from the helix and the flat arc, yet each is listed
    // once. The offset list adds 0.5 to the same entries.
    EXPECT_EQ(collector.heights, (TArray<float>{5, 7}));
    EXPECT_EQ(collector.offsetHeights, (TArray<float>{5.5f, 7.5f}));
}
}  // namespace
