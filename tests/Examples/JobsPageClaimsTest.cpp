#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "Support/ExampleJobRun.h"

// The subtraction example of docs/JOBS.md, run as the page shows it: two
// boundaries, each square less the other, their corners within the weave
// resolution the page names.
TEST(JobsPageClaims, SubtractionOfTwoSquaresGivesBothDifferencesWithinTheResolution)
{
    const std::filesystem::path source = KAVREL_SOURCE_DIR;
    const std::string page = SExampleJobRun::ReadWhole(source / "docs/JOBS.md");
    const std::size_t plan = page.find("CreatePlan(5184");
    ASSERT_NE(plan, std::string::npos);
    const std::size_t begin = page.rfind("```\n", plan);
    const std::size_t end = page.find("```", plan);
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos);
    const std::string macro =
        "include \"examples/machine-job.mco\"\n\n" + page.substr(begin + 4, end - begin - 4);
    const SExampleJobRun run(source, macro, "--progress=none");
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const auto boundaries = run.Boundaries();
    ASSERT_EQ(boundaries.size(), 2u) << run.Context();

    struct SCorner
    {
        double x, y;
    };
    // A−B, then B−A.
    const std::vector<SCorner> expected[] = {
        {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}},
        {{10, 20}, {20, 20}, {20, 10}, {30, 10}, {30, 30}, {10, 30}},
    };
    constexpr double kResolution = 0.5;  // mm, MachWeaveResolution's default
    for (const auto& corners : expected) {
        // One of the printed boundaries holds every corner within the resolution.
        const bool found = std::any_of(boundaries.begin(), boundaries.end(), [&](const auto& b) {
            return std::all_of(corners.begin(), corners.end(), [&](const SCorner& c) {
                double nearest = std::numeric_limits<double>::max();
                for (const auto& p : b)
                    nearest = std::min(nearest, std::hypot(p.x - c.x, p.y - c.y));
                return nearest <= kResolution;
            });
        });
        EXPECT_TRUE(found) << "corner (" << corners.front().x << ", " << corners.front().y
                           << ") ...\n"
                           << run.Context();
    }
}

// The stock model example as docs/EXAMPLES.md shows it: the plan and its one
// result.
TEST(JobsPageClaims, TheStockModelExamplePrintsItsPlanAndOneResult)
{
    const SExampleJobRun run(
        KAVREL_SOURCE_DIR,
        SExampleJobRun::SCommandLine{"build/release/kavrel examples/stock-model.mco --summary"});
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_NE(run.out.find("stock model\n"), std::string::npos) << run.Context();
    EXPECT_NE(run.out.find("results: 1\n"), std::string::npos) << run.Context();
}
