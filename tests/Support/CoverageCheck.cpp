#include "Support/CoverageCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {
using V = SCheckPoint;
constexpr double kNoPart = -std::numeric_limits<double>::infinity();
constexpr double kUncut = std::numeric_limits<double>::infinity();

// The cutter as the drop sees it: a torus of tube corner about a ring of
// radius flat, above a flat disc of that radius; a ball is all tube, a flat
// end all disc.
struct SProfile
{
    double radius = 0, corner = 0, flat = 0;
    bool ball = false;

    double Rise(double distance) const
    {
        if (distance <= flat)
            return 0;
        const double out = std::min(distance - flat, corner);
        return corner - std::sqrt(std::max(0.0, corner * corner - out * out));
    }
};

SProfile ProfileOf(const SCheckCutter& cutter)
{
    if (cutter.taper != 0)
        throw std::runtime_error("The coverage check takes untapered cutters only");
    SProfile p;
    p.radius = cutter.radius;
    p.corner = cutter.shape == ECheckCutterShape::kBallNose  ? cutter.radius
               : cutter.shape == ECheckCutterShape::kFlatEnd ? 0.0
                                                             : cutter.corner;
    p.flat = p.radius - p.corner;
    p.ball = cutter.shape == ECheckCutterShape::kBallNose;
    return p;
}

struct STriangle
{
    V a, b, c;
    V normal;  // unit, facing up
    double xLow, yLow, xHigh, yHigh, top;
};

