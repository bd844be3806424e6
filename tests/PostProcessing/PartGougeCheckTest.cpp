#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <numbers>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Support/CanonProgram.h"
#include "Support/GeneratedParts.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"

namespace {
using V = SCheckPoint;
constexpr double kExact = 1e-9;    // mm, what the kernels must hit
constexpr double kPrinted = 1e-4;  // mm, rs274's last printed digit
constexpr int kFlat = 1;
constexpr int kBall = 2;
const SCheckCutter kFlatFinish{ECheckCutterShape::kFlatEnd, 5, -0.014};
const SCheckCutter kBallFinish{ECheckCutterShape::kBallNose, 3, -0.014};
// Tapered by 10 and 5 degrees, their flanks ending low enough that the
// cylinders above them stand beside the part too.
const SCheckCutter kTaperedBallFinish{ECheckCutterShape::kBallNose, 3, -0.014, 0, 0, 10, 4};
const SCheckCutter kTaperedBullFinish{ECheckCutterShape::kBullNose, 3, -0.014, 1, 0, 5, 3};

// The quad a-b-c-d (counter-clockwise seen from outside) in n x n pieces.
void AddQuad(std::vector<SPartTriangle>& out, const V& a, const V& b, const V& c, const V& d, int n)
{
    const auto at = [&](int i, int j) {
        const double u = double(i) / n;
        const double v = double(j) / n;
        return a * ((1 - u) * (1 - v)) + b * (u * (1 - v)) + c * (u * v) + d * ((1 - u) * v);
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            out.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            out.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
}

// A closed plate 40 x 30 x 10 with its top at z = 0, the top in 1.25 mm
// squares so that triangles fill many grid cells.
std::vector<SPartTriangle> Plate()
{
    std::vector<SPartTriangle> t;
    const V p000{0, 0, -10}, p100{40, 0, -10}, p110{40, 30, -10}, p010{0, 30, -10};
    const V p001{0, 0, 0}, p101{40, 0, 0}, p111{40, 30, 0}, p011{0, 30, 0};
    AddQuad(t, p001, p101, p111, p011, 24);
    AddQuad(t, p000, p010, p110, p100, 1);
    AddQuad(t, p000, p100, p101, p001, 1);
    AddQuad(t, p100, p110, p111, p101, 1);
    AddQuad(t, p110, p010, p011, p111, 1);
    AddQuad(t, p010, p000, p001, p011, 1);
    return t;
}

// A closed wedge 20 x 30 whose top rises at 45 degrees from z = 0 at x = 0
// to z = 20 at x = 20, where a vertical wall closes it.
std::vector<SPartTriangle> Ramp()
{
    std::vector<SPartTriangle> t;
    const V a{0, 0, 0}, b{20, 0, 0}, c{20, 30, 0}, d{0, 30, 0};
    const V b1{20, 0, 20}, c1{20, 30, 20};
    AddQuad(t, a, b1, c1, d, 16);
    AddQuad(t, a, d, c, b, 1);
    AddQuad(t, b, c, c1, b1, 1);
    t.push_back({a, b, b1});
    t.push_back({d, c1, c});
    return t;
}

std::string Fixed(double v)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(4) << v;
    return text.str();
}

// Runs the whole check of a program body after a change to tool over part.
SPartCheckReport CheckProgram(const std::vector<SPartTriangle>& part, const CheckToolTable& tools,
                              int tool, const std::string& body,
                              const std::optional<SScallopOptions>& scallops = std::nullopt)
{
    CScratchFolder folder;
    WritePartTriangles(folder / "part.stl", part);
    WriteWholeFile(folder / "part.ngc", "G21 G90 G17\nT" + std::to_string(tool) + " M6\nF1000\n" +
                                            body + "G0 Z50\nM30\n");
    return CheckPartProgram(folder / "part.ngc", folder / "part.stl", tools, scallops);
}

void ExpectPoint(const V& p, const V& q, double tolerance)
{
    EXPECT_NEAR(p.x, q.x, tolerance);
    EXPECT_NEAR(p.y, q.y, tolerance);
    EXPECT_NEAR(p.z, q.z, tolerance);
}

V Mix(const SPartTriangle& t, double u, double v)
{
    return t.a + (t.b - t.a) * u + (t.c - t.a) * v;
}

// The signed distance of one point from the cutter: of a tapered one, that
// of a triangle shrunk to the point, as the known placements check it.
double PointDistance(const SCheckCutter& cutter, const V& tip, const V& q)
{
    if (cutter.taper != 0)
        return CutterTriangleDistance(cutter, tip, {q, q, q});
    const double rho = std::hypot(q.x - tip.x, q.y - tip.y);
    if (cutter.shape == ECheckCutterShape::kBallNose) {
        const double up = q.z - (tip.z + cutter.radius);
        return (up >= 0 ? rho : std::hypot(rho, up)) - cutter.radius;
    }
    const double a = rho - cutter.radius;
    const double b = tip.z - q.z;
    if (a <= 0 && b <= 0)
        return std::max(a, b);
    return std::hypot(std::max(a, 0.0), std::max(b, 0.0));
}

// A walk of count moves from at, each a part-th of the way to a point drawn
// in the box from low to high, numbered from 1; rapid and tool give each
// move's kind and tool by its index.
std::vector<SCanonMove> Walk(unsigned seed, V at, const V& low, const V& high, int count, int part,
                             const std::function<bool(int)>& rapid,
                             const std::function<int(int)>& tool)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> x(low.x, high.x);
    std::uniform_real_distribution<double> y(low.y, high.y);
    std::uniform_real_distribution<double> z(low.z, high.z);
    std::vector<SCanonMove> moves;
    for (int i = 0; i < count; ++i) {
        SCanonMove move;
        move.kind = rapid(i) ? ECanonMoveKind::kTraverse : ECanonMoveKind::kFeed;
        move.tool = tool(i);
        move.start = at;
        move.end = {at.x + (x(random) - at.x) / part, at.y + (y(random) - at.y) / part, z(random)};
        move.line = i + 1;
        moves.push_back(move);
        at = move.end;
    }
    return moves;
}

// A closed ball of rings x segments facets, its lower half an overhang
// that faces down.
std::vector<SPartTriangle> Globe(const V& centre, double radius, int rings, int segments)
{
    const auto at = [&](int ring, int segment) {
        const double polar = std::numbers::pi * ring / rings;
        const double around = 2 * std::numbers::pi * segment / segments;
        return centre + V{std::sin(polar) * std::cos(around), std::sin(polar) * std::sin(around),
                          std::cos(polar)} *
                            radius;
    };
    std::vector<SPartTriangle> t;
    for (int ring = 0; ring < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment) {
            const V a = at(ring, segment), b = at(ring + 1, segment);
            const V c = at(ring + 1, segment + 1), d = at(ring, segment + 1);
            if (ring > 0)
                t.push_back({a, b, d});
            if (ring + 1 < rings)
                t.push_back({b, c, d});
        }
    return t;
}

// A cutter position and the least signed distance from it of any triangle,
// each triangle tried in turn.
struct SPlainPosition
{
    std::size_t move;
    V tip;
    double least;
};

// Every position that the check tests, found without its search: the
// feeds, or the traverses from a start the program set sampled as feeds.
std::vector<SPlainPosition> EveryPosition(const std::vector<SCanonMove>& moves,
                                          const std::vector<SPartTriangle>& part,
                                          const SCheckCutter& cutter, bool rapids)
{
    std::vector<SPlainPosition> positions;
    for (std::size_t m = 0; m < moves.size(); ++m) {
        SCanonMove move = moves[m];
        const bool traverse = move.kind == ECanonMoveKind::kTraverse;
        if (rapids ? !(traverse && move.startKnown) : traverse)
            continue;
        move.kind = traverse ? ECanonMoveKind::kFeed : move.kind;
        for (const V& tip : SampleMove(move, kCheckSampleStep)) {
            double least = std::numeric_limits<double>::infinity();
            for (const SPartTriangle& t : part)
                least = std::min(least, CutterTriangleDistance(cutter, tip, t));
            positions.push_back({m, tip, least});
        }
    }
    return positions;
}
}  // namespace

