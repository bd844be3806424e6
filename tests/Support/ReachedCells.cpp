/*
 * Measures reach in two passes over one grid stored row by row. The first projects the triangles
 * onto the grid and keeps the highest surface over each middle; the second walks the sampled tip
 * positions of the feeds and marks each cell whose surface point lies near enough to the cutter.
 * The heights must be complete before the second pass begins, since they decide the distance, and
 * cells with no part under them are left out of both counts.
 */
#include "Support/ReachedCells.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Below every real height, so the first triangle over a cell wins the max, and exact comparison
// with it later tells an empty cell.
constexpr double kNoPart = -std::numeric_limits<double>::infinity();

// The distance of the point from the cutter whose tip is at tip, negative
// inside it; the cutter goes on upwards as its shaft.
double PointCutterDistance(const SCheckCutter& cutter, const SCheckPoint& tip, const SCheckPoint& p)
{
    const double corner = cutter.shape == ECheckCutterShape::kBallNose  ? cutter.radius
                          : cutter.shape == ECheckCutterShape::kFlatEnd ? 0.0
                                                                        : cutter.corner;
    // One section serves all shapes: a flat of this radius, then a quarter circle of the corner's
    // radius. A ball has no flat, a flat end no corner. With radius 5 and corner 1 the flat is 4,
    // and a point 4.6 across and 0.2 up gives hypot(0.6, -0.8) - 1 = 0, on the surface.
    const double flat = cutter.radius - corner;
    const double across = std::hypot(p.x - tip.x, p.y - tip.y), up = p.z - tip.z;
    if (across <= flat)
        return -up;
    if (up >= corner)
        return across - cutter.radius;
    return std::hypot(across - flat, up - corner) - corner;
}
}  // namespace

SReachedCells ReachedCells(const std::vector<SCanonMove>& moves,
                           const std::vector<SPartTriangle>& triangles, const CheckToolTable& tools,
                           double cell, double gap)
{
    const SPartBox box = PartBoxOf(triangles);
    // One more than the whole steps across, as the middles start on the box's low side itself: 10
    // mm at a cell of 4 gives 4 middles, at 0, 4, 8 and 12.
    const auto count = [&](double low, double high) {
        return static_cast<long>(std::ceil((high - low) / cell)) + 1;
    };
    const long nx = count(box.low.x, box.high.x), ny = count(box.low.y, box.high.y);
    const auto middle = [&](long i, long j) {
        return SCheckPoint{box.low.x + i * cell, box.low.y + j * cell, 0};
    };
    // The part's top over the middle of each cell.
    std::vector<double> top(static_cast<std::size_t>(nx * ny), kNoPart);
    for (const SPartTriangle& t : triangles) {
        // Twice the signed area of the triangle seen from above; dividing by it below makes the
        // weights right for either winding.
        const double det = (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y);
        if (std::abs(det) < 1e-12)
            continue;  // on edge seen from above: its neighbours hold the top
        const long i0 = std::max(
            0L, static_cast<long>(std::ceil((std::min({t.a.x, t.b.x, t.c.x}) - box.low.x) / cell)));
        const long i1 = std::min(
            nx - 1, static_cast<long>((std::max({t.a.x, t.b.x, t.c.x}) - box.low.x) / cell));
        const long j0 = std::max(
            0L, static_cast<long>(std::ceil((std::min({t.a.y, t.b.y, t.c.y}) - box.low.y) / cell)));
        const long j1 = std::min(
            ny - 1, static_cast<long>((std::max({t.a.y, t.b.y, t.c.y}) - box.low.y) / cell));
        for (long j = j0; j <= j1; ++j)
            for (long i = i0; i <= i1; ++i) {
                const SCheckPoint p = middle(i, j);
                const double u =
                    ((p.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (p.y - t.a.y)) / det;
                const double v =
                    ((t.b.x - t.a.x) * (p.y - t.a.y) - (p.x - t.a.x) * (t.b.y - t.a.y)) / det;
                // The small tolerance keeps a middle that lies on an edge shared by two triangles
                // from being lost to rounding in both.
                if (u < -1e-9 || v < -1e-9 || u + v > 1 + 1e-9)
                    continue;
                double& z = top[static_cast<std::size_t>(j * nx + i)];
                // The height is interpolated from the corners, u weighing b and v weighing c; the
                // max keeps the uppermost surface where several lie over each other.
                z = std::max(z, t.a.z + u * (t.b.z - t.a.z) + v * (t.c.z - t.a.z));
            }
    }
    SReachedCells found;
    found.cells = static_cast<std::size_t>(
        std::count_if(top.begin(), top.end(), [](double z) { return z != kNoPart; }));
    std::vector<bool> reached(top.size(), false);
    for (const SCanonMove& move : moves) {
        const auto tool = tools.find(move.tool);
        if (move.kind == ECanonMoveKind::kTraverse || tool == tools.end())
            continue;
        const SCheckCutter& cutter = tool->second;
        // A negative clearance counts as none here, so it never shortens the distance allowed.
        const double near = std::max(0.0, cutter.clearance) + gap;
        // A point farther than this from the tool's axis in XY is more than near away from the
        // cutter at any height, so the cells outside this square need no test.
        const double reach = cutter.radius + near;
        for (const SCheckPoint& tip : SampleMove(move, CheckSampleStep(cutter))) {
            const long i0 = std::max(
                           0L, static_cast<long>(std::ceil((tip.x - reach - box.low.x) / cell))),
                       i1 = std::min(nx - 1, static_cast<long>(
                                                 std::floor((tip.x + reach - box.low.x) / cell))),
                       j0 = std::max(
                           0L, static_cast<long>(std::ceil((tip.y - reach - box.low.y) / cell))),
                       j1 = std::min(ny - 1, static_cast<long>(
                                                 std::floor((tip.y + reach - box.low.y) / cell)));
            for (long j = j0; j <= j1; ++j)
                for (long i = i0; i <= i1; ++i) {
                    const std::size_t k = static_cast<std::size_t>(j * nx + i);
                    // A cell already reached is passed over, so overlapping samples and passes
                    // count it once.
                    if (reached[k] || top[k] == kNoPart)
                        continue;
                    SCheckPoint p = middle(i, j);
                    p.z = top[k];
                    if (PointCutterDistance(cutter, tip, p) <= near) {
                        reached[k] = true;
                        ++found.reached;
                    }
                }
        }
    }
    return found;
}
