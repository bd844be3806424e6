#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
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

// The block: the outline, from below the plate to the posts' tops.
SStockBlock BlockOf(const std::vector<SPartTriangle>& part)
{
    const SPartBox box = PartBoxOf(part);
    return {box.low.x - kMargin, box.low.y - kMargin, box.high.x + kMargin, box.high.y + kMargin,
            box.low.z - 1,       box.high.z,          kDiameter / 20};
}

// The roughing of the case's posts from the block, posted and played back.
struct SCornerJob
{
    SCornerJob(const SCornerCase& c, const JobValues& planValues, const JobValues& linkValues)
        : part(TwoPostsOnPlate()), block(BlockOf(part))
    {
        const fs::path model = fs::path(scratch.Path()) / "posts.stl";
        WritePartTriangles(model, part);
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
        job.values.insert(job.values.end(), planValues.begin(), planValues.end());
        job.linkValues = linkValues;
    }

    // Runs the job; the moves as rs274 plays the program back.
    std::vector<SCanonMove> Play()
    {
        run.emplace(job);
        EXPECT_EQ(run->exitStatus, 0) << run->Context();
        EXPECT_TRUE(fs::exists(run->program)) << run->Context();
        if (run->exitStatus != 0 || !fs::exists(run->program))
            return {};
        const fs::path table = fs::path(run->folder.Path()) / "tools.tbl";
        WriteRS274ToolTable(table, {{1, kDiameter}});
        const SInterpretedProgram played = InterpretProgram(run->program, table);
        EXPECT_EQ(played.errors, "");
        return played.moves;
    }

    const CScratchFolder scratch;
    const std::vector<SPartTriangle> part;
    const SStockBlock block;
    SZLevelJob job;
    std::optional<SZLevelJobRun> run;
};

TEST_P(CoreRoughingBlockCorners, EveryLevelCutsTheCorners)
{
    const SCornerCase& c = GetParam();
    SCornerJob corners(c, {}, {});
    const std::vector<SCanonMove> moves = corners.Play();
    ASSERT_FALSE(moves.empty());
    const SStockBlock& block = corners.block;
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
    cutter.maxEngagement = corners.job.step + c.corner + kTolerance + kProgramRounding;
    std::size_t first = 0;
    while (first < moves.size() && (moves[first].tool < 0 || moves[first].start.z < block.top))
        ++first;
    const SStockReport report = CheckStock(moves, block, {{1, cutter}}, corners.part, first);
    EXPECT_TRUE(report.Passed()) << report.Describe();
    EXPECT_GT(report.samples, 0u);
}

// How far a point lies outside the block's outline in XY; 0 inside.
double BeyondOutline(const SStockBlock& block, double x, double y)
{
    const double dx = std::max({block.xLow - x, x - block.xHigh, 0.0});
    const double dy = std::max({block.yLow - y, y - block.yHigh, 0.0});
    return std::hypot(dx, dy);
}

// The farthest that a feed at one height, along a line or an arc in XY,
// comes outside the outline.
double FarthestBeyondOutline(const SStockBlock& block, const SCanonMove& move)
{
    double farthest = std::max(BeyondOutline(block, move.start.x, move.start.y),
                               BeyondOutline(block, move.end.x, move.end.y));
    if (move.kind != ECanonMoveKind::kArc)
        return farthest;
    const double radius = std::hypot(move.start.x - move.centre.x, move.start.y - move.centre.y);
    const double from = std::atan2(move.start.y - move.centre.y, move.start.x - move.centre.x);
    const double sweep = ArcSweep(
        from, std::atan2(move.end.y - move.centre.y, move.end.x - move.centre.x), move.turns);
    constexpr int kSamples = 32;
    for (int k = 1; k < kSamples; ++k) {
        const double a = from + sweep * k / kSamples;
        farthest = std::max(farthest, BeyondOutline(block, move.centre.x + radius * std::cos(a),
                                                    move.centre.y + radius * std::sin(a)));
    }
    return farthest;
}

// A trim offset set as far out as the extension offset: the linking goes
// down and up on the extension boundary, outside the passes, so no pass of
// a level may stand beyond it, whatever the walls keep over the floors.
TEST_P(CoreRoughingBlockCorners, PassesStayInsideTheExtensionBoundary)
{
    const SCornerCase& c = GetParam();
    constexpr double kExtension = 1.5;  // mm
    SCornerJob corners(c, {{"CoreRoughingTrimOffset", JobNumber(kExtension)}},
                       {{"CoreRoughingExtensionOffset", JobNumber(kExtension)}});
    const std::vector<SCanonMove> moves = corners.Play();
    ASSERT_FALSE(moves.empty());
    double farthest = 0;
    int line = 0;
    std::size_t feeds = 0;
    for (const SCanonMove& move : moves) {
        // Leads rise off the boundary in the planes through the tool's
        // axis; the passes and the runs to the boundary keep their height.
        const bool level = move.kind == ECanonMoveKind::kFeed ||
                           (move.kind == ECanonMoveKind::kArc && move.axis == 2);
        if (move.tool != 1 || !level || move.start.z != move.end.z)
            continue;
        ++feeds;
        const double beyond = FarthestBeyondOutline(corners.block, move);
        if (beyond > farthest)
            farthest = beyond, line = move.line;
    }
    EXPECT_GT(feeds, 0u);
    EXPECT_LE(farthest, kExtension + kTolerance + kProgramRounding) << "line " << line;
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
