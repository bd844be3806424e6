/*
 * Runs short macros through the host program and checks the boundaries it prints. Each test hands
 * SJobRun the text of a main function; the constructor puts the shared square helpers in front of
 * it, runs the job in a scratch folder and keeps the exit status, output and error text.
 * Boundaries() turns the printed points back into numbers, so shapes are checked by value and not
 * by their text. One test covers plans that succeed, the other a plan that must fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Support/ExampleJobFolder.h"
#include "Support/HostProgram.h"
#include "Support/ScratchFolder.h"

// Boundary plans driven by macros through kavrel: boundaries made with the
// macro functions, handed to a Boundaries plan and read by the plans that
// unite them or take their hull; kavrel prints the boundaries they make.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

// Squares (0, 0)-(10, 10) and (5, 0)-(15, 10) as one collection under a
// Boundaries plan.
constexpr const char* kSquares = R"(
entityList Square(const real& x0, const real& y0, const real& x1, const real& y1)
{
    return Create2DBoundary([r: x0, y0, x1, y0, x1, y1, x0, y1], [i: 0, 1, 2, 3, 0], true);
}

entity BoundariesOf(const entityList& elMembers)
{
    entity ekCollection = Create2DBoundaryCollectionEx(0, 0, 0, elMembers);
    return CreatePlan(5159, [s: "BoundariesIn"], [e: ekCollection],
                      [s: "DefaultEntityLabel"], [s: "\"Squares\""], false);
}

entity Squares()
{
    entityList elSquares = Square(0, 0, 10, 10);
    elSquares += Square(5, 0, 15, 10);
    return BoundariesOf(elSquares);
}
)";

struct SJobRun
{
    // The run is over when the constructor returns, so the members are plain results to read. The
    // options reach the shell unquoted and are split into words there, as "--log -" is.
    SJobRun(const std::string& main, const std::string& options)
    {
        const fs::path root = folder.Path();
        PrepareExampleJobFolder(root, kSource);
        // The temporary stream dies at the end of this statement, which flushes and closes job.mco
        // before the command below reads it.
        std::ofstream(root / "job.mco") << kSquares << main;
        // The cd comes first so that the relative names, and $PWD in the state folder's path, fall
        // inside the scratch folder. The root and the program stand in single quotes: their paths
        // may hold spaces, but not a single quote.
        const std::string command = "cd '" + root.string() +
                                    "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp "
                                    "XDG_STATE_HOME=\"$PWD/state\" '" +
                                    HostProgram() + "' job.mco " + options +
                                    " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        // std::system gives a wait status, from which the exit code must be taken. A shell that
        // did not exit normally leaves -1, which is neither the 0 nor the 1 the tests expect.
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        out = ReadWhole(root / "out.txt");
        err = ReadWhole(root / "err.txt");
    }

    // A file that cannot be opened reads as an empty string; the checks on the text then fail, not
    // the reading.
    static std::string ReadWhole(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string Context() const { return "output:\n" + out + "\nerrors:\n" + err; }

    // The points of each boundary printed, in order.
    std::vector<std::vector<std::pair<double, double>>> Boundaries() const
    {
        // A line that is exactly "boundary" opens a new list, and the point lines after it go to
        // the list opened last. Only x and y are kept.
        std::vector<std::vector<std::pair<double, double>>> found;
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line)) {
            if (line == "boundary")
                found.emplace_back();
            else if (line.rfind("  point (", 0) == 0 && !found.empty()) {
                double x = 0, y = 0;
                char comma = 0;
                // The prefix "  point (" is nine characters long, so reading starts at the first
                // coordinate: "15, 10" gives 15, the comma and 10. A line that does not parse adds
                // no point.
                std::istringstream numbers(line.substr(9));
                if (numbers >> x >> comma >> y)
                    found.back().emplace_back(x, y);
            }
        }
        return found;
    }

    CScratchFolder folder;
    int exitStatus = -1;
    std::string out, err;
};
}  // namespace

TEST(BoundaryPlansJob, UnionAndHullOfTwoSquaresPrintOneBoundary)
{
    struct Case
    {
        const char* name;
        const char* main;
        double within;  // of the rectangle (0, 0)-(15, 10)
        // Set where the corners must match exactly, since std::find compares the doubles with ==.
        bool exactCorners;
    };
    // The squares overlap from x = 5 to x = 10 and have the same height, so their union and their
    // hull are the same rectangle. The union may stray by 0.5, the hull not at all.
    const Case cases[] = {
        {"union",
         R"(entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    return [e: CreatePlan(5182, [s: "BoundariesIn"], [e: Squares()], [s: ], [s: ], false)];
}
)",
         0.5, false},
        {"convex hull",
         R"(entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    return [e: CreatePlan(5169, [s: "Tessellations"], [e: Squares()], [s: ], [s: ], false)];
}
)",
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SJobRun run(c.main, "");
        ASSERT_EQ(run.exitStatus, 0) << run.Context();
        // The line breaks on both sides match the whole line, so "results: 10" would not pass.
        EXPECT_NE(run.out.find("\nresults: 1\n"), std::string::npos) << run.Context();
        const auto boundaries = run.Boundaries();
        ASSERT_EQ(boundaries.size(), 1u) << run.Context();
        const auto& points = boundaries.front();
        ASSERT_GE(points.size(), 4u) << run.Context();
        double xmin = 1e9, ymin = 1e9, xmax = -1e9, ymax = -1e9;
        for (const auto& [x, y] : points) {
            // Every point lies on the rectangle's edge, within the tolerance.
            const double inside = std::min({x, 15 - x, y, 10 - y});
            // The value is the distance to the nearest side: (15, 4) gives min(15, 0, 4, 6) = 0,
            // while (7, 5) in the middle gives 5 and fails. The 1e-9 leaves room for rounding
            // where the tolerance is 0.
            EXPECT_LE(std::fabs(inside), c.within + 1e-9) << x << ", " << y;
            xmin = std::min(xmin, x);
            ymin = std::min(ymin, y);
            xmax = std::max(xmax, x);
            ymax = std::max(ymax, y);
        }
        // Points along a single side would pass the check above; the extremes show that the
        // outline reaches all four.
        EXPECT_NEAR(xmin, 0, c.within);
        EXPECT_NEAR(ymin, 0, c.within);
        EXPECT_NEAR(xmax, 15, c.within);
        EXPECT_NEAR(ymax, 10, c.within);
        if (c.exactCorners) {
            // A closed loop: four corners and the first again.
            for (const auto& corner :
                 std::vector<std::pair<double, double>>{{0, 0}, {15, 0}, {15, 10}, {0, 10}})
                EXPECT_NE(std::find(points.begin(), points.end(), corner), points.end())
                    << corner.first << ", " << corner.second << "\n"
                    << run.Context();
            // A sixth point would mean that the hull kept one along a straight side, such as (5,
            // 0), where the second square begins.
            EXPECT_LE(points.size(), 5u) << run.Context();
        }
    }
}

// Making the empty collection is no error in itself; the failure is expected from the union plan
// that reads it.
TEST(BoundaryPlansJob, UnionOfAnEmptyCollectionFailsThePlan)
{
    const SJobRun run(
        R"(entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    return [e: CreatePlan(5182, [s: "BoundariesIn"], [e: BoundariesOf([e: ])], [s: ], [s: ], false)];
}
)",
        "--log -");
    EXPECT_EQ(run.exitStatus, 1) << run.Context();
    EXPECT_NE(run.err.find("There are no boundaries"), std::string::npos) << run.Context();
    const std::string ending = "kavrel: plan \"Union Boundaries 1\" (5182) failed: There are no "
                               "boundaries\nkavrel: error 101 (plan failed)\n";
    // With a shorter text the subtraction below would wrap around and substr would throw, so the
    // length is settled first.
    ASSERT_GE(run.err.size(), ending.size()) << run.Context();
    // Comparing the tail requires these two lines to be the last ones, whatever was logged before
    // them.
    EXPECT_EQ(run.err.substr(run.err.size() - ending.size()), ending) << run.Context();
    EXPECT_EQ(run.out.find("results:"), std::string::npos) << run.Context();
}
