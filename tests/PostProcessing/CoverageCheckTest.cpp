#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Support/CanonProgram.h"
#include "Support/CoverageCheck.h"
#include "Support/GeneratedParts.h"

namespace {
using V = SCheckPoint;
constexpr int kTool = 2;
constexpr double kRadius = 1;
constexpr double kStepover = 1;
constexpr double kTolerance = 0.002;

// A ridge across X: a floor at z 0 out to x -3, a flank rising at 20
// degrees to a top 6 wide at x 3..9, swept 20 along Y.
const SPartProfile kRidge = {{-14, 0},
                             {-3, 0},
                             {3, 6 * std::tan(20 * std::numbers::pi / 180)},
                             {14, 6 * std::tan(20 * std::numbers::pi / 180)}};

// A groove along Y: two flanks of 14 degrees meeting at x 0, folding by
// 28, less than a crease.
const double kGrooveSlope = std::tan(14 * std::numbers::pi / 180);
const SPartProfile kGroove = {{-14, 14 * kGrooveSlope}, {0, 0}, {14, 14 * kGrooveSlope}};

double ProfileZ(const SPartProfile& profile, double x)
{
    for (std::size_t k = 1; k < profile.size(); ++k)
        if (x <= profile[k].first) {
            const auto [x0, z0] = profile[k - 1];
            const auto [x1, z1] = profile[k];
            return z0 + (z1 - z0) * (x - x0) / (x1 - x0);
        }
    return profile.back().second;
}

SCheckCutter Cutter(ECheckCutterShape shape, double corner)
{
    SCheckCutter cutter;
    cutter.shape = shape;
    cutter.radius = kRadius;
    cutter.corner = corner;
    return cutter;
}

// The cutter's tip over the ridge at x, dropped onto its profile sampled
// every micron: apart from the triangles the check drops onto.
double TipOverProfile(const SCheckCutter& cutter, double x, const SPartProfile& profile = kRidge)
{
    const double corner = cutter.shape == ECheckCutterShape::kBallNose  ? cutter.radius
                          : cutter.shape == ECheckCutterShape::kFlatEnd ? 0.0
                                                                        : cutter.corner;
    const double flat = cutter.radius - corner;
    double tip = -1e9;
    for (double u = x - cutter.radius; u <= x + cutter.radius; u += 0.001) {
        const double out = std::max(0.0, std::abs(u - x) - flat);
        const double rise = corner - std::sqrt(std::max(0.0, corner * corner - out * out));
        tip = std::max(tip, ProfileZ(profile, u) - rise);
    }
    return tip;
}

// Passes along Y at x = -12, -11, ..., 12 with the tip on the ridge, lifted
// by lift, each left by a rapid; the pass at skip (when one) left out.
std::vector<SCanonMove> RasterOverRidge(const SCheckCutter& cutter, double lift = 0,
                                        int skip = -1000, int tool = kTool)
{
    CCanonProgram program(tool, {-12, -9, 10});
    for (int k = -12; k <= 12; ++k) {
        if (k == skip)
            continue;
        const double x = k * kStepover, z = TipOverProfile(cutter, x) + lift;
        const double y0 = k % 2 ? 9 : -9;
        program.Rapid({x, y0, 10})
            .Rapid({x, y0, z + 1})
            .Feed({x, y0, z})
            .Feed({x, -y0, z})
            .Rapid({x, -y0, 10});
    }
    return program.Moves();
}

SCoverageOptions Options(const SCheckCutter& cutter)
{
    SCoverageOptions options;
    options.tool = kTool;
    options.cutter = cutter;
    options.stepover = kStepover;
    options.tolerance = kTolerance;
    options.boundary = {{-12, -9, 12, -9, 12, 9, -12, 9}};
    return options;
}

struct SCutterCase
{
    const char* name;
    ECheckCutterShape shape;
    double corner;
    // Whether the floor between the passes beside one left out stands:
    // a flat end's bottom spans them, two radii apart.
    bool floorGapStands;
};

const SCutterCase kCutters[] = {
    {"ball", ECheckCutterShape::kBallNose, kRadius, true},
    {"bull", ECheckCutterShape::kBullNose, 0.4, true},
    {"flat", ECheckCutterShape::kFlatEnd, 0, false},
};

// The whole raster over the floor, the flank and the top passes with each
// cutter, its worst point no further over the ideal than the cusp its
// stepover leaves; the same passes 0.5 high, or with the pass at x -5 on
// the floor or x 1 on the flank left out, leave the surface standing,
// but for the floor a flat end's bottom spans.
TEST(CoverageCheck, PassesTheWholeRasterAndFindsAPassLeftOutOrStandingHigh)
{
    const std::vector<SPartTriangle> ridge = ExtrudedPart(kRidge, 10, 40);
    for (const SCutterCase& c : kCutters) {
        SCOPED_TRACE(c.name);
        const SCheckCutter cutter = Cutter(c.shape, c.corner);
        const SCoverageOptions options = Options(cutter);
        const std::vector<SCoverageReport> reports =
            CheckCoverageOfPrograms({RasterOverRidge(cutter), RasterOverRidge(cutter, 0.5),
                                     RasterOverRidge(cutter, 0, -5), RasterOverRidge(cutter, 0, 1)},
                                    ridge, options);
        const SCoverageReport& whole = reports[0];
        EXPECT_TRUE(whole.Passed()) << whole.Describe();
        // Judged on the floor, the flank and the top, off the boundary by
        // the radius and a step: x -10.8..10.8 and y -7.8..7.8, 36 points a
        // mm^2. The ridge's folds of 20 degrees are no creases.
        EXPECT_GT(whole.points, 12000u) << whole.Describe();
        EXPECT_LT(whole.points, 12500u) << whole.Describe();
        EXPECT_EQ(whole.uncut, 0u);
        const SCoverageReport& high = reports[1];
        EXPECT_FALSE(high.Passed()) << high.Describe();
        EXPECT_GT(high.ShareOver(), 0.9) << high.Describe();
        EXPECT_EQ(reports[2].Passed(), !c.floorGapStands) << reports[2].Describe();
        for (const SCoverageReport* missing : {&reports[2], &reports[3]}) {
            if (missing->Passed() && !c.floorGapStands)
                continue;
            EXPECT_FALSE(missing->Passed()) << missing->Describe();
            EXPECT_GT(missing->ShareOver(), 0.02) << missing->Describe();
            // Where the pass should have run, a line of the next one's.
            const double x = missing == &reports[2] ? -5 : 1;
            EXPECT_NEAR(missing->x, x, 0.5) << missing->Describe();
            EXPECT_NE(missing->line, 0);
        }
    }
}

// Only the plan's own tool finishes: the same passes by another tool leave
// every point uncut.
TEST(CoverageCheck, JudgesThePlansOwnToolOnly)
{
    const SCheckCutter ball = Cutter(ECheckCutterShape::kBallNose, kRadius);
    const SCoverageReport other = CheckCoverage(RasterOverRidge(ball, 0, -1000, kTool + 1),
                                                ExtrudedPart(kRidge, 10, 40), Options(ball));
    EXPECT_FALSE(other.Passed());
    EXPECT_EQ(other.uncut, other.points);
    EXPECT_TRUE(std::isinf(other.residual)) << other.Describe();
}

// The slope limit: a plan whose stepover holds to 10 degrees is judged on
// the floor and the top alone, and a pass missing on the flank goes
// unseen.
TEST(CoverageCheck, JudgesTheSlopesTheStrategyMachines)
{
    const std::vector<SPartTriangle> ridge = ExtrudedPart(kRidge, 10, 40);
    const SCheckCutter ball = Cutter(ECheckCutterShape::kBallNose, kRadius);
    SCoverageOptions gentle = Options(ball);
    gentle.steepest = 10;
    const SCoverageReport onFlank = CheckCoverage(RasterOverRidge(ball, 0, 1), ridge, gentle);
    EXPECT_TRUE(onFlank.Passed()) << onFlank.Describe();
    EXPECT_LT(onFlank.points, CheckCoverage(RasterOverRidge(ball), ridge, Options(ball)).points);
}

// A tilted tool's program, as the posts write it in the part's frame, is
// judged where the tool stands upright: the ridge and the raster turned by
// 30 degrees about Y pass as they do upright, and the pass left out fails.
TEST(CoverageCheck, JudgesATiltedToolInItsOwnFrame)
{
    const SCheckCutter ball = Cutter(ECheckCutterShape::kBallNose, kRadius);
    const double a = 30 * std::numbers::pi / 180;
    const V axis{std::sin(a), 0, std::cos(a)};
    // Out of the tool's frame, where the ridge and the passes are made.
    const auto turnOut = [&](std::vector<SCanonMove> moves) {
        for (SCanonMove& move : moves)
            move.start = TurnedOutOfToolFrame(move.start, axis),
            move.end = TurnedOutOfToolFrame(move.end, axis);
        return moves;
    };
    std::vector<SPartTriangle> ridge = ExtrudedPart(kRidge, 10, 40);
    for (SPartTriangle& t : ridge)
        for (V* p : {&t.a, &t.b, &t.c})
            *p = TurnedOutOfToolFrame(*p, axis);
    SCoverageOptions options = Options(ball);
    options.toolAxis = axis;
    const std::vector<SCoverageReport> reports = CheckCoverageOfPrograms(
        {turnOut(RasterOverRidge(ball)), turnOut(RasterOverRidge(ball, 0, 1))}, ridge, options);
    EXPECT_TRUE(reports[0].Passed()) << reports[0].Describe();
    EXPECT_FALSE(reports[1].Passed()) << reports[1].Describe();
    EXPECT_NEAR(reports[1].x, 1, 0.5) << reports[1].Describe();
}
}  // namespace