// Whether (x, y) lies in the triangle's shadow, its edges included.
bool InShadow(const STriangle& t, double x, double y)
{
    const auto side = [&](const V& p, const V& q) {
        return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    const double s0 = side(t.a, t.b), s1 = side(t.b, t.c), s2 = side(t.c, t.a);
    constexpr double kOn = 1e-12;
    return (s0 >= -kOn && s1 >= -kOn && s2 >= -kOn) || (s0 <= kOn && s1 <= kOn && s2 <= kOn);
}

// The highest tip on the axis through (x, y) at which the cutter touches
// the edge from a to b, or kNoPart where it cannot.
double EdgeDrop(const SProfile& cutter, double x, double y, const V& a, const V& b)
{
    const V e = b - a;
    const double exy2 = e.x * e.x + e.y * e.y;
    if (exy2 < 1e-24)
        return kNoPart;  // upright: its ends hold its highest contact
    if (cutter.ball) {
        // The ball's centre (x, y, c) at its radius from the edge's line.
        const double length = Length(e);
        const V u = e * (1 / length);
        const V w{x - a.x, y - a.y, -a.z};
        const double wu = Dot(w, u);
        const double qa = 1 - u.z * u.z, qb = 2 * (w.z - wu * u.z),
                     qc = Dot(w, w) - wu * wu - cutter.radius * cutter.radius;
        const double disc = qb * qb - 4 * qa * qc;
        if (disc < 0)
            return kNoPart;
        const double centre = (-qb + std::sqrt(disc)) / (2 * qa);
        const double along = (wu + centre * u.z) / length;
        if (along < 0 || along > 1)
            return kNoPart;
        return centre - cutter.radius;
    }
    // The edge's points within the radius of the axis; over them the tip
    // each would set, its height less the profile's rise, is concave.
    const double px = a.x - x, py = a.y - y;
    const double qb = 2 * (px * e.x + py * e.y),
                 qc = px * px + py * py - cutter.radius * cutter.radius;
    const double disc = qb * qb - 4 * exy2 * qc;
    if (disc < 0)
        return kNoPart;
    double lo = std::max(0.0, (-qb - std::sqrt(disc)) / (2 * exy2));
    double hi = std::min(1.0, (-qb + std::sqrt(disc)) / (2 * exy2));
    if (lo > hi)
        return kNoPart;
    const auto tip = [&](double t) {
        const V p = a + e * t;
        return p.z - cutter.Rise(std::hypot(p.x - x, p.y - y));
    };
    for (int k = 0; k < 60 && hi - lo > 1e-9; ++k) {
        const double m0 = lo + (hi - lo) / 3, m1 = hi - (hi - lo) / 3;
        if (tip(m0) < tip(m1))
            lo = m0;
        else
            hi = m1;
    }
    return tip((lo + hi) / 2);
}

// The highest tip on the axis through (x, y) at which the cutter touches
// the triangle: its corners, its edges, or its face where the cutter's
// lowest point towards the face lies inside it.
double Drop(const SProfile& cutter, double x, double y, const STriangle& t)
{
    double best = kNoPart;
    for (const V* p : {&t.a, &t.b, &t.c}) {
        const double d = std::hypot(p->x - x, p->y - y);
        if (d <= cutter.radius)
            best = std::max(best, p->z - cutter.Rise(d));
    }
    const V& n = t.normal;
    if (n.z > 1e-9) {
        const double nxy = std::hypot(n.x, n.y);
        const double ux = nxy > 1e-12 ? n.x / nxy : 0, uy = nxy > 1e-12 ? n.y / nxy : 0;
        const double cx = x - cutter.flat * ux - cutter.corner * n.x,
                     cy = y - cutter.flat * uy - cutter.corner * n.y;
        if (InShadow(t, cx, cy)) {
            const double cz = t.a.z - (n.x * (cx - t.a.x) + n.y * (cy - t.a.y)) / n.z;
            best = std::max(best, cz - cutter.corner + cutter.corner * n.z);
        }
    }
    best = std::max({best, EdgeDrop(cutter, x, y, t.a, t.b), EdgeDrop(cutter, x, y, t.b, t.c),
                     EdgeDrop(cutter, x, y, t.c, t.a)});
    return best;
}

// Whether (x, y) lies inside the loops and at least margin from each of
// their sides.
bool InsideBy(const std::vector<std::vector<double>>& loops, double x, double y, double margin)
{
    bool inside = false;
    for (const std::vector<double>& loop : loops) {
        const std::size_t n = loop.size() / 2;
        for (std::size_t k = 0; k < n; ++k) {
            const double x0 = loop[2 * k], y0 = loop[2 * k + 1];
            const double x1 = loop[2 * ((k + 1) % n)], y1 = loop[2 * ((k + 1) % n) + 1];
            if ((y0 > y) != (y1 > y) && x < x0 + (y - y0) * (x1 - x0) / (y1 - y0))
                inside = !inside;
            const double ex = x1 - x0, ey = y1 - y0, e2 = ex * ex + ey * ey;
            const double t =
                e2 > 0 ? std::clamp(((x - x0) * ex + (y - y0) * ey) / e2, 0.0, 1.0) : 0.0;
            if (std::hypot(x - x0 - t * ex, y - y0 - t * ey) < margin)
                return false;
        }
    }
    return inside;
}

struct SGrid
{
    double x0 = 0, y0 = 0, step = 0;
    long nx = 0, ny = 0;
    std::size_t At(long i, long j) const { return static_cast<std::size_t>(j * nx + i); }
    double X(long i) const { return x0 + i * step; }
    double Y(long j) const { return y0 + j * step; }
};

// Calls visit with each of the grid point's four neighbours on the grid.
template <class F> void ForEachNeighbour(const SGrid& g, std::size_t k, F&& visit)
{
    const long i = static_cast<long>(k % static_cast<std::size_t>(g.nx)),
               j = static_cast<long>(k / static_cast<std::size_t>(g.nx));
    for (const auto& [di, dj] :
         {std::pair{1L, 0L}, std::pair{-1L, 0L}, std::pair{0L, 1L}, std::pair{0L, -1L}}) {
        const long ni = i + di, nj = j + dj;
        if (ni >= 0 && nj >= 0 && ni < g.nx && nj < g.ny)
            visit(g.At(ni, nj));
    }
}

// A grid offset within the cutter's radius and the profile's rise there.
struct SOffset
{
    long di, dj;
    double rise;
};

std::vector<SOffset> OffsetsWithin(const SProfile& cutter, double step)
{
    std::vector<SOffset> offsets;
    const long reach = static_cast<long>(std::floor(cutter.radius / step));
    for (long dj = -reach; dj <= reach; ++dj)
        for (long di = -reach; di <= reach; ++di) {
            const double d = std::hypot(double(di), double(dj)) * step;
            if (d <= cutter.radius)
                offsets.push_back({di, dj, cutter.Rise(d)});
        }
    return offsets;
}

// Degrees between the faces of an edge that make it a crease.
constexpr double kCreaseAngle = 30;

// The grid's points within reach, in XY, of an edge of the part that is a
// crease or bounds it: one whose faces' normals part by more than
// kCreaseAngle, or one face's alone.
std::vector<bool> NearCreases(const std::vector<SPartTriangle>& part, const SGrid& g, double reach)
{
    struct SKeyHash
    {
        std::size_t operator()(const std::array<double, 6>& k) const
        {
            std::size_t h = 0;
            for (const double v : k)
                h = h * 1000003u ^ std::hash<double>()(v);
            return h;
        }
    };
    std::unordered_map<std::array<double, 6>, std::pair<V, int>, SKeyHash> edges;
    edges.reserve(part.size() * 2);
    const auto key = [](const V& p, const V& q) {
        const bool swap = std::tie(q.x, q.y, q.z) < std::tie(p.x, p.y, p.z);
        const V& l = swap ? q : p;
        const V& h = swap ? p : q;
        return std::array<double, 6>{l.x, l.y, l.z, h.x, h.y, h.z};
    };
    const double creaseCosine = std::cos(kCreaseAngle * std::numbers::pi / 180);
    std::vector<std::array<double, 4>> creases;
    for (const SPartTriangle& t : part) {
        V n = Cross(t.b - t.a, t.c - t.a);
        const double length = Length(n);
        if (length <= 0)
            continue;
        n = n * (1 / length);
        for (const auto& [p, q] :
             {std::pair{&t.a, &t.b}, std::pair{&t.b, &t.c}, std::pair{&t.c, &t.a}}) {
            auto [at, added] = edges.try_emplace(key(*p, *q), n, 1);
            if (added)
                continue;
            if (++at->second.second == 2 && std::abs(Dot(at->second.first, n)) < creaseCosine)
                creases.push_back({p->x, p->y, q->x, q->y});
        }
    }
    for (const auto& [k, seen] : edges)
        if (seen.second == 1)
            creases.push_back({k[0], k[1], k[3], k[4]});
    std::vector<bool> near(static_cast<std::size_t>(g.nx * g.ny), false);
    for (const auto& [x0, y0, x1, y1] : creases) {
        const long i0 =
            std::max(0L, static_cast<long>(std::floor((std::min(x0, x1) - reach - g.x0) / g.step)));
        const long i1 = std::min(
            g.nx - 1, static_cast<long>(std::ceil((std::max(x0, x1) + reach - g.x0) / g.step)));
        const long j0 =
            std::max(0L, static_cast<long>(std::floor((std::min(y0, y1) - reach - g.y0) / g.step)));
        const long j1 = std::min(
            g.ny - 1, static_cast<long>(std::ceil((std::max(y0, y1) + reach - g.y0) / g.step)));
        const double ex = x1 - x0, ey = y1 - y0, e2 = ex * ex + ey * ey;
        for (long j = j0; j <= j1; ++j)
            for (long i = i0; i <= i1; ++i) {
                const double x = g.X(i), y = g.Y(j);
                const double t =
                    e2 > 0 ? std::clamp(((x - x0) * ex + (y - y0) * ey) / e2, 0.0, 1.0) : 0.0;
                if (std::hypot(x - x0 - t * ex, y - y0 - t * ey) < reach)
                    near[g.At(i, j)] = true;
            }
    }
    return near;
}

// The ideal of one tool over the part, and where it is judged.
struct SIdeal
{
    SGrid grid;
    std::vector<double> drop;    // the cutter's tip dropped at each point, the surface it rides
    std::vector<double> height;  // with the stock left
    std::vector<double> slope;   // radians; NaN where not judged
};

SIdeal IdealOf(const std::vector<SPartTriangle>& part, const SCoverageOptions& options,
               const SProfile& cutter)
{
    double bx0 = kUncut, by0 = kUncut, bx1 = -kUncut, by1 = -kUncut;
    for (const std::vector<double>& loop : options.boundary)
        for (std::size_t k = 0; k + 1 < loop.size(); k += 2) {
            bx0 = std::min(bx0, loop[k]), bx1 = std::max(bx1, loop[k]);
            by0 = std::min(by0, loop[k + 1]), by1 = std::max(by1, loop[k + 1]);
        }
    if (!(bx1 > bx0 && by1 > by0))
        throw std::runtime_error("The coverage check needs a boundary with an area");
    SIdeal ideal;
    SGrid& g = ideal.grid;
    g.step = std::max(cutter.radius / 6,
                      std::sqrt((bx1 - bx0) * (by1 - by0) / double(options.maxPoints)));
    g.x0 = bx0, g.y0 = by0;
    g.nx = static_cast<long>(std::floor((bx1 - bx0) / g.step)) + 1;
    g.ny = static_cast<long>(std::floor((by1 - by0) / g.step)) + 1;
    const std::size_t count = static_cast<std::size_t>(g.nx * g.ny);

    // The triangles by the cells of the radius that their shadows, grown by
    // it, reach; each cell's highest first, so that a drop stops at the
    // first that stands no higher than the tip found.
    std::vector<STriangle> triangles;
    triangles.reserve(part.size());
    for (const SPartTriangle& p : part) {
        STriangle t{p.a, p.b, p.c, {}, 0, 0, 0, 0, 0};
        V n = Cross(p.b - p.a, p.c - p.a);
        const double length = Length(n);
        if (length <= 0)
            continue;
        n = n * (1 / length);
        t.normal = n.z < 0 ? n * -1.0 : n;
        t.xLow = std::min({p.a.x, p.b.x, p.c.x}) - cutter.radius;
        t.yLow = std::min({p.a.y, p.b.y, p.c.y}) - cutter.radius;
        t.xHigh = std::max({p.a.x, p.b.x, p.c.x}) + cutter.radius;
        t.yHigh = std::max({p.a.y, p.b.y, p.c.y}) + cutter.radius;
        t.top = std::max({p.a.z, p.b.z, p.c.z});
        triangles.push_back(t);
    }
    std::sort(triangles.begin(), triangles.end(),
              [](const STriangle& l, const STriangle& r) { return l.top > r.top; });
    const double cell = std::max(cutter.radius, g.step);
    const long cx = static_cast<long>(std::ceil((bx1 - bx0) / cell)) + 1,
               cy = static_cast<long>(std::ceil((by1 - by0) / cell)) + 1;
    std::vector<std::vector<std::uint32_t>> cells(static_cast<std::size_t>(cx * cy));
    const auto cellOf = [&](double v, double low, long n) {
        return std::clamp(static_cast<long>(std::floor((v - low) / cell)), 0L, n - 1);
    };
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        const STriangle& t = triangles[k];
        if (t.xHigh < bx0 || t.xLow > bx1 || t.yHigh < by0 || t.yLow > by1)
            continue;
        for (long j = cellOf(t.yLow, by0, cy); j <= cellOf(t.yHigh, by0, cy); ++j)
            for (long i = cellOf(t.xLow, bx0, cx); i <= cellOf(t.xHigh, bx0, cx); ++i)
                cells[static_cast<std::size_t>(j * cx + i)].push_back(
                    static_cast<std::uint32_t>(k));
    }
    // Each point's drop of the cutter, and the slope of the part's top
    // there: of the highest face over it, none where no face is.
    std::vector<double> drop(count, kNoPart), topSlope(count, kUncut);
    for (long j = 0; j < g.ny; ++j)
        for (long i = 0; i < g.nx; ++i) {
            const double x = g.X(i), y = g.Y(j);
            double best = kNoPart, top = kNoPart;
            for (const std::uint32_t k :
                 cells[static_cast<std::size_t>(cellOf(y, by0, cy) * cx + cellOf(x, bx0, cx))]) {
                const STriangle& t = triangles[k];
                if (t.top <= best && t.top <= top)
                    break;
                if (x < t.xLow || x > t.xHigh || y < t.yLow || y > t.yHigh)
                    continue;
                if (t.top > best)
                    best = std::max(best, Drop(cutter, x, y, t));
                if (t.top > top && t.normal.z > 1e-9 && InShadow(t, x, y)) {
                    const double z =
                        t.a.z - (t.normal.x * (x - t.a.x) + t.normal.y * (y - t.a.y)) / t.normal.z;
                    if (z > top)
                        top = z, topSlope[g.At(i, j)] = std::acos(std::min(1.0, t.normal.z));
                }
            }
            drop[g.At(i, j)] = best;
        }
    ideal.drop = drop;

    // Closed with the profile: the lowest the cutter's underside comes over
    // each point from the positions around it. A position with no part
    // under it is off the model's outer edge: the points it reaches are not
    // judged.
    const std::vector<SOffset> offsets = OffsetsWithin(cutter, g.step);
    const long reach = static_cast<long>(std::floor(cutter.radius / g.step));
    std::vector<double> closed(count, kNoPart);
    for (long j = reach; j < g.ny - reach; ++j)
        for (long i = reach; i < g.nx - reach; ++i) {
            double lowest = kUncut;
            for (const SOffset& o : offsets) {
                const double cl = drop[g.At(i + o.di, j + o.dj)];
                if (cl == kNoPart) {
                    lowest = kNoPart;
                    break;
                }
                lowest = std::min(lowest, cl + o.rise);
            }
            closed[g.At(i, j)] = lowest;
        }

    // Near an edge of the model, where its faces meet at a crease or end,
    // the passes' cusps are not those of a plane: the points within two
    // radii of the cutter and a step of one are not judged. The cutter that
    // leaves a point stands within its radius of it, and touches the part
    // within its radius of where it stands.
    const std::vector<bool> nearEdge = NearCreases(part, g, 2 * cutter.radius + g.step);
    const double steepestAngle = options.steepest * std::numbers::pi / 180;
    // Whether the part's top is steep or missing anywhere in the square of
    // two radii about each point, by sums of the steep points over the
    // rows and then the columns.
    const long around = static_cast<long>(std::ceil(2 * cutter.radius / g.step));
    std::vector<int> steepRows(count, 0);
    std::vector<bool> steepNear(count, false);
    for (long j = 0; j < g.ny; ++j) {
        std::vector<int> sum(static_cast<std::size_t>(g.nx + 1), 0);
        for (long i = 0; i < g.nx; ++i)
            sum[static_cast<std::size_t>(i + 1)] =
                sum[static_cast<std::size_t>(i)] + !(topSlope[g.At(i, j)] <= steepestAngle);
        for (long i = 0; i < g.nx; ++i)
            steepRows[g.At(i, j)] = sum[static_cast<std::size_t>(std::min(g.nx, i + around + 1))] -
                                    sum[static_cast<std::size_t>(std::max(0L, i - around))];
    }
    for (long i = 0; i < g.nx; ++i) {
        std::vector<int> sum(static_cast<std::size_t>(g.ny + 1), 0);
        for (long j = 0; j < g.ny; ++j)
            sum[static_cast<std::size_t>(j + 1)] =
                sum[static_cast<std::size_t>(j)] + steepRows[g.At(i, j)];
        for (long j = 0; j < g.ny; ++j)
            steepNear[g.At(i, j)] = sum[static_cast<std::size_t>(std::min(g.ny, j + around + 1))] -
                                        sum[static_cast<std::size_t>(std::max(0L, j - around))] >
                                    0;
    }
    ideal.height.assign(count, kNoPart);
    ideal.slope.assign(count, std::numeric_limits<double>::quiet_NaN());
    const double steepest = std::tan(steepestAngle);
    const double margin = cutter.radius + g.step;
    for (long j = 1; j + 1 < g.ny; ++j)
        for (long i = 1; i + 1 < g.nx; ++i) {
            const double z = closed[g.At(i, j)];
            const double xs[2] = {closed[g.At(i - 1, j)], closed[g.At(i + 1, j)]};
            const double ys[2] = {closed[g.At(i, j - 1)], closed[g.At(i, j + 1)]};
            if (nearEdge[g.At(i, j)] || z == kNoPart || xs[0] == kNoPart || xs[1] == kNoPart ||
                ys[0] == kNoPart || ys[1] == kNoPart ||
                !InsideBy(options.boundary, g.X(i), g.Y(j), margin))
                continue;
            // Each side's slope: a crease between a flat and a wall is
            // steep on one side only.
            double rise = 0;
            for (const double gx : {(z - xs[0]) / g.step, (xs[1] - z) / g.step})
                for (const double gy : {(z - ys[0]) / g.step, (ys[1] - z) / g.step})
                    rise = std::max(rise, std::hypot(gx, gy));
            if (rise > steepest)
                continue;
            // Nor where the part's top within two radii is steeper than the
            // plan's stepover holds on, or missing: past a steep side the
            // ideal is the cutter hanging off its edge, gentle as it may
            // slope, and at its foot the fillet the cutter leaves.
            if (steepNear[g.At(i, j)])
                continue;
            const double a = std::atan(rise);
            ideal.slope[g.At(i, j)] = a;
            ideal.height[g.At(i, j)] = z + options.cutter.stock / std::cos(a);
        }
    return ideal;
}