TEST(CutterTriangleDistance, KnownPlacements)
{
    const SCheckCutter flat{ECheckCutterShape::kFlatEnd, 5, 0};
    const SCheckCutter ball{ECheckCutterShape::kBallNose, 3, 0};
    const double r2 = std::sqrt(2.0);
    struct Case
    {
        const char* name;
        SCheckCutter cutter;
        SPartTriangle triangle;
        double distance;
    };
    const Case cases[] = {
        {"flat over a level face wider than it",
         flat,
         {{-20, -20, -1}, {20, -20, -1}, {0, 20, -1}},
         1},
        {"flat into a level face", flat, {{-20, -20, 0.3}, {20, -20, 0.3}, {0, 20, 0.3}}, -0.3},
        {"flat beside a wall", flat, {{5.2, -20, -10}, {5.2, 20, -10}, {5.2, 0, 10}}, 0.2},
        {"flat's rim over a level face beside it",
         flat,
         {{6, -20, -1}, {30, 0, -1}, {6, 20, -1}},
         r2},
        // The plane x - z = 6 passes sqrt(2)/2 below the rim point (5, 0, 0).
        {"flat's rim over a slope", flat, {{4, -20, -2}, {4, 20, -2}, {26, 0, 20}}, 1 / r2},
        // Deepest where R - rho = the plane's height: z = x / 2 + 1 at x = 8/3.
        {"flat into a slope", flat, {{-20, -20, -9}, {20, -20, 11}, {0, 20, 1}}, -7.0 / 3},
        {"flat round a pillar through its axis", flat, {{-1, 0, -5}, {1, 0, -5}, {0, 0, 20}}, -5},
        {"ball over a level face", ball, {{-20, -20, -0.5}, {20, -20, -0.5}, {0, 20, -0.5}}, 0.5},
        {"ball into a 45 degree slope",
         ball,
         {{-20, -20, -21}, {20, -20, 19}, {0, 20, -1}},
         4 / r2 - 3},
        {"ball beside a wall", ball, {{3.4, -20, -10}, {3.4, 20, -10}, {3.4, 0, 30}}, 0.4},
        {"ball by a level edge beside it",
         ball,
         {{2, -5, -1}, {2, 5, -1}, {10, 0, -1}},
         std::hypot(2, 4) - 3},
        {"ball round a pillar through its axis", ball, {{-1, 0, 10}, {1, 0, 10}, {0, 0, 20}}, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CutterTriangleDistance(c.cutter, {0, 0, 0}, c.triangle), c.distance, kExact);
    }
}

// A tapered cutter placed by hand against walls, slopes and floors, each
// a thousandth clear of the part or into it: its distance from the
// section drawn by the tool definition, and the gouge check of a feed
// standing there, which passes only clear of the part.
TEST(CutterTriangleDistance, TaperedPlacements)
{
    const double pi = std::numbers::pi;
    // A ball of 1 tapered by 10 degrees with flutes of 10, and a bull nose
    // of 2 with a corner of 0.5 tapered by 5 degrees with flutes of 8.
    const SCheckCutter ball{ECheckCutterShape::kBallNose, 1, 0, 0, 0, 10, 10};
    const SCheckCutter bull{ECheckCutterShape::kBullNose, 2, 0, 0.5, 0, 5, 8};
    // The flank's radius at height h, the corner centre flat from the axis.
    const auto flank = [&](const SCheckCutter& c, double h) {
        const double a = c.taper * pi / 180;
        const double r = c.shape == ECheckCutterShape::kBallNose ? c.radius : c.corner;
        const double flat = c.radius - r;
        return flat + r * std::cos(a) + (h - r * (1 - std::sin(a))) * std::tan(a);
    };
    const auto cosine = [&](const SCheckCutter& c) { return std::cos(c.taper * pi / 180); };
    // An upright wall at x across Y, from z = 0 up to top.
    const auto wall = [](double x, double top) {
        return std::vector<SPartTriangle>{{{x, -20, 0}, {x, 20, top}, {x, -20, top}}};
    };
    const auto floorAt = [](double z) {
        return SPartTriangle{{-20, -20, z}, {20, -20, z}, {0, 20, z}};
    };
    // A face leaning at the ball's taper, parallel to its flank and off it
    // by off, from z = 2 to z = 8, its top corner over Y = 0.
    const auto alongFlank = [&](double off) {
        const double a = ball.taper * pi / 180;
        const double k = std::cos(a) * std::cos(a) - (1 - std::sin(a)) * std::sin(a);
        const auto x = [&](double z) { return (k + off + z * std::sin(a)) / std::cos(a); };
        return std::vector<SPartTriangle>{{{x(2), -5, 2}, {x(2), 5, 2}, {x(8), 0, 8}}};
    };
    // A face rising 30 degrees towards +X whose nearest point to the ball's
    // centre (0, 0, 1) is off below its corner's arc.
    const auto slope = [&](double off) {
        const double a = pi / 6;
        const V n{-std::sin(a), 0, std::cos(a)};
        const V foot = V{0, 0, 1} - n * (1 + off);
        const V u{std::cos(a), 0, std::sin(a)};
        return std::vector<SPartTriangle>{
            {foot - u * 5.0 + V{0, -5, 0}, foot + u * 5.0 + V{0, -5, 0}, foot + V{0, 6, 0}}};
    };
    struct Case
    {
        const char* name;
        SCheckCutter cutter;
        V tip;
        std::vector<SPartTriangle> part;
        double distance;
    };
    const double e = 0.001;
    std::vector<Case> cases = {
        {"ball's flank beside a wall up to 5, just clear",
         ball,
         {0, 0, 0},
         wall(flank(ball, 5) + e / cosine(ball), 5),
         e},
        {"ball's flank just into that wall",
         ball,
         {0, 0, 0},
         wall(flank(ball, 5) - e / cosine(ball), 5),
         -e},
        {"ball's shank beside a wall above its flutes, just clear",
         ball,
         {0, 0, 0},
         wall(flank(ball, 10) + e, 20),
         e},
        {"ball's shank just into that wall", ball, {0, 0, 0}, wall(flank(ball, 10) - e, 20), -e},
        {"ball's flank along a face at its taper, just clear", ball, {0, 0, 0}, alongFlank(e), e},
        {"ball's flank just into that face", ball, {0, 0, 0}, alongFlank(-e), -e},
        {"ball's arc over a slope, just clear", ball, {0, 0, 0}, slope(e), e},
        {"ball's arc just into that slope", ball, {0, 0, 0}, slope(-e), -e},
        {"ball's arc by the top edge of a low wall, just clear",
         ball,
         {0, 0, 0},
         wall(std::sqrt(std::pow(1 + e, 2) - 0.25), 0.5),
         e},
        {"ball's arc just into that edge",
         ball,
         {0, 0, 0},
         wall(std::sqrt(std::pow(1 - e, 2) - 0.25), 0.5),
         -e},
        {"bull nose's flat end over a floor, just clear", bull, {3, 1, e}, {floorAt(0)}, e},
        {"bull nose's flat end just into it", bull, {3, 1, -e}, {floorAt(0)}, -e},
    };
    // The bull nose's tip in the corner of the floor and a wall up to 3,
    // clear of both or into both.
    for (const double off : {e, -e}) {
        std::vector<SPartTriangle> corner = wall(flank(bull, 3) + off / cosine(bull), 3);
        corner.push_back(floorAt(-off));
        cases.push_back(
            {off > 0 ? "bull nose in a corner, just clear" : "bull nose just into a corner",
             bull,
             {0, 0, 0},
             corner,
             off});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double least = std::numeric_limits<double>::infinity();
        for (const SPartTriangle& t : c.part)
            least = std::min(least, CutterTriangleDistance(c.cutter, c.tip, t));
        EXPECT_NEAR(least, c.distance, kExact);
        SCanonMove standing;
        standing.tool = kBall;
        standing.start = c.tip;
        standing.end = c.tip;
        const SGougeReport report = CheckGouges({standing}, c.part, {{kBall, c.cutter}});
        EXPECT_EQ(report.Passed(), c.distance > 0) << report.Describe();
        ASSERT_TRUE(report.found);
        EXPECT_NEAR(report.distance, c.distance, kExact);
    }
}

