/*
 * Checks how a points file is appended to an array and how running statistics treat ordinary
 * values and a NaN. Each test keeps its objects in an inner block, so they are destroyed before
 * DestroyThreadHeap runs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/PointsFile.h"
#include "Core/RunningStatistics.h"
#include "Core/ThreadHeap.h"
#include "Support/ScratchFolder.h"

TEST(ReadPointsFile, AppendsLinesOfThreeNumbersAsDoubles)
{
    CScratchFolder folder;
    WriteWholeFile(folder / "points.txt", "1 2 3\nx y z\n4.5 5 6\n0.1 0.2\n");
    {
        TArray<Cxyz<double>> points;
        points.push_back({9, 9, 9});
        // The point already present stays at index 0; the line of letters and the line with two
        // numbers add nothing, which makes 3.
        ReadPointsFile(folder / "points.txt", points);
        ASSERT_EQ(points.size(), 3u);
        EXPECT_EQ(points[1], (Cxyz<double>{1, 2, 3}));
        EXPECT_EQ(points[2], (Cxyz<double>{4.5, 5, 6}));
        WriteWholeFile(folder / "fine.txt", "0.1 0.2 0.3\n");
        ReadPointsFile(folder / "fine.txt", points);
        // Read as doubles: no float rounding on the way.
        EXPECT_EQ(points[3].x, 0.1);
        // A missing file leaves the array as it was, at 4 points.
        ReadPointsFile(folder / "missing.txt", points);
        EXPECT_EQ(points.size(), 4u);
    }
    DestroyThreadHeap();
}

TEST(RunningStatistics, BoundsSumAndValues)
{
    {
        RunningStatistics statistics;
        for (const double value : {3.0, 1.0, 5.0, 2.0})
            statistics.Add(value);
        EXPECT_EQ(statistics.Count(), 4u);
        EXPECT_EQ(statistics.Minimum(), 1.0);
        EXPECT_EQ(statistics.Maximum(), 5.0);
        EXPECT_EQ(statistics.Sum(), 11.0);
        EXPECT_EQ(statistics.Values().size(), 4u);
        // A NaN takes over the minimum, while the maximum stays 5.
        statistics.Add(std::nan(""));
        EXPECT_TRUE(std::isnan(statistics.Minimum()));
        EXPECT_EQ(statistics.Maximum(), 5.0);
    }
    DestroyThreadHeap();
}