// The most material, upright, that passes of the cutter a stepover apart
// leave on a plane across them, by the slope of the plane: between two
// positions resting on it, the lower of their undersides over each point
// less the plane. A constant stepover's is along the plane, so that across
// a slope a its passes lie s cos a apart in XY; the others' s in XY. Taken
// in steps of a quarter degree, each the steeper end's.
class SCuspTable
{
public:
    SCuspTable(const SProfile& cutter, const SCoverageOptions& options)
    {
        constexpr int kSamples = 200;
        const int steps = static_cast<int>(std::ceil(options.steepest / kStep)) + 1;
        for (int k = 0; k <= steps; ++k) {
            const double slope = std::min(89.0, k * kStep) * std::numbers::pi / 180;
            const double t = std::tan(slope);
            const double s =
                options.alongSurface ? options.stepover * std::cos(slope) : options.stepover;
            // The tip over the plane t x stands t x0 + lift: the most of
            // t w - rise(w) over the cutter's reach.
            double lift = -kUncut;
            for (int i = 0; i <= kSamples; ++i) {
                const double w = cutter.radius * i / kSamples;
                lift = std::max(lift, t * w - cutter.Rise(w));
            }
            double most = 0;
            for (int i = 0; i <= kSamples; ++i) {
                const double x = s * i / kSamples;
                const double under =
                    std::min(x <= cutter.radius ? cutter.Rise(x) : kUncut,
                             s - x <= cutter.radius ? t * s + cutter.Rise(s - x) : kUncut);
                most = std::max(most, lift + under - t * x);
            }
            m_cusp.push_back(most);
        }
    }
    double At(double slope) const
    {
        const double degrees = slope * 180 / std::numbers::pi;
        const std::size_t k =
            std::min(m_cusp.size() - 1, static_cast<std::size_t>(std::ceil(degrees / kStep)));
        return m_cusp[k];
    }

private:
    static constexpr double kStep = 0.25;  // degrees
    std::vector<double> m_cusp;
};

