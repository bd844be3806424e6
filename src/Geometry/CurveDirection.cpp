#include "Geometry/CurveDirection.h"

#include <cmath>

#include "Geometry/Cxy.h"
#include "Geometry/GridC.h"
#include "Geometry/KernelWarning.h"
#include "Geometry/MsArray.h"
#include "Geometry/PointFunctions.h"

namespace {
// Walks a closed curve over positions 0 to n - 2, the last position being
// the repeat of the first. Every walk is bounded: arcs are stepped over two
// positions at a time, so on a corrupt curve a walk could pass its stop.
class CClosedCurve
{
public:
    CClosedCurve(const FMsArray& points, FGridC& grid) : m_points(points), m_grid(grid) {}

    std::uint64_t Count() const { return m_grid.count; }
    std::uint64_t Forward(std::uint64_t p) const { return p + 2 >= m_grid.count ? 0 : p + 1; }
    std::uint64_t Backward(std::uint64_t p) const { return p == 0 ? m_grid.count - 2 : p - 1; }
    // One step, and one more over an arc centre; overArc tells which.
    std::uint64_t StepOverCentre(std::uint64_t p, bool forward, bool& overArc) const
    {
        p = forward ? Forward(p) : Backward(p);
        overArc = IsArcCentre(p);
        if (overArc)
            p = forward ? Forward(p) : Backward(p);
        return p;
    }
    int Kind(std::uint64_t p) const { return GetGridPoint(m_grid, p).Kind(); }
    bool IsArcCentre(std::uint64_t p) const { return GetGridPoint(m_grid, p).IsPlanarArcCentre(); }
    Cxy<float> Point(std::uint64_t p) const
    {
        const Cxyz<float> q = GetArrayPoint(m_points, GetGridPoint(m_grid, p).PointIndex());
        return {q.x, q.y};
    }
    // False once the walks have taken more steps than the curve has positions
    // twice over: they can no longer meet as they should.
    bool Step() { return ++m_steps <= 2 * m_grid.count; }

private:
    const FMsArray& m_points;
    FGridC& m_grid;
    std::uint64_t m_steps = 0;
};

Cxy<double> Widened(const Cxy<float>& p)
{
    return {p.x, p.y};
}

Cxy<float> UnitOrSame(const Cxy<float>& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return v / (length == 0 ? 1.0f : length);
}

float Distance(const Cxy<float>& a, const Cxy<float>& b)
{
    return Length(a - b);
}

int Undetermined()
{
    KernelWarning().AppendText("DirectionFromExtremeVertex: Unable to determine direction");
    return kUndetermined;
}
}  // namespace

int CurveDirection(const FMsArray& points, FGridC& grid)
{
    if (grid.count < 2)
        return Undetermined();
    const CClosedCurve curve(points, grid);
    std::uint64_t best = 0;
    Cxy<float> lowest = curve.Point(0);
    for (std::uint64_t i = 1; i + 2 <= grid.count; ++i) {
        if (curve.IsArcCentre(i))
            ++i;
        const Cxy<float> p = curve.Point(i);
        if (p.x < lowest.x || (p.x == lowest.x && p.y < lowest.y)) {
            best = i;
            lowest = p;
        }
    }
    return DirectionFromExtremeVertex(points, grid, best);
}

int DirectionFromExtremeVertex(const FMsArray& points, FGridC& grid, std::uint64_t position)
{
    if (grid.count < 2 || position >= grid.count)
        return Undetermined();
    CClosedCurve curve(points, grid);
    const std::uint64_t i0 = position;
    Cxy<float> p0 = curve.Point(i0);

    std::uint64_t c = i0;
    bool forwardOverArc = false;
    Cxy<float> pf{};
    do {
        bool overArc = false;
        c = curve.StepOverCentre(c, true, overArc);
        forwardOverArc = forwardOverArc || overArc;
        if (c == i0 || !curve.Step())
            return Undetermined();
        pf = curve.Point(c);
    } while (PointsEqual(pf, p0));

    // Stepping back over a centre wraps like any step back: it would pass
    // below position 0 only on a curve that begins with a centre.
    std::uint64_t j = i0;
    bool backwardOverArc = false;
    Cxy<float> pb{};
    do {
        bool overArc = false;
        j = curve.StepOverCentre(j, false, overArc);
        backwardOverArc = backwardOverArc || overArc;
        pb = curve.Point(j);
        if (j == c || !curve.Step())
            return Undetermined();
    } while (PointsEqual(pb, p0));

    if (forwardOverArc) {
        // The extreme vertex lies on or inside the circle of the arc that
        // leads to the forward neighbour: the arc's turn decides.
        const std::uint64_t t = curve.Backward(c);
        const Cxy<double> o = Widened(curve.Point(t));
        const Cxy<double> s = Widened(curve.Point(curve.Backward(t)));
        if (Length(Widened(pb) - o) <= Length(s - o)) {
            const double x = Cross(Widened(pf) - s, Widened(pb) - s);
            if (curve.Kind(t) == 4 && x >= 0)
                return kClockwise;
            if (curve.Kind(t) == 5 && !(x > 0))
                return kCounterclockwise;
        }
    }
    if (backwardOverArc) {
        const std::uint64_t centre = curve.Forward(j);
        const Cxy<double> o = Widened(curve.Point(centre));
        const Cxy<double> e = Widened(curve.Point(curve.Forward(centre)));
        if (Length(Widened(pf) - o) <= Length(Widened(pb) - o)) {
            const double x = Cross(Widened(pb) - e, Widened(pf) - e);
            if (curve.Kind(centre) == 4 && x <= 0)
                return kClockwise;
            if (curve.Kind(centre) == 5 && x >= 0)
                return kCounterclockwise;
        }
    }

    // Moves one end past the points equal to the new vertex.
    const auto walk = [&](std::uint64_t& end, Cxy<float>& point, bool forward) {
        while (PointsEqual(curve.Point(end), p0)) {
            bool overArc = false;
            end = curve.StepOverCentre(end, forward, overArc);
            if (c == j || !curve.Step())
                return false;
        }
        point = curve.Point(end);
        return true;
    };
    for (;;) {
        const float turn = Cross(UnitOrSame(pf - p0), UnitOrSame(pb - p0));
        if (turn > 0)
            return kCounterclockwise;
        if (turn < 0)
            return kClockwise;
        // Collinear: move the vertex to the nearer neighbour (to the backward
        // one on a tie) and look past it.
        const float df = Distance(pf, p0);
        const float db = Distance(pb, p0);
        bool walked;
        if (df < db) {
            p0 = pf;
            walked = walk(c, pf, true);
        } else if (df > db) {
            p0 = pb;
            walked = walk(j, pb, false);
        } else {
            p0 = pb;
            walked = walk(c, pf, true) && walk(j, pb, false);
        }
        if (!walked)
            return Undetermined();
    }
}