// Against the least distance of points spread over the triangle: never
// above it, and below it by no more than the spread leaves room for.
TEST(CutterTriangleDistance, MatchesTheNearestPointOfDenseSamples)
{
    std::mt19937 random(88);
    std::uniform_real_distribution<double> unit(-1, 1);
    constexpr int kSteps = 200;
    for (const SCheckCutter& cutter :
         {kFlatFinish, kBallFinish, kTaperedBallFinish, kTaperedBullFinish}) {
        for (int trial = 0; trial < 120; ++trial) {
            const double size = trial % 3 == 0 ? 0.6 : trial % 3 == 1 ? 2.5 : 7;
            const V centre{unit(random) * (cutter.radius + 2), unit(random) * (cutter.radius + 2),
                           unit(random) * 2 + (trial % 2 ? 0 : cutter.radius)};
            const auto corner = [&] {
                return centre + V{unit(random), unit(random), unit(random)} * size;
            };
            const SPartTriangle t{corner(), corner(), corner()};
            SCOPED_TRACE(testing::Message() << static_cast<int>(cutter.shape) << " tapered "
                                            << cutter.taper << " trial " << trial);
            double sampled = std::numeric_limits<double>::infinity();
            for (int i = 0; i <= kSteps; ++i)
                for (int j = 0; i + j <= kSteps; ++j)
                    sampled = std::min(
                        sampled, PointDistance(cutter, {0, 0, 0},
                                               Mix(t, double(i) / kSteps, double(j) / kSteps)));
            const double spread =
                std::max({Length(t.b - t.a), Length(t.c - t.b), Length(t.a - t.c)}) / kSteps;
            const double exact = CutterTriangleDistance(cutter, {0, 0, 0}, t);
            EXPECT_LE(exact, sampled + kExact);
            EXPECT_GE(exact, sampled - spread);
        }
    }
}