// What passes a stepover apart leave over a point where the surface the
// cutter's tip rides is no plane: where it folds, as it does where the
// cutter bridges a hollow it cannot follow, the ideal is the cutter at the
// fold's bottom, and the passes on its sides stand higher than any plane's
// cusp says. Along each of the grid's four directions through the point,
// the cutter's positions as the plan keeps them, each the stepover from
// the one before on the drop heights along that line (in 3D where the plan
// keeps it along the surface, else in XY), put wherever
// their row may fall within the cutter's radius: the most that the lowest
// of them over the point leaves above the ideal, and the steepest the
// heights they ride there stand.
struct SFoldCusp
{
    double cusp = 0;
    double slope = 0;  // radians
};

SFoldCusp FoldCuspAt(const SIdeal& ideal, std::size_t k, const SProfile& cutter,
                     const SCoverageOptions& options, double phaseStep)
{
    const double stock = options.cutter.stock, stepover = options.stepover;
    const SGrid& g = ideal.grid;
    const long i = static_cast<long>(k % static_cast<std::size_t>(g.nx)),
               j = static_cast<long>(k / static_cast<std::size_t>(g.nx));
    SFoldCusp fold;
    const double closed = ideal.height[k] - stock / std::cos(ideal.slope[k]);
    std::vector<double> heights;
    for (const auto& [di, dj] :
         {std::pair{1L, 0L}, std::pair{0L, 1L}, std::pair{1L, 1L}, std::pair{1L, -1L}}) {
        const double h = g.step * std::hypot(double(di), double(dj));
        const long m = static_cast<long>(std::floor(cutter.radius / h));
        if (i - m * di < 0 || i + m * di >= g.nx || j - m * std::abs(dj) < 0 ||
            j + m * std::abs(dj) >= g.ny)
            continue;
        heights.clear();
        for (long n = -m; n <= m; ++n)
            heights.push_back(ideal.drop[g.At(i + n * di, j + n * dj)]);
        if (std::find(heights.begin(), heights.end(), kNoPart) != heights.end())
            continue;
        const double reach = double(m) * h;
        // On a plane the passes leave no more than the plane's cusp.
        bool plane = true;
        for (std::size_t n = 1; n < heights.size(); ++n) {
            fold.slope = std::max(fold.slope, std::atan(std::abs(heights[n] - heights[n - 1]) / h));
            plane = plane && std::abs(heights[n] - heights[n - 1] - (heights[1] - heights[0])) <
                                 1e-9 * (1 + std::abs(heights[n]));
        }
        if (plane)
            continue;
        // The height at u along the line from the point, between samples.
        const auto at = [&](double u) {
            const double f = std::clamp((u + reach) / h, 0.0, double(heights.size() - 1));
            const std::size_t n = std::min(heights.size() - 2, static_cast<std::size_t>(f));
            return heights[n] + (heights[n + 1] - heights[n]) * (f - double(n));
        };
        // The next position from u, the stepover away in 3D in the
        // direction side, or none within reach.
        const auto next = [&](double u, double side) {
            const double z = at(u);
            const auto apart = [&](double w) {
                return std::hypot(w - u, options.alongSurface ? at(w) - z : 0.0) >= stepover;
            };
            double lo = u, hi = u;
            while (!apart(hi)) {
                lo = hi, hi += side * h;
                if (std::abs(hi) > reach)
                    return kUncut;
            }
            for (int it = 0; it < 24; ++it) {
                const double mid = (lo + hi) / 2;
                (apart(mid) ? hi : lo) = mid;
            }
            return hi;
        };
        // Each row of positions has one, its first within reach, before
        // the stepover from the near end.
        const double rows = std::min(reach, next(-reach, 1));
        for (double u0 = -reach; u0 <= rows; u0 += phaseStep) {
            double lowest = at(u0) + cutter.Rise(std::abs(u0));
            for (const double side : {1.0, -1.0})
                for (double u = next(u0, side); u != kUncut; u = next(u, side))
                    lowest = std::min(lowest, at(u) + cutter.Rise(std::abs(u)));
            fold.cusp = std::max(fold.cusp, lowest - closed);
        }
    }
    return fold;
}

