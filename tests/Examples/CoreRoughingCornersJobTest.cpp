#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <ostream>
#include <vector>

#include "Examples/ZLevelJobRun.h"
#include "Support/CanonMoves.h"
#include "Support/GeneratedParts.h"
#include "Support/PartGougeCheck.h"
#include "Support/StockCheck.h"

namespace fs = std::filesystem;

namespace {

// Core roughing of two posts on a plate, 60 x 40, from the block of the
// outline 2 outside it, with a flat end or a bull nose of 2: the passes
// are made with the cutter widened by what the walls keep beyond the
// floors, and the outer passes must still reach the block's corners with
// the cutter as it is.
struct SCornerCase
{
    const char* name;
    double corner;       // mm
    double side, floor;  // mm of stock on the walls and on the floors
};

void PrintTo(const SCornerCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr double kDiameter = 2, kFlutes = 30, kMargin = 2, kTolerance = 0.004;
// What the program's four decimals may add to a depth.
constexpr double kProgramRounding = 0.001;  // mm

class CoreRoughingBlockCorners : public ::testing::TestWithParam<SCornerCase>
{
protected:
    void SetUp() override
    {
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    }
};

TEST_P(CoreRoughingBlockCorners, EveryLevelCutsTheCorners)
{
    const SCornerCase& c = GetParam();
    const CScratchFolder scratch;
    const fs::path model = fs::path(scratch.Path()) / "posts.stl";
    const std::vector<SPartTriangle> part = TwoPostsOnPlate();
    WritePartTriangles(model, part);
    const SPartBox box = PartBoxOf(part);
    // The block: the outline, from below the plate to the posts' tops.
    const SStockBlock block{box.low.x - kMargin,  box.low.y - kMargin, box.high.x + kMargin,
                            box.high.y + kMargin, box.low.z - 1,       box.high.z,
                            kDiameter / 20};
    SZLevelJob job;
    job.kind = 5216;
    job.linking = 5217;
    job.model = model;
    job.boundary[0] = block.xLow, job.boundary[1] = block.yLow;
    job.boundary[2] = block.xHigh, job.boundary[3] = block.yHigh;
    UseFlatEndMill(job, kDiameter, kFlutes);
    if (c.corner > 0)
        job.tool = "[s: \"1\", Quoted(\"Bull nose\"), \"" + JobNumber(kDiameter) + "\", \"" +
                   JobNumber(c.corner) + "\", \"" + JobNumber(kFlutes) +
                   "\", \"3\", \"8000\", \"0.05\", \"300\"]";
    job.levels = false;
    job.step = kDiameter / 2;
    job.tolerance = job.surfaceTolerance = JobNumber(kTolerance);
    job.values = {{"ToolThickness", JobNumber(c.floor)},
                  {"ToolThicknessXY", JobNumber(c.side)},
                  {"ToolThicknessZ", JobNumber(c.floor)},
                  {"StepMachTolerance", JobNumber(kTolerance)}};
    const SZLevelJobRun run(job);
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    ASSERT_TRUE(fs::exists(run.program)) << run.Context();
    const fs::path table = fs::path(run.folder.Path()) / "tools.tbl";
    WriteRS274ToolTable(table, {{1, kDiameter}});
    const SInterpretedProgram played = InterpretProgram(run.program, table);
    ASSERT_EQ(played.errors, "");
    // Each level meets only what the level above left: a stepdown deep,
    // and at the block's corners, where only the cutter's corner reaches,
    // the fillet it left as well. A sliver of the block that a level's
    // outer pass misses stands until the levels below meet it from the
    // side, deeper than that.
    SStockTool cutter;
    cutter.shape = c.corner > 0 ? ECheckCutterShape::kBullNose : ECheckCutterShape::kFlatEnd;
    cutter.radius = kDiameter / 2;
    cutter.corner = c.corner;
    cutter.fluteLength = kFlutes;
    cutter.holderHeight = std::numeric_limits<double>::infinity();
    cutter.maxEngagement = job.step + c.corner + kTolerance + kProgramRounding;
    std::size_t first = 0;
    while (first < played.moves.size() &&
           (played.moves[first].tool < 0 || played.moves[first].start.z < block.top))
        ++first;
    const SStockReport report = CheckStock(played.moves, block, {{1, cutter}}, part, first);
    EXPECT_TRUE(report.Passed()) << report.Describe();
    EXPECT_GT(report.samples, 0u);
}

const SCornerCase kCornerCases[] = {
    {"EqualStock", 0, 0.1, 0.1},
    {"MoreOnWalls", 0, 0.2, 0.1},
    {"MuchMoreOnWalls", 0, 0.3, 0.1},
    {"BullNoseMoreOnFloors", 0.25, 0.04, 0.15},
    {"BullNoseMoreOnWalls", 0.25, 0.2, 0.05},
};

INSTANTIATE_TEST_SUITE_P(Stocks, CoreRoughingBlockCorners, ::testing::ValuesIn(kCornerCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
