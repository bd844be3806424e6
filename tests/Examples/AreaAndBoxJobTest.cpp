#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Support/ExampleJobRun.h"

// Boundaries from the example insert (pocket floor z = 20, walls x = +-30,
// y = +-20, corner radius 8, floor fillet 3) through kavrel: the shallow
// areas of the ball nose D6, the box of the tessellation widened by 5, and
// the box of the fillet surfaces the default fillet tool (a ball of
// diameter 10) makes in the pocket.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

std::string Macro(const std::string& body)
{
    return R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.igs"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    entity ekPocket = BoundaryPlan(
        Create2DBoundary([r: -35, -25, 35, -25, 35, 25, -35, 25], [i: 0, 1, 2, 3, 0], true),
        "Pocket");
)" + body + "}\n";
}

struct SBox
{
    double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
};

SBox BoxOf(const std::vector<SCheckPoint>& points)
{
    SBox b;
    for (const SCheckPoint& p : points) {
        b.xmin = std::min(b.xmin, p.x);
        b.xmax = std::max(b.xmax, p.x);
        b.ymin = std::min(b.ymin, p.y);
        b.ymax = std::max(b.ymax, p.y);
    }
    return b;
}

// How far p lies off the outline of the rectangle |x| <= a, |y| <= b with
// corners rounded to radius r.
double OffRoundedRectangle(double x, double y, double a, double b, double r)
{
    const double dx = std::fabs(x) - (a - r);
    const double dy = std::fabs(y) - (b - r);
    if (dx > 0 && dy > 0)
        return std::fabs(std::hypot(dx, dy) - r);
    return std::fabs(std::max(dx, dy) - r);
}
}  // namespace

TEST(AreaAndBoxJob, ShallowAreasOfThePocketFloorFollowItsFillet)
{
    const SExampleJobRun run(kSource, Macro(R"(
    stringList slNames = ToolParameters();
    slNames += [s: "PosZHi"];
    stringList slValues = BallNoseD6();
    slValues += [s: "25"];
    return [e: Plan(5130, [s: "Surfaces", "ConstraintBoundaries"], [e: ekSurfaces, ekPocket],
                    slNames, slValues)];
)"));
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_NE(run.out.find("\nresults: 1\n"), std::string::npos) << run.Context();
    const auto boundaries = run.Boundaries();
    ASSERT_EQ(boundaries.size(), 1u) << run.Context();
    ASSERT_GE(boundaries[0].size(), 4u) << run.Context();
    // The ball's tip where its contact on the floor fillet reaches 30
    // degrees: the floor's edge less the fillet's and the ball's reach.
    for (const SCheckPoint& p : boundaries[0]) {
        EXPECT_NEAR(p.z, 20, 0.1);
        EXPECT_LE(OffRoundedRectangle(p.x, p.y, 27, 17, 5), 0.1) << p.x << ", " << p.y;
    }
}

TEST(AreaAndBoxJob, BoundingBoxesOfTheTessellationAndOfItsFillets)
{
    struct SCase
    {
        const char* name;
        const char* body;
        SBox expected;
        double within;
    };
    const SCase cases[] = {
        {"the tessellation widened by 5",
         R"(
    return [e: Plan(5157, [s: "Surfaces"], [e: ekSurfaces], [s: "OffsetDistance"], [s: "5"])];
)",
         {-65, 65, -45, 45},
         1e-3},
        {"the fillet surfaces of the pocket",
         R"(
    entity ekFillets = Plan(5177, [s: "Surfaces", "ConstraintBoundaries"],
                            [e: ekSurfaces, ekPocket], [s: ], [s: ]);
    return [e: Plan(5157, [s: "Surfaces"], [e: ekFillets], [s: ], [s: ])];
)",
         {-30, 30, -20, 20},
         0.5},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SExampleJobRun run(kSource, Macro(c.body));
        ASSERT_EQ(run.exitStatus, 0) << run.Context();
        EXPECT_NE(run.out.find("\nresults: 1\n"), std::string::npos) << run.Context();
        const auto boundaries = run.Boundaries();
        ASSERT_EQ(boundaries.size(), 1u) << run.Context();
        const SBox b = BoxOf(boundaries[0]);
        EXPECT_NEAR(b.xmin, c.expected.xmin, c.within) << run.Context();
        EXPECT_NEAR(b.xmax, c.expected.xmax, c.within);
        EXPECT_NEAR(b.ymin, c.expected.ymin, c.within);
        EXPECT_NEAR(b.ymax, c.expected.ymax, c.within);
        for (const SCheckPoint& p : boundaries[0])
            EXPECT_EQ(p.z, 0);
    }
}
