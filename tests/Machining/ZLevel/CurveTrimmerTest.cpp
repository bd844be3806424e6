#include "Machining/ZLevel/CurveTrimmer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Machining/ZLevel/LevelPasses.h"

namespace {
constexpr std::uint32_t kSignal = 0x40000000;
constexpr std::uint32_t kCw = 0x4000000;
constexpr std::uint32_t kCcw = 0x5000000;

struct SLoopPoint
{
    double x, y;
    std::uint32_t flags = 0;  // kSignal on a vertex, kCw or kCcw on a centre
};

// A level at one height: planar points and plain-form grids.
struct SLevel
{
    explicit SLevel(double z = 0) : points(true, 0, 0, z) {}

    // A closed loop: the first point is repeated at the end.
    SLevel& Loop(const std::vector<SLoopPoint>& loop, std::int32_t kind = kOuterLoopKind)
    {
        return Pass(loop, kind, true);
    }
    SLevel& Pass(const std::vector<SLoopPoint>& pass, std::int32_t kind, bool closed = false)
    {
        TGridC grid;
        grid.passKind = kind;
        const std::uint64_t first = points.PointCount();
        for (const SLoopPoint& p : pass) {
            grid.AppendExplicit(CGridVal::FromCode(points.PointCount() | p.flags));
            points.AppendPoint({static_cast<float>(p.x), static_cast<float>(p.y), 0});
        }
        if (closed)
            grid.AppendExplicit(CGridVal::FromCode(first | pass.front().flags));
        grid.closed = closed;
        grids.push_back(grid);
        views = MakeGridViews(grids);
        return *this;
    }

    TMsArray points;
    std::vector<TGridC> grids;
    std::vector<FGridC> views;
};

std::vector<SLoopPoint> Box(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

struct SResult
{
    bool result = false;
    TMsArray points;
    std::vector<TGridC> grids;
    std::vector<TrimPair> pairs;
    UndercutFailure failure;
    std::int32_t counter = 0;

    Cxy<double> Point(std::size_t g, std::size_t p) const
    {
        const Cxyz<float> q = points.Point(grids[g].GetGridVal(p).PointIndex());
        return {q.x, q.y};
    }
    std::uint64_t Code(std::size_t g, std::size_t p) const { return grids[g].GetGridVal(p).code; }
};

SResult Trim(const SLevel& c, const SLevel& b, bool clearsAreas = false, double step = 0.01)
{
    SResult r;
    CurveTrimmer trimmer(false, 1e-6, 100, r.counter);
    r.result = trimmer.TrimToolpath(FMsArray(c.points), c.views.data(), c.views.size(),
                                    FMsArray(b.points), b.views.data(), b.views.size(), step,
                                    r.points, r.grids, clearsAreas, r.pairs, r.failure);
    return r;
}

// The vertices of an output loop (arc centres left out) without its closing repeat.
std::vector<std::pair<double, double>> Corners(const SResult& r, std::size_t g)
{
    std::vector<std::pair<double, double>> out;
    for (std::size_t p = 0; p + 1 < r.grids[g].count; ++p)
        if ((r.Code(g, p) & 0x4000000) == 0)
            out.emplace_back(r.Point(g, p).x, r.Point(g, p).y);
    return out;
}
}  // namespace

TEST(CurveTrimmer, OverlappingSquaresGiveTheirCommonSquare)
{
    SLevel c, b;
    c.Loop(Box(0, 0, 10, 10));
    b.Loop(Box(5, 5, 15, 15));
    const SResult r = Trim(c, b);
    ASSERT_TRUE(r.result);
    ASSERT_EQ(r.grids.size(), 1u);
    EXPECT_TRUE(r.grids[0].closed);
    EXPECT_EQ(r.grids[0].passKind, kOuterLoopKind);
    ASSERT_EQ(r.pairs, (std::vector<TrimPair>{{0, 0}}));
    auto corners = Corners(r, 0);
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners,
              (std::vector<std::pair<double, double>>{{5, 5}, {5, 10}, {10, 5}, {10, 10}}));
    for (std::size_t p = 0; p < r.grids[0].count; ++p)
        EXPECT_EQ(r.Code(0, p) & 0xFF000000, 0x1000000u);
}
