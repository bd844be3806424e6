#pragma once
// The templates of SegmentCoverage.h; included by it alone.
#include <algorithm>
#include <cmath>

#include "Geometry/ArcSpan2D.h"

namespace segment_coverage {
inline bool IsFinitePoint(const Point3f& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

inline bool IsFinitePoint(const Cxyz<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The parameter interval of a - b (a at 0) between two abscissae, [0, 1]
// when the segment does not move along that axis.
inline void ParameterSpan(double a, double b, double low, double high, double& t0, double& t1)
{
    if (a == b) {
        t0 = 0;
        t1 = 1;
        return;
    }
    double u = (low - a) / (b - a), v = (high - a) / (b - a);
    if (u > v)
        std::swap(u, v);
    t0 = std::clamp(u, 0.0, 1.0);
    t1 = std::clamp(v, 0.0, 1.0);
}

inline std::int32_t Clamp(std::int32_t i, std::int32_t n)
{
    return std::clamp(i, 0, n - 1);
}
}  // namespace segment_coverage

template <class F> void ForEachCoveredCell(const CBoxGrid& grid, const SOrderedSegment& s, F&& cell)
{
    using namespace segment_coverage;
    const std::int32_t nx = grid.nx, ny = grid.ny;
    if (nx <= 0 || ny <= 0)
        return;
    const double ax = s.low.x, ay = s.low.y, bx = s.high.x, by = s.high.y;
    const std::int32_t lowColumn = Clamp(grid.CellX(ax), nx);
    const std::int32_t highColumn = Clamp(grid.CellX(bx), nx);
    if (lowColumn == highColumn) {
        // Within one row as well, the usual case where a cell holds many
        // segments: the walk below finds the whole segment there, and only
        // the divisions it spends on that are saved.
        const std::int32_t row = grid.CellY(ay);
        if (row >= 0 && row < ny && grid.CellY(by) == row) {
            const double y0 = grid.yBounds[static_cast<std::size_t>(row)];
            const double y1 = grid.yBounds[static_cast<std::size_t>(row) + 1];
            if (ay >= y0 && ay < y1 && by >= y0 && by < y1) {
                cell(SCoveredCell{row * nx + lowColumn, 0.0, 1.0});
                return;
            }
        }
    }
    const std::int32_t c0 = std::min(lowColumn, highColumn);
    const std::int32_t c1 = std::max(lowColumn, highColumn);
    const double yLow = std::min(ay, by), yHigh = std::max(ay, by);
    for (std::int32_t column = c0; column <= c1; ++column) {
        double t0, t1;
        const auto ci = static_cast<std::size_t>(column);
        ParameterSpan(ax, bx, grid.xBounds[ci], grid.xBounds[ci + 1], t0, t1);
        // An end inside the column bounds the piece there. The span is of
        // the parameter from the low end, whichever way x runs: the low end
        // opens it and the high end closes it.
        if (column == lowColumn)
            t0 = 0;
        if (column == highColumn)
            t1 = 1;
        const double y0 = std::clamp(ay + t0 * (by - ay), yLow, yHigh);
        const double y1 = std::clamp(ay + t1 * (by - ay), yLow, yHigh);
        std::int32_t r0 = Clamp(grid.CellY(y0), ny), r1 = Clamp(grid.CellY(y1), ny);
        if (r0 > r1)
            std::swap(r0, r1);
        for (std::int32_t row = r0; row <= r1; ++row) {
            double u0, u1;
            const auto ri = static_cast<std::size_t>(row);
            ParameterSpan(ay, by, grid.yBounds[ri], grid.yBounds[ri + 1], u0, u1);
            cell(SCoveredCell{row * nx + column, std::max(t0, u0), std::min(t1, u1)});
        }
    }
}

namespace segment_coverage {
// Whether the arc meets the side p-q: the circle's crossings of the side
// that lie within the side and the arc's sweep.
inline bool ArcMeetsSide(const ArcSpan2D& arc, bool fullCircle, double px, double py, double qx,
                         double qy)
{
    const double dx = qx - px, dy = qy - py;
    const double fx = px - arc.centreX, fy = py - arc.centreY;
    // |f + t d|^2 = R^2: a t^2 + 2 b t + c = 0.
    const double a = dx * dx + dy * dy;
    if (a == 0)
        return false;
    const double b = fx * dx + fy * dy;
    const double c = fx * fx + fy * fy - arc.radius * arc.radius;
    const double disc = b * b - a * c;
    if (disc < 0)
        return false;
    const double root = std::sqrt(disc);
    for (const double t : {(-b - root) / a, (-b + root) / a}) {
        if (t < 0 || t > 1)
            continue;
        if (fullCircle)
            return true;
        const double u = arc.ParameterOfPoint({px + t * dx, py + t * dy});
        if (u >= 0 && u <= 1)
            return true;
    }
    return false;
}
}  // namespace segment_coverage

template <class F>
void ForEachArcCell(const CBoxGrid& grid, bool clockwise, const Point3f& start, const Point3f& centre,
                    const Point3f& end, F&& cell)
{
    using namespace segment_coverage;
    const std::int32_t nx = grid.nx, ny = grid.ny;
    if (nx <= 0 || ny <= 0)
        return;
    const double radius = std::hypot(double(start.x) - centre.x, double(start.y) - centre.y);
    const ArcSpan2D arc{centre.x, centre.y, radius, start.x, start.y, end.x, end.y, clockwise};
    const bool fullCircle = start.x == end.x && start.y == end.y;
    FloatBox box;
    if (fullCircle) {
        box.Extend({float(centre.x - radius), float(centre.y - radius), start.z});
        box.Extend({float(centre.x + radius), float(centre.y + radius), start.z});
    } else {
        box.AddHorizontalArc(clockwise, start, centre, end, false);
    }
    // Arcs reach a little past the rectangles they are filed under, so that
    // a query near a cell's side finds an arc that only grazes the next cell;
    // the cells tried are those of the box widened by the same margin.
    const double margin = double(0.05f) * grid.cellSize;
    const std::int32_t c0 = Clamp(grid.CellX(box.xmin - margin), nx);
    const std::int32_t c1 = Clamp(grid.CellX(box.xmax + margin), nx);
    const std::int32_t r0 = Clamp(grid.CellY(box.ymin - margin), ny);
    const std::int32_t r1 = Clamp(grid.CellY(box.ymax + margin), ny);
    bool any = false;
    for (std::int32_t column = c0; column <= c1; ++column) {
        const double x0 = grid.xBounds[std::size_t(column)] - margin;
        const double x1 = grid.xBounds[std::size_t(column) + 1] + margin;
        for (std::int32_t row = r0; row <= r1; ++row) {
            const double y0 = grid.yBounds[std::size_t(row)] - margin;
            const double y1 = grid.yBounds[std::size_t(row) + 1] + margin;
            auto inside = [&](const Point3f& p) {
                return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
            };
            if (inside(start) || inside(end) || ArcMeetsSide(arc, fullCircle, x0, y0, x1, y0) ||
                ArcMeetsSide(arc, fullCircle, x1, y0, x1, y1) ||
                ArcMeetsSide(arc, fullCircle, x1, y1, x0, y1) ||
                ArcMeetsSide(arc, fullCircle, x0, y1, x0, y0)) {
                any = true;
                cell(row * nx + column);
            }
        }
    }
    if (!any)
        cell(Clamp(grid.CellY(start.y), ny) * nx + Clamp(grid.CellX(start.x), nx));
}
