#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Geometry/CurveDiameter.h"
#include "Machining/PlungeScan/PlungeScanFixtures.h"
#include "Support/LogCapture.h"

namespace {
constexpr double kTolerance = 0.01;  // the endpoint tolerance of the area scans

// Area detection's pipeline over the 40 x 40 square about the origin at
// resolution 0.5: walk, prepare, subdivide, trace and group.
struct SAreaPipeline : SRegionScan
{
    explicit SAreaPipeline(std::vector<std::array<double, 3>> discs)
        : SRegionScan(SquareOutline(-20, 20), 0.5f)
    {
        owner.judge = DiscJudge(std::move(discs));
    }
    void Walk()
    {
        CScopedThreadDatabase context(&logged.database);
        engine->WalkCells(settings, nullptr);
        walkLog = logged.window.Texts();
    }
    void Trace()
    {
        engine->PrepareCells();
        engine->SubdivideCells(settings, nullptr, nullptr, nullptr);
        profiles.clear();
        groups.clear();
        engine->TraceProfiles(profiles);
        engine->GroupProfiles(groups, profiles);
    }
    PlungeScanSettings settings = AreaSettings(kTolerance);
    SCapturedLogDatabase logged;
    std::vector<std::string> walkLog;
    PlungeProfiles profiles;
    PlungeProfileGroups groups;
};

std::string StoredLine(std::uint64_t stored, std::uint64_t total)
{
    return "information: Number of cells stored " + std::to_string(stored) + " out of " +
           std::to_string(total) + "\n";
}
}  // namespace

TEST(PlungeScanAreaCells, DiscGivesOneClosedProfileOnItsOutline)
{
    SAreaPipeline scan({{0, 0, 5}});
    scan.Walk();
    const std::uint64_t nx = static_cast<std::uint64_t>(scan.engine->weave.xFibres.count);
    const std::uint64_t ny = static_cast<std::uint64_t>(scan.engine->weave.yFibres.count);
    const std::uint64_t stored = scan.StoredCells();
    ASSERT_EQ(scan.walkLog.size(), 1u);
    EXPECT_EQ(scan.walkLog[0], StoredLine(stored, nx * ny));
    EXPECT_LT(stored * 4, nx * ny);
    EXPECT_EQ(scan.engine->cellWalkDone, 1);

    scan.Trace();
    ASSERT_EQ(scan.groups.size(), 1u);
    ASSERT_EQ(scan.groups[0].size(), 1u);
    TMsArray points;
    TArray<TGridC> grids;
    const double diameter = scan.engine->EmitProfileGroup(nullptr, nullptr, points, grids,
                                                          scan.groups[0], scan.profiles);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_TRUE(grids[0].closed);
    EXPECT_GT(points.PointCount(), 20u);
    for (std::size_t k = 0; k < points.PointCount(); ++k) {
        const Cxyz<float> p = points.Point(k);
        EXPECT_NEAR(std::hypot(p.x, p.y), 5, kTolerance) << k;
    }
    EXPECT_NEAR(diameter, 10, 0.02);
}

TEST(PlungeScanAreaCells, WeaveWithoutIntervalsStoresNothing)
{
    SAreaPipeline scan({{0, 0, 5}});
    scan.engine->weave.xFibres.ClearIntervals();
    scan.engine->weave.yFibres.ClearIntervals();
    scan.Walk();
    const std::uint64_t nx = static_cast<std::uint64_t>(scan.engine->weave.xFibres.count);
    const std::uint64_t ny = static_cast<std::uint64_t>(scan.engine->weave.yFibres.count);
    ASSERT_EQ(scan.walkLog.size(), 1u);
    EXPECT_EQ(scan.walkLog[0], StoredLine(0, nx * ny));
    EXPECT_EQ(scan.StoredCells(), 0u);
    scan.Trace();
    EXPECT_TRUE(scan.profiles.empty());
    EXPECT_TRUE(scan.groups.empty());
}

TEST(PlungeScanAreaCells, TwoDiscsGiveTwoGroups)
{
    SAreaPipeline scan({{0, 0, 5}, {12, 0, 0.6}});
    scan.Walk();
    scan.Trace();
    ASSERT_EQ(scan.groups.size(), 2u);
    TArray<double> diameters;
    for (const TArray<std::int32_t>& group : scan.groups) {
        TMsArray points;
        TArray<TGridC> grids;
        diameters.push_back(
            scan.engine->EmitProfileGroup(nullptr, nullptr, points, grids, group, scan.profiles));
    }
    std::sort(diameters.begin(), diameters.end());
    EXPECT_NEAR(diameters[0], 1.2, 0.05);
    EXPECT_NEAR(diameters[1], 10, 0.02);
}