namespace {
// Passes along Y over the groove at each x with the tip on it, lifted by
// lift.
std::vector<SCanonMove> PassesOverGroove(const SCheckCutter& cutter, const std::vector<double>& xs,
                                         double lift = 0)
{
    CCanonProgram program(kTool, {xs.front(), -9, 10});
    for (std::size_t k = 0; k < xs.size(); ++k) {
        const double z = TipOverProfile(cutter, xs[k], kGroove) + lift;
        const double y0 = k % 2 ? 9 : -9;
        program.Rapid({xs[k], y0, z + 1})
            .Feed({xs[k], y0, z})
            .Feed({xs[k], -y0, z})
            .Rapid({xs[k], -y0, z + 1});
    }
    return program.Moves();
}

// A flat end of radius 1 in the groove: its tip rides t (|x| + 1), t the
// flanks' slope, a V whose bottom stands t above the groove's; the
// lowest it takes each point within a radius of x 0 down to is that
// bottom, level. Passes a stepover of 1 apart in 3D, the two nearest at
// x -0.3 and 0.69, stand 0.3 t = 0.075 and 0.69 t = 0.17 above it, where a
// level's cusp allows none: they leave no more than passes so far apart
// can, wherever they fall, and pass. The same passes 0.3 higher, or with
// the one at 0.69 left out (0.97 t more over x 0.7..1.7), leave the
// groove standing.
TEST(CoverageCheck, AllowsTheCuspOfPassesAcrossAFoldTheCutterBridges)
{
    const SCheckCutter flat = Cutter(ECheckCutterShape::kFlatEnd, 0);
    const double across = std::cos(14 * std::numbers::pi / 180);  // in x, a stepover up a flank
    std::vector<double> xs, gap;
    for (int k = 12; k >= 0; --k)
        xs.push_back(-0.3 - k * across);
    for (int k = 0; k <= 12; ++k)
        xs.push_back(0.69 + k * across);
    for (const double x : xs)
        if (x != 0.69)
            gap.push_back(x);
    SCoverageOptions options = Options(flat);
    options.alongSurface = true;
    options.steepest = 80;
    const std::vector<SCoverageReport> reports = CheckCoverageOfPrograms(
        {PassesOverGroove(flat, xs), PassesOverGroove(flat, xs, 0.3), PassesOverGroove(flat, gap)},
        ExtrudedPart(kGroove, 10, 40), options);
    EXPECT_TRUE(reports[0].Passed()) << reports[0].Describe();
    EXPECT_GT(reports[0].points, 12000u) << reports[0].Describe();
    EXPECT_FALSE(reports[1].Passed()) << reports[1].Describe();
    EXPECT_FALSE(reports[2].Passed()) << reports[2].Describe();
    EXPECT_NEAR(reports[2].patchX, 1.2, 0.5) << reports[2].Describe();
}
}  // namespace
