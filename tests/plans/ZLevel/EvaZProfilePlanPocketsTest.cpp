#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Support/LogCapture.h"
#include "plans/ZLevel/EvaZProfilePlan.h"

namespace {
using Loop = std::vector<Cxy<double>>;

Loop Square(double x0, double y0, double side, bool clockwise)
{
    Loop loop{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    if (clockwise)
        std::reverse(loop.begin() + 1, loop.end());
    return loop;
}

// Closed grids over the loops' points, each repeating its first point.
struct SLoopGrids
{
    explicit SLoopGrids(const std::vector<Loop>& loops)
    {
        for (const Loop& loop : loops) {
            TGridC grid;
            const std::uint64_t first = points.PointCount();
            for (const Cxy<double>& p : loop) {
                grid.Append(CGridVal::FromCode(points.PointCount()));
                points.AppendPoint({float(p.x), float(p.y), 0});
            }
            grid.Append(CGridVal::FromCode(first));
            grid.closed = true;
            grids.push_back(grid);
        }
        views = MakeGridViews(grids);
    }
    TMsArray points;
    std::vector<TGridC> grids;
    std::vector<FGridC> views;
};

struct SCheckCase
{
    const char* name;
    std::vector<Loop> loops;
    bool passes;
    std::string line;  // the warning it writes, empty for none
};
}  // namespace

// The diagram wants the region on the right of every loop: a clockwise
// outer boundary and anticlockwise islands; an island of two points is
// passed over, an outer boundary of two fails.
TEST(AllPolygonsChecked, DirectionsAndDegenerateLoops)
{
    const Loop twoPoints{{0, 0}, {5, 0}};
    const std::vector<SCheckCase> cases = {
        {"clockwise outer, anticlockwise island",
         {Square(0, 0, 20, true), Square(5, 5, 5, false)},
         true,
         ""},
        {"island of two points", {Square(0, 0, 20, true), twoPoints}, true, ""},
        {"outer of two points",
         {twoPoints},
         false,
         "AllPolygonsChecked outer profile 3 nodes of 1"},
        {"anticlockwise outer",
         {Square(0, 0, 20, false)},
         false,
         "AllPolygonsChecked failed direction check: direction 1 on profile 0 of 1 with size 5"},
        {"clockwise island",
         {Square(0, 0, 20, true), Square(5, 5, 5, true)},
         false,
         "AllPolygonsChecked failed direction check: direction -1 on profile 1 of 2 with size 5"},
    };
    for (const SCheckCase& test : cases) {
        SCOPED_TRACE(test.name);
        SCapturedLogDatabase captured;
        const CScopedThreadDatabase scope(&captured.database);
        const SLoopGrids loops(test.loops);
        EXPECT_EQ(AllPolygonsChecked(FMsArray(loops.points), loops.views), test.passes);
        const std::vector<std::string> texts = captured.window.Texts();
        if (test.line.empty()) {
            EXPECT_TRUE(texts.empty()) << texts.front();
        } else {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts.front().find(test.line), std::string::npos) << texts.front();
        }
    }
}