TEST(SampleMove, ArcsTurnFromTheFirstAxisOfTheirPlaneTowardsTheSecond)
{
    const double h = std::sqrt(0.5);
    struct Case
    {
        const char* name;
        V start, end, centre;
        int axis, turns;
        V middle;
        double length;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {"XY, a quarter the short way", {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 2, 1, {h, h, 0}, pi / 2},
        {"XY, three quarters the long way",
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 0},
         2,
         -1,
         {-h, -h, 0},
         1.5 * pi},
        {"XZ, from Z towards X", {0, 0, 1}, {1, 0, 0}, {0, 0, 0}, 1, 1, {h, 0, h}, pi / 2},
        {"YZ, from Y towards Z", {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0, 1, {0, h, h}, pi / 2},
        {"XY helix, a whole turn",
         {1, 0, 0},
         {1, 0, -2},
         {0, 0, 0},
         2,
         1,
         {-1, 0, -1},
         std::hypot(2 * pi, 2)},
        {"XY helix, two whole turns",
         {1, 0, 0},
         {1, 0, -2},
         {0, 0, 0},
         2,
         -2,
         {1, 0, -1},
         std::hypot(4 * pi, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCanonMove move;
        move.kind = ECanonMoveKind::kArc;
        move.start = c.start;
        move.end = c.end;
        move.centre = c.centre;
        move.axis = c.axis;
        move.turns = c.turns;
        const std::vector<V> points = SampleMove(move, 0.001);
        ExpectPoint(points.front(), c.start, 0);
        ExpectPoint(points.back(), c.end, 0);
        ExpectPoint(points[points.size() / 2], c.middle, 1e-3);
        double length = 0;
        for (std::size_t i = 1; i < points.size(); ++i)
            length += Length(points[i] - points[i - 1]);
        EXPECT_NEAR(length, c.length, 1e-4);
        EXPECT_NEAR(double(points.size() - 1), std::ceil(c.length / 0.001), 1);
    }
}

TEST(CheckGouges, AgreesWithEveryTriangleAtEveryPosition)
{
    std::vector<SPartTriangle> part = Plate();
    const std::vector<SPartTriangle> ramp = Ramp();
    part.insert(part.end(), ramp.begin(), ramp.end());
    const CheckToolTable tools{{kFlat, {ECheckCutterShape::kFlatEnd, 5, 0.2}},
                               {kBall, kBallFinish}};
    const std::vector<SCanonMove> moves = Walk(
        7, {0, 0, 0}, {-5, -5, -0.2}, {45, 35, 1.5}, 24, 4, [](int i) { return i % 5 == 0; },
        [](int i) { return i < 12 ? kFlat : kBall; });
    std::size_t samples = 0;
    std::size_t gouges = 0;
    double margin = std::numeric_limits<double>::infinity();
    for (const SCanonMove& move : moves) {
        if (move.kind == ECanonMoveKind::kTraverse)
            continue;
        const SCheckCutter& cutter = tools.at(move.tool);
        for (const V& tip : SampleMove(move, kCheckSampleStep)) {
            ++samples;
            double least = std::numeric_limits<double>::infinity();
            for (const SPartTriangle& t : part)
                least = std::min(least, CutterTriangleDistance(cutter, tip, t) - cutter.clearance);
            gouges += least < 0;
            margin = std::min(margin, least);
        }
    }
    ASSERT_GT(gouges, 0u);
    ASSERT_LT(gouges, samples);
    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        const SGougeReport report = CheckGouges(moves, part, tools, threads);
        EXPECT_EQ(report.samples, samples);
        EXPECT_EQ(report.gouges, gouges);
        EXPECT_NEAR(report.margin, margin, kExact);
    }
}

// The check's search (its grid, its bounds, the positions it passes over)
// against every triangle at every position: moves that graze the part,
// touch it, or come into it by just more or just less than the limit, of
// each cutter, over a plate, its walls and a ball that hangs over it.
TEST(CheckGouges, FindsWhatEveryTriangleAtEveryPositionFinds)
{
    std::vector<SPartTriangle> part;
    AddQuad(part, {0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, 6);
    AddQuad(part, {0, 0, -6}, {20, 0, -6}, {20, 0, 0}, {0, 0, 0}, 1);
    AddQuad(part, {20, 0, -6}, {20, 20, -6}, {20, 20, 0}, {20, 0, 0}, 1);
    const std::vector<SPartTriangle> globe = Globe({8, 9, 5.5}, 3.5, 8, 12);
    part.insert(part.end(), globe.begin(), globe.end());
    const SCheckCutter cutters[] = {{ECheckCutterShape::kBallNose, 2, 0},
                                    {ECheckCutterShape::kFlatEnd, 2.5, 0},
                                    {ECheckCutterShape::kBullNose, 2.5, 0, 0.8},
                                    {ECheckCutterShape::kBallNose, 1, 0, 0, 0, 10, 6},
                                    {ECheckCutterShape::kBullNose, 1.5, 0, 0.5, 0, 3, 4}};
    // The limit against the nearest that every triangle gives, of all the
    // positions or of the feeds lowered onto the part.
    const struct
    {
        const char* name;
        bool grazing;
        double over;  // mm, the clearance less that nearest distance
    } limits[] = {
        {"far into the part", false, 0.4},
        {"just over the limit", false, 1e-6},
        {"touching the limit", false, 0},
        {"just under the limit", false, -1e-6},
        {"well clear", false, -1.5},
        {"grazing just over the limit", true, 1e-6},
        {"grazing, touching the limit", true, 0},
        {"grazing just under the limit", true, -1e-6},
    };
    for (const SCheckCutter& shape : cutters) {
        SCOPED_TRACE(testing::Message() << int(shape.shape) << " tapered " << shape.taper);
        // A walk of feeds and rapids about the part, then its feeds clear
        // of it again, lowered by the nearest distance that each found, so
        // that they graze or touch the part.
        std::vector<SCanonMove> moves = Walk(
            5, {10, 10, 12}, {-4, -4, -0.3}, {24, 24, 10}, 12, 3, [](int i) { return i % 4 == 1; },
            [](int) { return kBall; });
        // A helix about the ball.
        SCanonMove& helix = moves[6];
        helix.kind = ECanonMoveKind::kArc;
        helix.centre = {8, 9, helix.start.z};
        helix.end = {2 * 8 - helix.start.x, 2 * 9 - helix.start.y, helix.start.z - 1};
        helix.turns = 1;
        moves[7].start = helix.end;
        const std::size_t walk = moves.size();
        for (std::size_t m = 0; m < walk; ++m) {
            if (moves[m].kind == ECanonMoveKind::kTraverse)
                continue;
            double least = std::numeric_limits<double>::infinity();
            for (const SPlainPosition& p : EveryPosition({moves[m]}, part, shape, false))
                least = std::min(least, p.least);
            if (least <= 0)
                continue;
            SCanonMove touching = moves[m];
            touching.start.z -= least;
            touching.end.z -= least;
            touching.centre.z -= least;
            touching.line = 100 + static_cast<int>(m);
            moves.push_back(touching);
        }
        for (const bool rapids : {false, true}) {
            SCOPED_TRACE(rapids ? "rapids" : "feeds");
            const std::vector<SPlainPosition> positions = EveryPosition(moves, part, shape, rapids);
            ASSERT_FALSE(positions.empty());
            double nearest = std::numeric_limits<double>::infinity();
            double grazing = std::numeric_limits<double>::infinity();
            for (const SPlainPosition& p : positions) {
                nearest = std::min(nearest, p.least);
                if (!rapids && p.move >= walk)
                    grazing = std::min(grazing, p.least);
            }
            for (const auto& limit : limits) {
                if (limit.grazing && rapids)
                    continue;
                SCOPED_TRACE(limit.name);
                SCheckCutter cutter = shape;
                cutter.clearance = (limit.grazing ? grazing : nearest) + limit.over;
                if (rapids) {
                    // Held to the limit itself: the rapids' own margin
                    // taken off, beyond a stock as large.
                    cutter.clearance -= kRapidClearance;
                    cutter.stock = cutter.clearance;
                }
                const double allowed = rapids ? RapidClearance(cutter) : cutter.clearance;
                std::size_t gouges = 0;
                for (const SPlainPosition& p : positions)
                    gouges += p.least - allowed < 0;
                if (limit.over > 0) {
                    ASSERT_GT(gouges, 0u);
                }
                for (const unsigned threads : {1u, 3u}) {
                    SCOPED_TRACE(threads);
                    const CheckToolTable tools{{kBall, cutter}};
                    const SGougeReport report = rapids ? CheckRapids(moves, part, tools, threads)
                                                       : CheckGouges(moves, part, tools, threads);
                    EXPECT_EQ(report.samples, positions.size());
                    EXPECT_EQ(report.gouges, gouges);
                    ASSERT_TRUE(report.found);
                    EXPECT_NEAR(report.margin, nearest - allowed, kExact);
                    EXPECT_NEAR(report.distance, nearest, kExact);
                    // The position named is one of the nearest, and so is
                    // the triangle named there.
                    const auto named = std::find_if(
                        positions.begin(), positions.end(), [&](const SPlainPosition& p) {
                            return p.move == report.move && p.tip == report.tip;
                        });
                    ASSERT_NE(named, positions.end()) << report.Describe();
                    EXPECT_NEAR(named->least, nearest, kExact);
                    ASSERT_LT(report.triangle, part.size());
                    EXPECT_NEAR(CutterTriangleDistance(cutter, report.tip, part[report.triangle]),
                                nearest, kExact);
                }
            }
        }
    }
}

// The depth read is the model's deepest point inside the cutter, measured
// to the cutter's surface: beside a wall it is the graze, not the height
// the cutter would have to rise to clear the wall.
TEST(CheckGouges, ReadsTheDepthOfTheDeepestModelPointInsideTheCutter)
{
    const SCheckCutter ball{ECheckCutterShape::kBallNose, 3, 0};
    const SCheckCutter bull{ECheckCutterShape::kBullNose, 3, 0, 1};
    // The plate's top edge at x = 40 against the bull nose's corner torus,
    // whose tube centre sits 2 in and 1 up from the tip: 0.6 across and
    // 0.75 up from the edge.
    const double corner = 1 - std::hypot(0.6, 0.75);
    struct Case
    {
        const char* name;
        SCheckCutter cutter;
        V start, end;
        double depth;
    };
    const Case cases[] = {
        {"ball 0.05 below the top", ball, {10, 10, -0.05}, {30, 10, -0.05}, 0.05},
        {"ball down the side wall grazing it by 0.001",
         ball,
         {42.999, 15, 5},
         {42.999, 15, -8},
         0.001},
        {"ball clear of the top", ball, {10, 10, 0.02}, {30, 10, 0.02}, 0},
        {"bull nose 0.05 below the top", bull, {10, 10, -0.05}, {30, 10, -0.05}, 0.05},
        {"bull nose down the side wall grazing it by 0.001",
         bull,
         {42.999, 15, 5},
         {42.999, 15, -8},
         0.001},
        {"bull nose's corner over the top edge", bull, {42.6, 5, -0.25}, {42.6, 25, -0.25}, corner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCanonMove move;
        move.tool = kBall;
        move.start = c.start;
        move.end = c.end;
        const SGougeReport report = CheckGouges({move}, Plate(), {{kBall, c.cutter}});
        ASSERT_TRUE(report.found);
        EXPECT_NEAR(report.DeepestIntrusion(), c.depth, kExact) << report.Describe();
        EXPECT_EQ(report.Passed(), c.depth == 0);
    }
}

// A ball of 0.01 across a knife edge along y at x 0, its flanks 10
// degrees off the vertical: a feed dipping 0.005 into the edge is found
// wherever the edge falls along it, though the positions kCheckSampleStep
// apart would stand 0.025 either side of it, out of the ball's reach; one
// 0.005 over the edge passes.
TEST(CheckGouges, SamplesASmallCutterCloseEnoughToMeetAKnifeEdge)
{
    const double foot = std::tan(10 * std::numbers::pi / 180);
    const V e0{0, -1, 0}, e1{0, 1, 0};
    const V w0{-foot, -1, -1}, w1{-foot, 1, -1}, o0{foot, -1, -1}, o1{foot, 1, -1};
    const std::vector<SPartTriangle> ridge{{w0, e0, e1}, {w0, e1, w1}, {o0, o1, e1}, {o0, e1, e0}};
    const SCheckCutter ball{ECheckCutterShape::kBallNose, 0.01, 0};
    ASSERT_LT(CheckSampleStep(ball), 4 * ball.radius);
    const struct
    {
        const char* name;
        double z;  // of the tip, over the edge
        bool passed;
    } cases[] = {
        {"dipping 0.005 into the edge", -0.005, false},
        {"0.005 over the edge", 0.005, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SCanonMove move;
        move.tool = kBall;
        move.start = {-1.5 * kCheckSampleStep + 1e-4, 0, c.z};
        move.end = {1.5 * kCheckSampleStep - 1e-4, 0, c.z};
        const SGougeReport report = CheckGouges({move}, ridge, {{kBall, ball}});
        EXPECT_EQ(report.Passed(), c.passed) << report.Describe();
    }
}

TEST(CheckRapids, FindsARapidThatTouchesThePartOrStopsOnTheCut)
{
    const SCheckCutter ball{ECheckCutterShape::kBallNose, 3, -0.014};
    SCheckCutter roughing = ball;
    roughing.clearance = 0.486;
    roughing.stock = 0.5;
    struct Case
    {
        const char* name;
        CCanonProgram program;
        SCheckCutter cutter;
        double depth;  // of the rapid deepest in the part
        bool passed;
        std::size_t shortApproaches;
    };
    const Case cases[] = {
        // From rs274's origin, inside the plate, to the first cut: no
        // machine stands there.
        {"the traverse before the first feed",
         CCanonProgram(kBall, {20, 15, -5}).FromOrigin().Rapid({20, 15, 10}).Feed({20, 15, 0}),
         ball, 0, true, 0},
        {"a retract straight up from the top",
         CCanonProgram(kBall, {10, 15, 10}).Feed({10, 15, 0}).Feed({30, 15, 0}).Rapid({30, 15, 10}),
         ball, 0, false, 0},
        {"a retract up the side wall it cut",
         CCanonProgram(kBall, {43, 15, 10}).Feed({43, 15, -5}).Rapid({43, 15, 10}), ball, 0, false,
         0},
        {"a feed up the side wall until clear, then the retract",
         CCanonProgram(kBall, {43, 15, 10})
             .Feed({43, 15, -5})
             .Feed({43, 15, -2})
             .Rapid({43, 15, 10}),
         ball, 0, true, 0},
        {"a retract from the stock a roughing cut left",
         CCanonProgram(kBall, {10, 15, 10})
             .Feed({10, 15, 0.5})
             .Feed({30, 15, 0.5})
             .Rapid({30, 15, 10}),
         roughing, 0, false, 0},
        {"a roughing cut that feeds up 0.1 before its retract",
         CCanonProgram(kBall, {10, 15, 10})
             .Feed({10, 15, 0.5})
             .Feed({30, 15, 0.5})
             .Feed({30, 15, 0.6})
             .Rapid({30, 15, 10}),
         roughing, 0, true, 0},
        {"a rapid down through the plate",
         CCanonProgram(kBall, {10, 15, 10})
             .Feed({10, 15, 0})
             .Feed({10, 15, 1})
             .Rapid({10, 15, 20})
             .Rapid({30, 15, -2}),
         ball, 2, false, 0},
        {"a rapid across the top 1 below it",
         CCanonProgram(kBall, {10, 15, 10})
             .Feed({10, 15, 0})
             .Feed({10, 15, 1})
             .Rapid({10, 15, -1})
             .Rapid({30, 15, -1}),
         ball, 1, false, 0},
        {"an approach down onto the cut",
         CCanonProgram(kBall, {10, 15, 10})
             .Feed({10, 15, 0})
             .Feed({10, 15, 1})
             .Rapid({20, 15, 1})
             .Rapid({20, 15, 0.05})
             .Feed({25, 15, 0.05}),
         ball, 0, true, 1},
        {"an approach that stops 0.1 above and feeds in",
         CCanonProgram(kBall, {10, 15, 10})
             .Feed({10, 15, 0})
             .Feed({10, 15, 1})
             .Rapid({20, 15, 0.15})
             .Feed({20, 15, 0.05})
             .Feed({25, 15, 0.05}),
         ball, 0, false, 1},
        {"an approach that feeds across 2 before it goes down",
         CCanonProgram(kBall, {10, 15, 10})
             .Feed({10, 15, 0})
             .Feed({10, 15, 1})
             .Rapid({20, 15, 1})
             .Feed({22.5, 15, 1})
             .Feed({22.5, 15, 0.05}),
         ball, 0, false, 1},
        {"an approach that stops 1 above and feeds in",
         CCanonProgram(kBall, {10, 15, 10})
             .Feed({10, 15, 0})
             .Feed({10, 15, 1})
             .Rapid({20, 15, 1.05})
             .Feed({20, 15, 0.05})
             .Feed({25, 15, 0.05}),
         ball, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SGougeReport report = CheckRapids(c.program.Moves(), Plate(), {{kBall, c.cutter}});
        EXPECT_NEAR(report.DeepestIntrusion(), c.depth, kExact) << report.Describe();
        EXPECT_EQ(report.shortApproaches, c.shortApproaches) << report.Describe();
        EXPECT_EQ(report.Passed(), c.passed && c.shortApproaches == 0) << report.Describe();
    }
}

// A ball tilted 20 degrees about X, as a posted program of a tilted tool
// gives it: the tip's positions in the part's frame. Its centre stands
// R along the tilted axis, so a tip on the plate's top holds the ball
// R (1 - cos 20) deep in it, which an upright reading of the program
// misses; along the tool axis the approaches and the vertical retracts are
// held to the same rules as an upright tool's.
TEST(TurnedIntoToolFrame, ChecksATiltedToolAlongItsAxis)
{
    const double tilt = 20 * std::numbers::pi / 180;
    const V axis{0, -std::sin(tilt), std::cos(tilt)};
    const double r = kBallFinish.radius;
    const std::vector<SPartTriangle> part = TurnedIntoToolFrame(Plate(), axis);
    const CheckToolTable tools{{kBall, kBallFinish}};
    struct Case
    {
        const char* name;
        CCanonProgram program;
        double gouge;  // how deep the feeds come into the plate
        bool rapidsClean;
    };
    // Tips on the top that the tilted ball just touches, and a point along
    // the tool axis from a tip.
    const double lift = r * (1 - std::cos(tilt));
    const auto along = [&](const V& tip, double d) { return tip + axis * d; };
    const V in{10, 15, lift}, out{30, 15, lift};
    const Case cases[] = {
        {"a feed across the top with the tip on it",
         CCanonProgram(kBall, {10, 15, 10}).Feed({10, 15, 0}).Feed({30, 15, 0}), lift, true},
        {"a feed that the tilted ball just touches, approached and left along the axis",
         CCanonProgram(kBall, along(in, 10))
             .Rapid(along(in, 1))
             .Feed(in)
             .Feed(out)
             .Feed(along(out, 1))
             .Rapid(along(out, 10)),
         0, true},
        {"the same left by a rapid along the axis from the cut",
         CCanonProgram(kBall, along(in, 10))
             .Rapid(along(in, 1))
             .Feed(in)
             .Feed(out)
             .Rapid(along(out, 10)),
         0, false},
        {"the same approached by a rapid along the axis onto the cut",
         CCanonProgram(kBall, along(in, 10))
             .Rapid(along(in, 0.05))
             .Feed(in)
             .Feed(out)
             .Feed(along(out, 1))
             .Rapid(along(out, 10)),
         0, false},
        // An arc of the part's XY plane leaves the planes of rs274 once
        // turned: it is followed along its chords.
        {"an arc about Z on the top that the tilted ball just touches",
         CCanonProgram(kBall, along(in, 1))
             .Feed(in)
             .Arc(out, {20, 15, lift}, 2, 1)
             .Feed(along(out, 1)),
         0, true},
        {"an arc about Z 0.05 lower",
         CCanonProgram(kBall, along(in, 1))
             .Feed(in - V{0, 0, 0.05})
             .Arc(out - V{0, 0, 0.05}, {20, 15, lift - 0.05}, 2, 1)
             .Feed(along(out, 1)),
         0.05, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SCanonMove> moves = TurnedIntoToolFrame(c.program.Moves(), axis);
        const SGougeReport gouges = CheckGouges(moves, part, tools);
        EXPECT_NEAR(gouges.DeepestIntrusion(), c.gouge, 1e-4) << gouges.Describe();
        EXPECT_EQ(gouges.Passed(), c.gouge < 0.014) << gouges.Describe();
        const SGougeReport rapids = CheckRapids(moves, part, tools);
        EXPECT_EQ(rapids.Passed(), c.rapidsClean) << rapids.Describe();
    }
    // The tilt leans the tool towards -Y: beside the plate's side at y = 0
    // it leans away from it, beside that at y = 30 into it.
    const auto beside = [&](double y) {
        return TurnedIntoToolFrame(
            CCanonProgram(kBall, {10, y, 10}).Feed({10, y, -5}).Feed({30, y, -5}).Moves(), axis);
    };
    EXPECT_TRUE(CheckGouges(beside(-r - 0.05), part, tools).Passed());
    EXPECT_GT(CheckGouges(beside(30 + r + 0.05), part, tools).DeepestIntrusion(), 0.9);
    // Read upright, the first program looks clean: the tilt is what finds it.
    EXPECT_TRUE(CheckGouges(cases[0].program.Moves(), Plate(), tools).Passed());
    EXPECT_THROW(TurnedIntoToolFrame(Plate(), V{0, 0, 0}), std::invalid_argument);
}

// Given the tool's axis, the checks turn the program and the part
// themselves and tell a fault where the program writes the tip, the move by
// its place in the program past the arcs that turning cuts into chords.
TEST(TurnedIntoToolFrame, TellsATiltedToolsFaultWhereTheProgramPutsTheTip)
{
    const double tilt = 20 * std::numbers::pi / 180;
    const V axis{0, -std::sin(tilt), std::cos(tilt)};
    const CheckToolTable tools{{kBall, kBallFinish}};
    // Over the top at 1 round an arc, then down to the top at 20, 15, where
    // the tilted ball is R (1 - cos 20) deep in it.
    const V dip{20, 15, 0};
    const std::vector<SCanonMove> feeds = CCanonProgram(kBall, {10, 15, 10})
                                              .Feed({10, 15, 1})
                                              .Arc({30, 15, 1}, {20, 15, 1}, 2, 1)
                                              .Feed(dip)
                                              .Feed({10, 15, 1})
                                              .Moves();
    const SGougeReport gouges = CheckGouges(feeds, Plate(), tools, 0, axis);
    EXPECT_NEAR(gouges.DeepestIntrusion(), kBallFinish.radius * (1 - std::cos(tilt)), 1e-6);
    ExpectPoint(gouges.tip, dip, 1e-9);
    EXPECT_TRUE(gouges.move == 2 || gouges.move == 3) << gouges.Describe();
    EXPECT_EQ(gouges.fileLine, feeds[gouges.move].fileLine);

    const V low{20, 15, -1};
    const SGougeReport rapids =
        CheckRapids(CCanonProgram(kBall, {20, 15, 10}).Feed({20, 15, 5}).Rapid(low).Moves(),
                    Plate(), tools, 0, axis);
    EXPECT_FALSE(rapids.Passed());
    ExpectPoint(rapids.tip, low, 1e-9);
    EXPECT_EQ(rapids.move, 1u);
}

// Programs that share most of their moves, as the linkings of one set of
// passes do: each gets the report its own check gives, whether its nearest
// position lies in a shared move, in one of its own or in a move of the
// first that it lacks.
TEST(CheckGougesOfPrograms, GivesEachProgramTheReportOfItsOwnCheck)
{
    std::vector<SPartTriangle> part = Plate();
    const std::vector<SPartTriangle> ramp = Ramp();
    part.insert(part.end(), ramp.begin(), ramp.end());
    const CheckToolTable tools{{kFlat, {ECheckCutterShape::kFlatEnd, 5, 0.2}},
                               {kBall, kBallFinish}};
    // Over the plate clear of the ramp, now and then within the flat end
    // mill's clearance.
    const std::vector<SCanonMove> first = Walk(
        11, {35, 15, 5}, {27, -5, 0.05}, {45, 35, 1.5}, 30, 4, [](int i) { return i % 4 == 0; },
        [](int i) { return i < 15 ? kFlat : kBall; });
    const SGougeReport alone = CheckGouges(first, part, tools);
    ASSERT_TRUE(alone.found);
    // A link of its own at the end, clear of everything the first comes near.
    std::vector<SCanonMove> linkedAfter = first;
    SCanonMove link = first.back();
    link.start = link.end;
    link.end = {link.start.x, link.start.y, 30};
    linkedAfter.push_back(link);
    // A move of its own deeper into the plate than any of the first's.
    std::vector<SCanonMove> deeper = first;
    SCanonMove plunge = first[5];
    plunge.start = plunge.end;
    plunge.end = {plunge.start.x, plunge.start.y, -1};
    plunge.line = 100;
    deeper.insert(deeper.begin() + 6, plunge);
    // Without the first's nearest move, and with a traverse made a feed.
    std::vector<SCanonMove> without = first;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(alone.move));
    std::vector<SCanonMove> fedRapid = first;
    fedRapid[8].kind = ECanonMoveKind::kFeed;
    const std::vector<std::vector<SCanonMove>> programs{first,   linkedAfter, deeper,
                                                        without, fedRapid,    {}};
    const std::vector<SGougeReport> gouges = CheckGougesOfPrograms(programs, part, tools);
    const std::vector<SGougeReport> rapids = CheckRapidsOfPrograms(programs, part, tools);
    ASSERT_EQ(gouges.size(), programs.size());
    ASSERT_EQ(rapids.size(), programs.size());
    for (std::size_t k = 0; k < programs.size(); ++k) {
        SCOPED_TRACE(k);
        for (const bool rapid : {false, true}) {
            const SGougeReport own = rapid ? CheckRapids(programs[k], part, tools)
                                           : CheckGouges(programs[k], part, tools);
            const SGougeReport& shared = rapid ? rapids[k] : gouges[k];
            EXPECT_EQ(shared.samples, own.samples);
            EXPECT_EQ(shared.gouges, own.gouges);
            EXPECT_EQ(shared.found, own.found);
            EXPECT_EQ(shared.margin, own.margin);
            EXPECT_EQ(shared.distance, own.distance);
            EXPECT_EQ(shared.line, own.line);
        }
    }
    EXPECT_GT(gouges[0].gouges, 0u);
    EXPECT_EQ(gouges[2].line, 100);
}

TEST(CheckGouges, NamesAFeedWithAToolTheTableLacks)
{
    SCanonMove move;
    move.end = {1, 0, 0};
    move.tool = 7;
    move.line = 12;
    // By the file's line where it is known, rs274's command number otherwise.
    for (const int fileLine : {0, 30}) {
        move.fileLine = fileLine;
        const SGougeReport report = CheckGouges({move}, Plate(), {{kBall, kBallFinish}});
        EXPECT_FALSE(report.Passed());
        ASSERT_EQ(report.errors.size(), 1u);
        EXPECT_EQ(report.errors[0], "move 0 (" + std::string(fileLine ? "line 30" : "command 12") +
                                        ") cuts with tool 7, which the tool table lacks");
    }
}

TEST(CheckPartProgram, FindsTheDeepestPositionOfEachCutter)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    // Three passes 0.01 over the plate, the middle one maybe dipping to 20,
    // 15, left at feed before the retract.
    const auto passes = [](double dip) {
        return "G0 X5 Y10 Z5\nG1 Z0.01\nG1 X35\nG1 Y15\nG1 X20 Z" + Fixed(dip) +
               "\nG1 X5 Z0.01\nG1 Y20\nG1 X35\nG1 Z1\n";
    };
    const SCheckCutter flatRough{ECheckCutterShape::kFlatEnd, 5, 0.486};
    struct Case
    {
        const char* name;
        SCheckCutter cutter;
        double lift;  // added to every height of the passes
        double dip;
        bool passes;
    };
    const Case cases[] = {
        {"ball 0.01 over the plate", kBallFinish, 0, 0.01, true},
        {"ball dipping 0.05 into it", kBallFinish, 0, -0.05, false},
        {"flat 0.01 over the plate", kFlatFinish, 0, 0.01, true},
        {"flat dipping 0.05 into it", kFlatFinish, 0, -0.05, false},
        {"roughing flat keeping 0.5", flatRough, 0.49, 0.01, true},
        {"roughing flat keeping 0.48 at one place", flatRough, 0.49, -0.01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // G10 L2 sets the work offset in machine coordinates: rs274 starts
        // with the work's zero below the machine's.
        const std::string body =
            "G10 L2 P1 Z" + Fixed(c.lift - kRS274MachineZeroAbove) + "\nG54\n" + passes(c.dip);
        const SPartCheckReport report = CheckProgram(Plate(), {{kFlat, c.cutter}}, kFlat, body);
        EXPECT_EQ(report.interpreterErrors, "");
        EXPECT_EQ(report.Passed(), c.passes) << report.Describe();
        ASSERT_TRUE(report.gouges.found);
        // The nearest position is the bottom of the dip or, passing, any
        // position of a pass.
        EXPECT_NEAR(report.gouges.distance, c.lift + std::min(c.dip, 0.01), kPrinted);
        if (!c.passes) {
            ExpectPoint(report.gouges.tip, {20, 15, c.lift + c.dip}, kPrinted);
            EXPECT_EQ(report.gouges.tool, kFlat);
        }
    }
}

// A part 1,300 mm tall, the plate stretched up from z 0, cut across its
// top and left as the post leaves every program, by a retract to the
// machine's Z zero: rs274 starts with that zero above the part, so the
// retract rises clear of it, and the rapid check passes it.
// Every rapid counts from where the program has put the tool, feed or no
// feed before it; only what rs274's origin makes up is left out: here the
// origin lies on the plate's top, between the posts.
TEST(CheckPartProgram, ChecksEveryRapidFromWhereTheProgramPutsTheTool)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    struct Case
    {
        const char* name;
        std::string body;  // from line 4, after the tool change
        bool passes;
        int line;  // of the rapid nearest the part, 0: not asked
        V tip;     // of that rapid where it is deepest, when passes is false and line 0
    };
    const Case cases[] = {
        {"rapids only, one through both posts", "G0 X-30 Y0 Z5\nG0 X30\n", false, 5, {}},
        {"a rapid down into the plate first", "G0 X20 Y10 Z-2\nG0 Z20\n", false, 0, {20, 10, -2}},
        {"a rapid across, then down into the plate",
         "G0 X20 Y10\nG0 Z-2\n",
         false,
         0,
         {20, 10, -2}},
        {"the posts' start: up in machine coordinates, across, then down",
         "G53 G0 Z0\nG0 X-25 Y15\nG0 Z2\nG1 Z0.01\nG1 X25\nG1 Z1\n",
         true,
         0,
         {}},
        // A return home takes every axis to the machine's zero, over the
        // origin: down from there and across through a post.
        {"home, then down and across through a post",
         "G28\nG91 G0 Z" + Fixed(5 - kRS274MachineZeroAbove) + "\nG0 X30\nG90\n",
         false,
         6,
         {}},
        // Z alone goes home: Y stays where rs274 made it up.
        {"Z home, then down and across",
         "G91 G28 Z0\nG0 Z" + Fixed(5 - kRS274MachineZeroAbove) + "\nG0 X30\nG90\n",
         true,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SPartCheckReport report =
            CheckProgram(TwoPostsOnPlate(), {{kFlat, kFlatFinish}}, kFlat, c.body);
        EXPECT_EQ(report.interpreterErrors, "");
        EXPECT_TRUE(report.gouges.Passed()) << report.gouges.Describe();
        EXPECT_EQ(report.rapids.Passed(), c.passes) << report.rapids.Describe();
        if (c.passes || !report.rapids.found)
            continue;
        if (c.line > 0)
            EXPECT_EQ(report.rapids.fileLine, c.line) << report.rapids.Describe();
        else
            ExpectPoint(report.rapids.tip, c.tip, kPrinted);
    }
}

// An approach is judged from where the program has put the tool: a rapid
// that stops at the height rs274's origin makes up for an axis not yet set,
// the machine's zero, stops where no machine stands, while a short approach
// after it is the program's own. The cuts lie just above that zero.
TEST(CheckPartProgram, JudgesNoApproachFromAHeightTheOriginMakesUp)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const auto z = [](double above) { return " Z" + Fixed(kRS274MachineZeroAbove + above); };
    const std::string madeUp = "G0 X20 Y15\nG1" + z(0.1) + "\nG1 X25\nG1" + z(5) + "\n";
    struct Case
    {
        const char* name;
        std::string body;  // from line 4, after the tool change
        std::size_t shortApproaches;
        int line;  // of the first short approach
    };
    const Case cases[] = {
        {"across at the made-up height, then fed up", madeUp, 0, 0},
        {"then an approach that stops 0.05 above its cut",
         madeUp + "G0 X30\nG0" + z(0.15) + "\nG1" + z(0.1) + "\nG1 X35\nG1" + z(5) + "\n", 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SPartCheckReport report =
            CheckProgram(Plate(), {{kFlat, kFlatFinish}}, kFlat, c.body);
        EXPECT_EQ(report.interpreterErrors, "");
        EXPECT_TRUE(report.gouges.Passed()) << report.gouges.Describe();
        EXPECT_EQ(report.rapids.gouges, 0u) << report.rapids.Describe();
        EXPECT_EQ(report.rapids.shortApproaches, c.shortApproaches) << report.rapids.Describe();
        if (c.shortApproaches > 0) {
            EXPECT_EQ(report.rapids.shortApproachFileLine, c.line) << report.rapids.Describe();
        }
    }
}

TEST(CheckPartProgram, TheMachineRetractRisesOverAPartMetresTall)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    constexpr double kTop = 1300;
    std::vector<SPartTriangle> part = Plate();
    for (SPartTriangle& t : part)
        for (V* corner : {&t.a, &t.b, &t.c})
            corner->z = (corner->z + 10) * kTop / 10;
    CScratchFolder folder;
    WritePartTriangles(folder / "part.stl", part);
    WriteWholeFile(folder / "part.ngc", "G21 G90 G17\nT1 M6\nF1000\nG0 X10 Y10 Z1310\n"
                                        "G1 Z1300.5\nG1 X30\nG1 Z1310\nG53 G0 Z0\nM30\n");
    const CheckToolTable tools{{kFlat, kFlatFinish}};
    const SPartCheckReport report =
        CheckPartProgram(folder / "part.ngc", folder / "part.stl", tools);
    EXPECT_EQ(report.interpreterErrors, "");
    EXPECT_TRUE(report.Passed()) << report.Describe();
    WriteRS274ToolTable(folder / "tools.tbl", {{kFlat, 10}});
    const SInterpretedProgram played = InterpretProgram(folder / "part.ngc", folder / "tools.tbl");
    ASSERT_FALSE(played.moves.empty());
    EXPECT_EQ(played.moves.back().kind, ECanonMoveKind::kTraverse);
    EXPECT_NEAR(played.moves.back().end.z, kRS274MachineZeroAbove, kPrinted);
    EXPECT_GT(played.moves.back().end.z, kTop);
}

TEST(CheckPartProgram, FollowsArcsInEveryPlane)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    struct Case
    {
        const char* name;
        const char* body;
        std::size_t gouges;  // within 2
        V deepest;
    };
    const Case cases[] = {
        {"level arcs 0.01 over the plate",
         "G0 X10 Y15 Z5\nG1 Z0.01\nG2 X20 I5 J0\nG3 X30 I5 J0\nG1 Z1\n",
         0,
         {}},
        // Down from 0.01 to -0.05: below -0.014 on the last 60 % of the path,
        // of a quarter turn (7.85 mm) or of three quarters (23.56 mm).
        {"helix, a quarter turn",
         "G0 X15 Y15 Z5\nG1 Z0.01\nG3 X20 Y10 I5 J0 Z-0.05\n",
         static_cast<std::size_t>(0.6 * 7.854 / kCheckSampleStep),
         {20, 10, -0.05}},
        {"helix, three quarters",
         "G0 X15 Y15 Z5\nG1 Z0.01\nG2 X20 Y10 I5 J0 Z-0.05\n",
         static_cast<std::size_t>(0.6 * 23.562 / kCheckSampleStep),
         {20, 10, -0.05}},
        {"XZ half circle down to z = -1",
         "G0 X10 Y15 Z4\nG18 G2 X20 Z4 I5 K0\nG17\n",
         0,
         {15, 15, -1}},
        {"YZ half circle down to z = -1",
         "G0 X20 Y10 Z4\nG19 G3 Y20 Z4 J5 K0\nG17\n",
         0,
         {20, 15, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SPartCheckReport report =
            CheckProgram(Plate(), {{kBall, kBallFinish}}, kBall, c.body);
        EXPECT_EQ(report.interpreterErrors, "");
        if (c.deepest == V{}) {
            EXPECT_TRUE(report.Passed()) << report.Describe();
            continue;
        }
        EXPECT_FALSE(report.Passed());
        // The deepest sample lies within half a step of the deepest point.
        ExpectPoint(report.gouges.tip, c.deepest, kCheckSampleStep / 2);
        EXPECT_NEAR(report.gouges.distance, c.deepest.z, kPrinted);
        if (c.gouges > 0) {
            EXPECT_NEAR(double(report.gouges.gouges), double(c.gouges), 2);
        }
    }
}

TEST(CheckPartProgram, ScallopsOfParallelBallPasses)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const double radius = kBallFinish.radius;
    const double lean = radius * std::sqrt(0.5);
    // Passes of the ball touching the plate along X, or the ramp along Y,
    // at contact lines from first every step up to last (the grid points
    // lie on whole mm plus a half).
    const auto plateBody = [](double first, double step, double last) {
        std::string body;
        for (double y = first; y <= last + 1e-9; y += step)
            body += "G0 X-4 Y" + Fixed(y) + " Z5\nG1 Z0\nG1 X44\nG0 Z5\n";
        return body;
    };
    const auto rampBody = [&](double first, double step, double last) {
        std::string body;
        for (double c = first; c <= last + 1e-9; c += step)
            body += "G0 X" + Fixed(c - lean) + " Y-4 Z25\nG1 Z" + Fixed(c + lean - radius) +
                    "\nG1 Y34\nG0 Z25\n";
        return body;
    };
    struct Case
    {
        const char* name;
        std::vector<SPartTriangle> part;
        std::string body;
        bool passes;
        double height;  // the most material left, within 1 um; 0: points out of reach
        double slope;   // degrees, across the passes there
    };
    const double flat05 = radius - std::sqrt(radius * radius - 0.25 * 0.25);
    const double flat10 = radius - std::sqrt(radius * radius - 0.5 * 0.5);
    const double ramp05 = radius - std::sqrt(radius * radius - 0.125 / 1);
    const double ramp10 = radius - std::sqrt(radius * radius - 0.5);
    const Case cases[] = {
        {"plate, 0.5 stepover", Plate(), plateBody(0.25, 0.5, 30), true, flat05, 0},
        {"plate, 1.0 stepover", Plate(), plateBody(0, 1, 30), false, flat10, 0},
        {"plate, half of it", Plate(), plateBody(0.25, 0.5, 15), false, 0, 0},
        {"ramp, 0.5 stepover", Ramp(), rampBody(0.25, 0.5, 20), true, ramp05, 45},
        {"ramp, 1.0 stepover", Ramp(), rampBody(0, 1, 20), false, ramp10, 45},
    };
    SScallopOptions options;
    options.tool = kBall;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SPartCheckReport report =
            CheckProgram(c.part, {{kBall, kBallFinish}}, kBall, c.body, options);
        EXPECT_EQ(report.interpreterErrors, "");
        EXPECT_TRUE(report.gouges.Passed()) << report.gouges.Describe();
        ASSERT_TRUE(report.scallops);
        const SScallopReport& scallops = *report.scallops;
        EXPECT_EQ(scallops.Passed(), c.passes) << scallops.Describe();
        EXPECT_GT(scallops.points, 100u);
        if (c.height == 0) {
            EXPECT_GT(scallops.uncovered, 0u);
            continue;
        }
        EXPECT_EQ(scallops.uncovered, 0u);
        EXPECT_NEAR(scallops.highest, c.height, 1e-3);
        EXPECT_NEAR(scallops.slope, c.slope, 0.01);
        EXPECT_NEAR(std::remainder(scallops.passAngle, 180), c.slope == 0 ? 0 : 90, 0.01);
    }
}

TEST(ReadPartTriangles, ReadsBothFormsAndNamesFaults)
{
    CScratchFolder folder;
    const std::vector<SPartTriangle> written{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5}},
                                             {{1, 2, 3}, {4, 5, 6}, {7, 8, 9.25}}};
    WritePartTriangles(folder / "binary.stl", written);
    WriteWholeFile(folder / "ascii.stl",
                   "solid part\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n"
                   "   vertex 1 0 0\n   vertex 0 1 0.5\n  endloop\n endfacet\n facet normal 0 0 1\n"
                   "  outer loop\n   vertex 1 2 3\n   vertex 4 5 6\n   vertex 7 8 9.25\n  endloop\n"
                   " endfacet\nendsolid part\n");
    for (const char* name : {"binary.stl", "ascii.stl"}) {
        SCOPED_TRACE(name);
        const std::vector<SPartTriangle> read = ReadPartTriangles(folder / name);
        ASSERT_EQ(read.size(), written.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            ExpectPoint(read[i].a, written[i].a, 0);
            ExpectPoint(read[i].b, written[i].b, 0);
            ExpectPoint(read[i].c, written[i].c, 0);
        }
    }

    std::string truncated = ReadWholeFile(folder / "binary.stl");
    truncated.pop_back();
    WriteWholeFile(folder / "truncated.stl", truncated);
    WriteWholeFile(folder / "short.stl",
                   "solid a\n facet\n  outer loop\n   vertex 0 0 0\n   vertex 1 0\n");
    WriteWholeFile(folder / "open.stl", "solid a\n facet\n  outer loop\n   vertex 0 0 0\n");
    const struct
    {
        const char* name;
        std::string text;
    } faults[] = {
        {"truncated.stl",
         "The file " + (folder / "truncated.stl") + " is neither binary nor ASCII STL"},
        {"short.stl", "The STL file " + (folder / "short.stl") + " has an unreadable vertex 1"},
        {"open.stl", "The STL file " + (folder / "open.stl") + " ends inside a facet"},
        {"missing.stl", "Cannot open the STL file " + (folder / "missing.stl")},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        try {
            ReadPartTriangles(folder / fault.name);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), fault.text);
        }
    }
}