SCoverageReport Judge(const std::vector<SCanonMove>& moves, const SIdeal& ideal,
                      const SCoverageOptions& options, const SProfile& cutter)
{
    const SGrid& g = ideal.grid;
    std::vector<double> after(ideal.height.size(), kUncut);
    std::vector<std::int32_t> setBy(ideal.height.size(), -1);
    // Positions a quarter of a grid step apart: the underside between two
    // of them comes no lower over a point than its lower one by more than
    // pathError below.
    const double sampleStep = g.step / 4;
    const long reach = static_cast<long>(std::floor(cutter.radius / g.step)) + 1;
    for (std::size_t m = 0; m < moves.size(); ++m) {
        const SCanonMove& move = moves[m];
        if (move.tool != options.tool || move.kind == ECanonMoveKind::kTraverse)
            continue;
        for (const V& p : SampleMove(move, sampleStep)) {
            const long ci = std::lround((p.x - g.x0) / g.step),
                       cj = std::lround((p.y - g.y0) / g.step);
            for (long j = std::max(0L, cj - reach); j <= std::min(g.ny - 1, cj + reach); ++j)
                for (long i = std::max(0L, ci - reach); i <= std::min(g.nx - 1, ci + reach); ++i) {
                    // Only the judged points count.
                    if (std::isnan(ideal.slope[g.At(i, j)]))
                        continue;
                    const double d = std::hypot(g.X(i) - p.x, g.Y(j) - p.y);
                    if (d > cutter.radius)
                        continue;
                    const double z = p.z + cutter.Rise(d);
                    double& here = after[g.At(i, j)];
                    if (z < here)
                        here = z, setBy[g.At(i, j)] = static_cast<std::int32_t>(m);
                }
        }
    }

    SCoverageReport report;
    report.spacing = g.step;
    const double a = sampleStep / 2;
    const double curvature = cutter.corner > 0 ? a * a / (2 * cutter.corner) : 0;
    const SCuspTable cusps(cutter, options);
    const double steepest = options.steepest * std::numbers::pi / 180;
    // A plane's cusp first; where the point stands higher than that, the
    // cusp of the drop heights the passes ride there, which on a plane is
    // no more.
    std::vector<double> bound(after.size(), 0);
    for (std::size_t k = 0; k < after.size(); ++k) {
        const double slope = ideal.slope[k];
        if (std::isnan(slope))
            continue;
        bound[k] =
            cusps.At(slope) + options.tolerance / std::cos(slope) + a * std::tan(slope) + curvature;
        if (after[k] - ideal.height[k] <= bound[k])
            continue;
        const SFoldCusp fold = FoldCuspAt(ideal, k, cutter, options, a);
        const double ridden = std::min(fold.slope, steepest);
        bound[k] = std::max(bound[k], fold.cusp + options.tolerance / std::cos(ridden) +
                                          a * std::tan(ridden) + curvature +
                                          options.cutter.stock / std::cos(ridden) -
                                          options.cutter.stock / std::cos(slope));
    }
    const auto boundAt = [&](std::size_t k) { return bound[k]; };
    std::size_t worst = 0;
    for (std::size_t k = 0; k < after.size(); ++k) {
        const double slope = ideal.slope[k];
        if (std::isnan(slope))
            continue;
        ++report.points;
        const double bound = boundAt(k);
        const double residual = after[k] - ideal.height[k];
        if (after[k] == kUncut)
            ++report.uncut;
        if (residual > bound)
            ++report.over;
        if (residual - bound > report.worstExcess) {
            report.worstExcess = residual - bound;
            report.residual = residual, report.bound = bound;
            report.slope = slope * 180 / std::numbers::pi;
            worst = k;
        }
    }
    if (report.points == 0)
        return report;
    // The patches of points over their bound, four-connected on the grid.
    report.allowedPatch = std::numbers::pi * cutter.radius * cutter.radius;
    std::vector<char> seen(after.size(), 0);
    std::vector<std::size_t> stack;
    const auto isOver = [&](std::size_t k) { return after[k] - ideal.height[k] > boundAt(k); };
    // A point of a patch is over with each judged neighbour: a row of
    // points along the ridge of a cusp a hair too high is no patch, the
    // strip a missing pass leaves, a radius wide, is.
    const auto overAt = [&](std::size_t k) {
        if (std::isnan(ideal.slope[k]) || seen[k] || !isOver(k))
            return false;
        bool all = true;
        ForEachNeighbour(g, k, [&](std::size_t next) {
            all = all && (std::isnan(ideal.slope[next]) || isOver(next));
        });
        return all;
    };
    for (std::size_t k = 0; k < after.size(); ++k) {
        if (!overAt(k))
            continue;
        std::size_t size = 0;
        double sx = 0, sy = 0;
        seen[k] = 1;
        stack.assign(1, k);
        while (!stack.empty()) {
            const std::size_t at = stack.back();
            stack.pop_back();
            const long i = static_cast<long>(at % static_cast<std::size_t>(g.nx)),
                       j = static_cast<long>(at / static_cast<std::size_t>(g.nx));
            ++size, sx += g.X(i), sy += g.Y(j);
            ForEachNeighbour(g, at, [&](std::size_t next) {
                if (overAt(next))
                    seen[next] = 1, stack.push_back(next);
            });
        }
        const double area = double(size) * g.step * g.step;
        if (area > report.largestPatch)
            report.largestPatch = area, report.patchX = sx / double(size),
            report.patchY = sy / double(size);
    }
    const long wi = static_cast<long>(worst % static_cast<std::size_t>(g.nx)),
               wj = static_cast<long>(worst / static_cast<std::size_t>(g.nx));
    report.x = g.X(wi), report.y = g.Y(wj);
    std::int32_t by = setBy[worst];
    if (by < 0) {
        double nearest = kUncut;
        for (std::size_t m = 0; m < moves.size(); ++m) {
            const SCanonMove& move = moves[m];
            if (move.tool != options.tool || move.kind == ECanonMoveKind::kTraverse)
                continue;
            for (const V& p : SampleMove(move, g.step))
                if (const double d = std::hypot(p.x - report.x, p.y - report.y); d < nearest)
                    nearest = d, by = static_cast<std::int32_t>(m);
        }
    }
    if (by >= 0)
        report.line = moves[static_cast<std::size_t>(by)].line,
        report.fileLine = moves[static_cast<std::size_t>(by)].fileLine;
    return report;
}
}  // namespace

