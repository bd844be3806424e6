/*
 * Checks the settings a triangulation starts from: how defaults follow from the tolerance and a
 * flag, what a copy keeps, and which values are refused. Each test builds its own settings, so no
 * state passes between them and their order is free. Refusals are judged twice, by the returned
 * bool and by the text that reaches a captured log.
 */
#include "Tessellation/Triangulator/TriangulatorSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/MessageTable.h"
#include "Support/LogCapture.h"
#include "Tessellation/Triangulator/TriangulatorMessages.h"

namespace {

TEST(TriangulatorSettings, PlanDefaults)
{
    struct Case
    {
        double tolerance, maxCellSize;
    };
    // The cell size grows with the tolerance only up to a point: 0.1 and 1 both give 100.
    for (const Case c : {Case{0.01, 50}, Case{0.001, 10}, Case{0.1, 100}, Case{1, 100}}) {
        SCOPED_TRACE(c.tolerance);
        const TriangulatorSettings s = PlanDefaultTriangulatorSettings(c.tolerance, 0.02, 30, true);
        EXPECT_DOUBLE_EQ(s.GridCellAdjustment.NewTessellationMaxCellSize, c.maxCellSize);
        EXPECT_DOUBLE_EQ(s.GridCellAdjustment.NewTessellationMaxCellAspectRatio, 2);
        EXPECT_EQ(s.CurveTolerance, s.BoundaryCurveTolerance);
    }
    // Only the last argument differs between these two calls, so it alone halves the limit from
    // 1000 to 500.
    EXPECT_EQ(PlanDefaultTriangulatorSettings(0.01, 0.01, 30, true).MaxNumberGridLines, 500);
    EXPECT_EQ(PlanDefaultTriangulatorSettings(0.01, 0.01, 30, false).MaxNumberGridLines, 1000);
    EXPECT_TRUE(UsesPSInfo(true, 0));
    EXPECT_FALSE(UsesPSInfo(true, 1));
    EXPECT_FALSE(UsesPSInfo(false, 0));
}

TEST(TriangulatorSettings, CopySharesNothing)
{
    TriangulatorSettings source;
    source.NewTessellationEditTrimBoundaryList.SetSorted(true);
    source.GridCellAdjustment.NewTessellationMaxSplitsForCellSize = -1;
    TriangulatorSettings copy(source);
    EXPECT_EQ(copy.GridCellAdjustment.NewTessellationMaxSplitsForCellSize, -1);
    EXPECT_EQ(copy.NewTessellationEditTrimBoundaryList.IsSorted(),
              source.NewTessellationEditTrimBoundaryList.IsSorted());
    source.NewTessellationEditTrimBoundaryList.Add(3);
    // Copied once the list holds an element: if storage were shared, clearing the copy would leave
    // the source with size 0, not 1.
    TriangulatorSettings second(source);
    second.NewTessellationEditTrimBoundaryList.Clear();
    EXPECT_EQ(source.NewTessellationEditTrimBoundaryList.Size(), 1u);
}

TEST(TriangulatorSettings, CheckRefusesValuesTheGridCannotUse)
{
    struct Case
    {
        double tolerance;
        std::int64_t gridLines;
        bool accepted;
    };
    // Two grid lines is the least accepted. NaN compares false with everything, so a plain "<= 0"
    // test would let it through, as it would infinity.
    const Case cases[] = {
        {0.01, 2, true},
        {0.01, 1, false},
        {0, 1000, false},
        {-0.1, 1000, false},
        {std::numeric_limits<double>::quiet_NaN(), 1000, false},
        {std::numeric_limits<double>::infinity(), 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        SCOPED_TRACE(c.gridLines);
        // A new log for each case keeps the line count below free of earlier refusals.
        SCapturedLogDatabase log;
        TriangulatorSettings s;
        s.Tolerance = c.tolerance;
        s.MaxNumberGridLines = c.gridLines;
        EXPECT_EQ(s.Check("Face 7", &log.database), c.accepted);
        const auto lines = log.window.Texts();
        // Has to stop the test on a mismatch, since lines[0] is read next and an empty list has
        // none.
        ASSERT_EQ(lines.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_NE(lines[0].find("error: Surface Face 7 cannot be tessellated"),
                      std::string::npos)
                << lines[0];
        }
    }
}

}  // namespace
