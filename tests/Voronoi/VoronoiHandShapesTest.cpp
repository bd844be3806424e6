#include <gtest/gtest.h>

#include <cmath>

#include "Support/LogCapture.h"
#include "Voronoi/VoronoiTestSupport.h"

namespace {

const VoiVertex* OnlyOfType(const VoiDiagram& diagram, int type)
{
    const VoiVertex* found = nullptr;
    for (const VoiVertex* v : LiveVertices(diagram))
        if (v->Type == type) {
            if (found)
                return nullptr;
            found = v;
        }
    return found;
}

TEST(VoronoiHandShapes, TriangleHasOnePeakAtTheIncentreWithThreeCornerRays)
{
    const SPocket pocket({{{0, 0}, {4, 0}, {0, 3}}});
    VoiDiagram diagram = MakeDiagram();
    ASSERT_TRUE(pocket.Build(diagram));
    EXPECT_EQ(CheckDiagram(diagram), "");
    const VoiVertex* peak = OnlyOfType(diagram, kVoiPeak);
    ASSERT_NE(peak, nullptr);
    EXPECT_NEAR(peak->X, 1, 1e-9);
    EXPECT_NEAR(peak->Y, 1, 1e-9);
    EXPECT_NEAR(peak->Clearance, 1, 1e-9);
    EXPECT_EQ(LiveVertices(diagram).size(), 1u);
    for (int i : {0, 1, 3}) {
        ASSERT_NE(peak->Edge[i], nullptr);
        EXPECT_EQ(peak->Edge[i]->Kind, kVoiLinesBisector);
        EXPECT_EQ(peak->Edge[i]->Upper, peak);
        EXPECT_EQ(peak->Edge[i]->Lower->Type, kVoiCorner);
    }
}

TEST(VoronoiHandShapes, SquareHasOnePeakAtItsCentre)
{
    const SPocket pocket({Rectangle(0, 0, 10, 10)});
    VoiDiagram diagram = MakeDiagram();
    ASSERT_TRUE(pocket.Build(diagram));
    EXPECT_EQ(CheckDiagram(diagram), "");
    const VoiVertex* peak = OnlyOfType(diagram, kVoiPeak);
    ASSERT_NE(peak, nullptr);
    EXPECT_NEAR(peak->X, 5, 1e-9);
    EXPECT_NEAR(peak->Y, 5, 1e-9);
    EXPECT_NEAR(peak->Clearance, 5, 1e-9);
}

TEST(VoronoiHandShapes, LongRectangleSplitsItsMidLineAtTheBottleneck)
{
    const SPocket pocket({Rectangle(0, 0, 40, 10)});
    VoiDiagram diagram = MakeDiagram();
    ASSERT_TRUE(pocket.Build(diagram));
    EXPECT_EQ(CheckDiagram(diagram), "");
    const VoiVertex* bottleneck = OnlyOfType(diagram, kVoiBottleneck);
    ASSERT_NE(bottleneck, nullptr);
    EXPECT_NEAR(bottleneck->X, 20, 1e-9);
    EXPECT_NEAR(bottleneck->Y, 5, 1e-9);
    EXPECT_NEAR(bottleneck->Clearance, 5, 1e-9);
    // Both halves of the mid-line climb from the bottleneck to the two
    // vertices where the corner rays meet.
    for (int i : {0, 2}) {
        const VoiEdge* half = bottleneck->Edge[i];
        ASSERT_NE(half, nullptr);
        EXPECT_EQ(half->Kind, kVoiParallelBisector);
        EXPECT_EQ(half->Lower, bottleneck);
        EXPECT_NEAR(half->Upper->Y, 5, 1e-9);
        EXPECT_NEAR(std::fabs(half->Upper->X - 20), 15, 1e-9);
        EXPECT_NEAR(half->Upper->Clearance, 5, 1e-9);
    }
    for (int i : {1, 3})
        EXPECT_EQ(bottleneck->Edge[i]->Kind, kVoiRayBisector);
}

TEST(VoronoiHandShapes, SquareWithIslandHasFourBottlenecksAndFourDiagonalPeaks)
{
    const SPocket pocket({Rectangle(0, 0, 30, 30), Rectangle(10, 10, 20, 20, true)});
    VoiDiagram diagram = MakeDiagram();
    ASSERT_TRUE(pocket.Build(diagram));
    EXPECT_EQ(CheckDiagram(diagram), "");
    int bottlenecks = 0, peaks = 0;
    const double peakClearance = 10 * std::sqrt(2.0) / (1 + std::sqrt(2.0));
    for (const VoiVertex* v : LiveVertices(diagram)) {
        if (v->Type == kVoiBottleneck) {
            ++bottlenecks;
            EXPECT_NEAR(v->Clearance, 5, 1e-9);
            const double dx = std::fabs(v->X - 15), dy = std::fabs(v->Y - 15);
            EXPECT_NEAR(std::max(dx, dy), 10, 1e-9);
            EXPECT_NEAR(std::min(dx, dy), 0, 1e-9);
        } else if (v->Type == kVoiPeak) {
            ++peaks;
            EXPECT_NEAR(v->Clearance, peakClearance, 1e-9);
            EXPECT_NEAR(std::fabs(v->X - 15), std::fabs(v->Y - 15), 1e-9);
        }
    }
    EXPECT_EQ(bottlenecks, 4);
    EXPECT_EQ(peaks, 4);
    EXPECT_EQ(LabelOffsetRegions(diagram, 5.5), 4);
}

TEST(VoronoiHandShapes, SquareWithIslandIsOneRegionBelowItsBottlenecks)
{
    const SPocket pocket({Rectangle(0, 0, 30, 30), Rectangle(10, 10, 20, 20, true)});
    VoiDiagram diagram = MakeDiagram();
    ASSERT_TRUE(pocket.Build(diagram));
    EXPECT_EQ(LabelOffsetRegions(diagram, 4.5), 1);
}

TEST(VoronoiHandShapes, SquaresJoinedByACorridorSplitAboveItsHalfWidth)
{
    // Two 10 x 10 squares joined by a corridor 2 wide and 10 long.
    const Loop2 outline{{0, 0},   {10, 0},  {10, 4}, {20, 4}, {20, 0},  {30, 0},
                        {30, 10}, {20, 10}, {20, 6}, {10, 6}, {10, 10}, {0, 10}};
    for (const auto& [clearance, regions] : {std::pair{1.5, 2}, std::pair{0.5, 1}}) {
        const SPocket pocket({outline});
        VoiDiagram diagram = MakeDiagram();
        ASSERT_TRUE(pocket.Build(diagram));
        EXPECT_EQ(CheckDiagram(diagram), "");
        EXPECT_EQ(LabelOffsetRegions(diagram, clearance), regions) << clearance;
    }
}

}  // namespace
