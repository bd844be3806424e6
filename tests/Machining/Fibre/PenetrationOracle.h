#pragma once
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Machining/Tools/Cutter.h"

// Independent penetration test for the contact kernels: the cutter, a
// convex solid of revolution about a vertical axis and unbounded above,
// contains p strictly when g(p) < 0 for a convex g, so its minimum over a
// facet or edge, and over a tip moving along a line, are found by nested
// golden-section searches. With a corner, g is the distance to the vertical
// cylinder of corner centres less r; without one, the radius below the tip
// continues the first band's slope so that g stays convex. Slow, for tests.
class CPenetrationOracle
{
public:
    using Point = Cxyz<double>;

    explicit CPenetrationOracle(const CCutter& cutter) : m_cutter(cutter)
    {
        constexpr double kStep = 1e-3;  // mm, inside the first band
        m_slope = (cutter.RadiusAtHeight(kStep, -1) - cutter.RadiusAtHeight(0, -1)) / kStep;
    }

    // Of the point q against the cutter with its tip at tip.
    double Penetration(const Point& q, const Point& tip) const
    {
        const double dx = q.x - tip.x, dy = q.y - tip.y, z = q.z - tip.z;
        const double plan = std::sqrt(dx * dx + dy * dy);
        const double r = m_cutter.cornerRadius;
        if (r > 0) {
            const double out = std::max(plan - m_cutter.flatRadius, 0.0);
            const double below = std::max(r - z, 0.0);
            return std::sqrt(out * out + below * below) - r;
        }
        const double radius =
            z >= 0 ? m_cutter.RadiusAtHeight(z, -1) : m_cutter.RadiusAtHeight(0, -1) + m_slope * z;
        return std::max(plan - radius, -z);
    }

    // The smallest penetration over the simplex of the points (two or three).
    double Depth(const std::vector<Point>& p, const Point& tip) const
    {
        const auto g = [&](const Point& q) { return Penetration(q, tip); };
        if (p.size() == 2)
            return Minimum(0, 1, [&](double s) { return g(p[0] + s * (p[1] - p[0])); });
        return Minimum(0, 1, [&](double s) {
            const Point a = p[0] + s * (p[1] - p[0]);
            const Point b = p[0] + s * (p[2] - p[0]);
            return Minimum(0, 1, [&](double u) { return g(a + u * (b - a)); });
        });
    }

    // The parameters in [a, b] between which the tip at tipAt(t) penetrates,
    // when it clearly does somewhere; none when it clearly does not; a pair
    // with first > second when the case grazes and proves nothing. The
    // cutter must be clear of the points at a and b.
    template <class TipAt>
    std::optional<std::pair<double, double>> Span(const std::vector<Point>& p, double a, double b,
                                                  TipAt tipAt) const
    {
        const auto depth = [&](double t) { return Depth(p, tipAt(t)); };
        const double deepest = ArgMinimum(a, b, depth, kCoarseSteps);
        const double d = depth(deepest);
        if (d > kClear)
            return std::nullopt;
        if (d > -kClear)
            return std::pair{1.0, 0.0};
        return std::pair{Root(a, deepest, depth), Root(deepest, b, depth)};
    }

    // Along a horizontal fibre on the X axis, the tip at (t, 0, 0).
    std::optional<std::pair<double, double>> FibreSpan(const std::vector<Point>& p) const
    {
        double xmin = p[0].x, xmax = p[0].x;
        for (const Point& q : p) {
            xmin = std::min(xmin, q.x);
            xmax = std::max(xmax, q.x);
        }
        const double reach = m_cutter.profile.back().radius + 1;
        return Span(p, xmin - reach, xmax + reach, [](double t) { return Point{t, 0, 0}; });
    }

private:
    // Farther than this from touching, the case is not a grazing one (mm).
    static constexpr double kClear = 1e-4;
    static constexpr int kSteps = 46;        // 2e-10 of the bracket
    static constexpr int kCoarseSteps = 30;  // enough to land inside the span
    static constexpr int kBisections = 38;

    template <class F> static double ArgMinimum(double a, double b, F f, int steps = kSteps)
    {
        constexpr double kRatio = 0.6180339887498949;
        double c = b - kRatio * (b - a), d = a + kRatio * (b - a);
        double fc = f(c), fd = f(d);
        for (int i = 0; i < steps; ++i) {
            if (fc < fd) {
                b = d, d = c, fd = fc;
                c = b - kRatio * (b - a), fc = f(c);
            } else {
                a = c, c = d, fc = fd;
                d = a + kRatio * (b - a), fd = f(d);
            }
        }
        return (a + b) / 2;
    }
    template <class F> static double Minimum(double a, double b, F f)
    {
        return std::min({f(a), f(b), f(ArgMinimum(a, b, f))});
    }
    // The sign change of f between a and b.
    template <class F> static double Root(double a, double b, F f)
    {
        const bool aInside = f(a) < 0;
        for (int i = 0; i < kBisections; ++i) {
            const double m = (a + b) / 2;
            ((f(m) < 0) == aInside ? a : b) = m;
        }
        return (a + b) / 2;
    }

    const CCutter& m_cutter;
    double m_slope = 0;  // of the radius at the tip
};
