#include "Geometry/PolygonCheck.h"

#include <algorithm>
#include <cmath>

#include "Geometry/GridC.h"
#include "Geometry/KernelWarning.h"
#include "Geometry/MsArray.h"
#include "Geometry/PointFunctions.h"
#include "Geometry/Segment2D.h"

namespace {
// Relative spacing of floats: 2^-23.
constexpr float kFloatEpsilon = 1.1920929e-7f;
// Points of tessellations this close coincide for the callers.
constexpr float kNearDistance = 0.1f;  // mm

Cxy<float> EntryPoint(const FMsArray& points, FGridC& grid, std::uint64_t entry)
{
    const Cxyz<float> p = GetArrayPoint(points, GetGridPoint(grid, entry).PointIndex());
    return {p.x, p.y};
}

Cxy<double> Widened(const Cxy<float>& p)
{
    return {p.x, p.y};
}

Cxy<float> ToFloat(const Cxy<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

bool Differ(const Cxy<float>& a, const Cxy<float>& b)
{
    return a.x != b.x || a.y != b.y;
}
}  // namespace

int CheckPoly(const FMsArray& points, FGridC& grid)
{
    const int validity = CheckPolyValidity(points, grid);
    if (validity != kPolygonValid) {
        KernelWarning().AppendText("CheckPoly exited with return value ").AppendInt(validity);
        return 0;
    }
    return PolygonOrientation(points, grid);
}

int CheckPolyValidity(const FMsArray& points, FGridC& grid)
{
    const std::uint64_t n = grid.count;
    if (n < 2 || Differ(EntryPoint(points, grid, n - 1), EntryPoint(points, grid, 0)))
        return kPolygonNotClosed;
    const std::uint64_t edges = n - 1;
    for (std::uint64_t i = 0; i < edges; ++i) {
        const Cxy<float> a = EntryPoint(points, grid, i);
        const Cxy<float> b = EntryPoint(points, grid, i + 1);
        if (!Differ(a, b))
            return kPolygonRepeatedPoint;
        const Segment2D edge{a.x, a.y, b.x, b.y};
        // Neighbouring edges share a point; the last edge ends at the first
        // edge's start.
        for (std::uint64_t h = i + 1 == edges ? 1 : 0; h + 2 <= i; ++h) {
            const Cxy<float> c = EntryPoint(points, grid, h);
            const Cxy<float> d = EntryPoint(points, grid, h + 1);
            Cxy<float> crossing{};
            if (!SegmentsCross2DF(a, b, c, d, crossing))
                continue;
            const std::optional<double> t = edge.LineCrossingParameter({c.x, c.y, d.x, d.y});
            if (t && *t >= 0 && *t <= 1)
                return kPolygonSelfIntersecting;
        }
    }
    return kPolygonValid;
}

int PolygonOrientation(const FMsArray& points, FGridC& grid)
{
    if (grid.count < 2)
        return 2;
    std::uint64_t best = 0;
    Cxy<float> lowest = EntryPoint(points, grid, 0);
    for (std::uint64_t i = 1; i + 2 <= grid.count; ++i) {
        const Cxy<float> p = EntryPoint(points, grid, i);
        if (p.x < lowest.x || (p.x == lowest.x && p.y < lowest.y)) {
            best = i;
            lowest = p;
        }
    }
    return OrientationAtVertex(points, grid, best);
}

int OrientationAtVertex(const FMsArray& points, FGridC& grid, std::uint64_t vertex)
{
    const std::uint64_t n = grid.count;
    if (n < 2 || vertex + 1 >= n)
        return 2;
    const std::uint64_t cycle = n - 1;  // entries 0 to n - 2; the last repeats the first
    const Cxy<float> p = EntryPoint(points, grid, vertex);
    std::uint64_t forward = vertex;
    std::uint64_t backward = vertex;
    std::uint64_t steps = 0;
    // Moves one end to the next entry whose point differs from p; false when
    // it reaches the other end or has gone round the curve.
    const auto walk = [&](std::uint64_t& end, const std::uint64_t& other, bool ahead) {
        do {
            end = ahead ? (end + 1 == cycle ? 0 : end + 1) : (end == 0 ? cycle - 1 : end - 1);
            if (end == other || ++steps > n)
                return false;
        } while (!Differ(EntryPoint(points, grid, end), p));
        return true;
    };
    if (!walk(forward, vertex, true) || !walk(backward, forward, false))
        return 2;
    while (!Differ(EntryPoint(points, grid, forward), EntryPoint(points, grid, backward))) {
        if (!walk(forward, backward, true) || !walk(backward, forward, false))
            return 2;
    }
    const Cxy<double> toNext = Widened(EntryPoint(points, grid, forward)) - Widened(p);
    const Cxy<double> toPrevious = Widened(EntryPoint(points, grid, backward)) - Widened(p);
    return Cross(toNext, toPrevious) >= 0 ? 1 : -1;
}

bool SegmentsCross2DF(const Cxy<float>& a, const Cxy<float>& b, const Cxy<float>& c,
                      const Cxy<float>& d, Cxy<float>& crossing)
{
    const Cxy<float> ab = b - a;
    const Cxy<float> cd = d - c;
    const Cxy<float> ac = c - a;
    const float k = ab.x * cd.y;
    const float l = ab.y * cd.x;
    if (k != l && !NearlyEqualF(k, l)) {
        // A + s (B - A) = C + t (D - C).
        const float denominator = k - l;
        const float s = Cross(ac, cd) / denominator;
        const float t = Cross(ac, ab) / denominator;
        if (!(s > 0 && s < 1 && t > 0 && t < 1))
            return false;
        crossing = a + s * ab;
        return true;
    }
    if (Cross(ac, ab) != 0)
        return false;
    // Collinear: compare the projections of C and D on AB with those of A
    // (0) and B (r).
    const float o = Dot(ac, ab);
    const float t = Dot(d - a, ab);
    const float r = Dot(ab, ab);
    if (o >= r && t >= r && o >= 0 && t >= 0)
        return false;
    if (o <= 0 && t <= 0 && t <= r)
        return false;
    const float low = std::min(o, t);
    const float high = std::max(o, t);
    if (low <= 0 && 0 <= high)
        crossing = a;
    else if (low <= r && r <= high)
        crossing = b;
    else if (0 <= o && o <= r)
        crossing = c;
    return true;
}

bool NearlyEqualF(float a, float b)
{
    return std::fabs(a - b) < (std::fabs(a) + std::fabs(b)) * kFloatEpsilon;
}

bool PointsEqualConverted(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return Points2DEqualConverted({a.x, a.y}, {b.x, b.y}) &&
           static_cast<float>(a.z) == static_cast<float>(b.z);
}

bool Points2DEqualConverted(const Cxy<double>& a, const Cxy<double>& b)
{
    return PointsEqual(ToFloat(a), ToFloat(b));
}

bool PointsNearF(const Cxyz<double>& a, const Cxyz<double>& b)
{
    const float dx = static_cast<float>(a.x) - static_cast<float>(b.x);
    const float dy = static_cast<float>(a.y) - static_cast<float>(b.y);
    const float dz = static_cast<float>(a.z) - static_cast<float>(b.z);
    return dx * dx + dy * dy + dz * dz < kNearDistance * kNearDistance;
}

double RelativePseudoAngle(const Cxy<double>& direction, const Cxy<double>& reference)
{
    const double c = reference.x;
    const double s = reference.y;
    const double angle =
        PseudoAngle({c * direction.x + s * direction.y, c * direction.y - s * direction.x});
    return angle > 2 ? angle - 4 : angle;
}

Cxy<double> DirectionFromPseudoAngle(double pseudoAngle)
{
    const double quarter = std::trunc(pseudoAngle);
    const double f = pseudoAngle - quarter;
    if (quarter == 0 || quarter == 4)
        return {1 - f, f};
    if (quarter == 1)
        return {-f, 1 - f};
    if (quarter == 2)
        return {f - 1, -f};
    if (quarter == 3)
        return {f, f - 1};
    return {0, 0};
}