std::string SCoverageReport::Describe() const
{
    std::ostringstream text;
    text.precision(4);
    text << std::fixed;
    if (points == 0)
        return "no grid point to judge";
    text << over << " of " << points << " points (" << 100 * ShareOver() << " %) left over their "
         << "bound, " << uncut << " uncut, on a grid of " << spacing << " mm; the worst at (" << x
         << ", " << y << "): ";
    if (std::isinf(residual))
        text << "no cut reached it";
    else
        text << residual << " mm above the ideal";
    text << " where " << bound << " is allowed, slope " << slope << " deg, nearest cut "
         << ProgramPlace(fileLine, line) << "; the largest patch over, " << largestPatch
         << " mm^2 about (" << patchX << ", " << patchY << "), where " << allowedPatch
         << " is allowed";
    return text.str();
}

std::vector<SCoverageReport>
CheckCoverageOfPrograms(const std::vector<std::vector<SCanonMove>>& programs,
                        const std::vector<SPartTriangle>& triangles,
                        const SCoverageOptions& options)
{
    const SProfile cutter = ProfileOf(options.cutter);
    const bool upright = options.toolAxis == V{0, 0, 1};
    const SIdeal ideal = IdealOf(
        upright ? triangles : TurnedIntoToolFrame(triangles, options.toolAxis), options, cutter);
    std::vector<SCoverageReport> reports;
    for (const std::vector<SCanonMove>& moves : programs)
        reports.push_back(Judge(upright ? moves : TurnedIntoToolFrame(moves, options.toolAxis),
                                ideal, options, cutter));
    return reports;
}

SCoverageReport CheckCoverage(const std::vector<SCanonMove>& moves,
                              const std::vector<SPartTriangle>& triangles,
                              const SCoverageOptions& options)
{
    return CheckCoverageOfPrograms({moves}, triangles, options).front();
}
