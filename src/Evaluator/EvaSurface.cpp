/*
 * Holds the parameter ranges of a surface and computes unit normals that keep clear of breakpoints
 * and collapsed spans. BuildParameterWindows asks the derived class for its breakpoints and probes
 * Position between them to fill the window and collapse lists; AdjustParameter uses those lists to
 * move a parameter pair, and UnitNormal crosses the derivatives at the moved pair. Setting a range
 * does not refresh the lists, so BuildParameterWindows has to run after the setup and again after
 * a change to it.
 */
#include "Evaluator/EvaSurface.h"

namespace {
// A window reaches this fraction of each neighbouring span.
constexpr double kWindowFraction = 0.01;
// Positions closer than this count as one point when a span is tested for
// collapse; model-space distance.
constexpr double kCollapsedSpan = 1e-8;  // mm
// The double nearest one third: the centroid multiplies, it does not divide.
constexpr double kOneThird = 0.3333333333333333;

// An inner breakpoint gets a side equal to itself, so values up to it go down and values above it
// go up: for 0, 10, 30 the window of 10 is 9.9 to 10.2. The first breakpoint gets a side one below
// itself and the last a side one above, which sends values inwards from both ends. A lone
// breakpoint has a window of zero width.
void AppendWindows(TArray<SBreakpointWindow>& windows, const TArray<double>& breakpoints)
{
    const std::size_t n = breakpoints.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double x = breakpoints[i];
        SBreakpointWindow window{x, x, x};
        if (i > 0) {
            window.low = x - (x - breakpoints[i - 1]) * kWindowFraction;
            window.side = x + 1.0;
        }
        if (i + 1 < n) {
            window.high = x + (breakpoints[i + 1] - x) * kWindowFraction;
            window.side -= 1.0;
        }
        windows.push_back(window);
    }
}

// The collapsed interval of span k, reaching into its neighbours.
SInterval CollapsedInterval(const TArray<double>& breakpoints, std::size_t k)
{
    const std::size_t n = breakpoints.size();
    // A missing neighbour counts as a span of 1, which puts that edge 0.01 outside the
    // breakpoints. For 0, 10, 30 and k = 1 the interval is 9.9 to 30.01.
    const double before = k == 0 ? 1.0 : breakpoints[k] - breakpoints[k - 1];
    const double after = k + 2 >= n ? 1.0 : breakpoints[k + 2] - breakpoints[k + 1];
    return {breakpoints[k] - before * kWindowFraction,
            breakpoints[k + 1] + after * kWindowFraction};
}

void PushOutOfWindows(const TArray<SBreakpointWindow>& windows, double& x)
{
    for (const SBreakpointWindow& window : windows)
        if (window.low <= x && x <= window.high)
            x = x <= window.side ? window.low : window.high;
}

bool PushOutOfCollapsed(const IntervalList& intervals, double start, double end, double& x)
{
    for (const SInterval& interval : intervals) {
        if (!(interval.low <= x && x <= interval.high))
            continue;
        // An edge is taken only if it lies within the range. With the interval 9.9 to 30.01 in a
        // range of 0 to 30, x = 25 is nearer the upper edge but moves to 9.9.
        if (x > (interval.low + interval.high) * 0.5 && start <= interval.high &&
            interval.high <= end)
            x = interval.high;
        else if (start <= interval.low && interval.low <= end)
            x = interval.low;
        else
            return false;
    }
    return true;
}
}  // namespace

EvaSurface::EvaSurface(CEntityDatabase& database, const CEntityKey& key,
                       const CEntityKey& workPlaneKey, std::int32_t depth,
                       const CEntityKey& placementKey)
    : EvaGeometryBase(database, key, workPlaneKey, depth, placementKey)
{
}

EvaSurface::~EvaSurface() = default;

void EvaSurface::SetURange(double start, double end)
{
    m_uStart = start;
    m_uEnd = end;
}

void EvaSurface::SetVRange(double start, double end)
{
    m_vStart = start;
    m_vEnd = end;
}

bool EvaSurface::ControlPointBeyond(double)
{
    return false;
}

SParameterPair EvaSurface::MidParameter(const SParameterPair& a, const SParameterPair& b)
{
    if (a.u == b.u && a.v == b.v)
        return a;
    return {a.u * 0.5 + b.u * 0.5, a.v * 0.5 + b.v * 0.5};
}

SParameterPair EvaSurface::CentroidParameter(const SParameterPair& a, const SParameterPair& b,
                                             const SParameterPair& c)
{
    return {(a.u + b.u + c.u) * kOneThird, (a.v + b.v + c.v) * kOneThird};
}

// The middle is tested as well because a closed span has equal ends: on a sphere's equator u = 0
// and u = 360 coincide, while u = 180 is a diameter away.
bool EvaSurface::IsDegenerateSpan(double a, double b, double c, double d)
{
    const Cxyz<double> p1 = Position(c, d);
    const Cxyz<double> p2 = Position(a, b);
    const Cxyz<double> p3 = Position((a + c) * 0.5, (b + d) * 0.5);
    return Length(p2 - p1) <= kCollapsedSpan && Length(p2 - p3) <= kCollapsedSpan;
}

void EvaSurface::BuildParameterWindows()
{
    // Built afresh: windows applied twice would move a parameter twice.
    m_uWindows.clear();
    m_vWindows.clear();
    m_uDegenerate.clear();
    m_vDegenerate.clear();
    TArray<double> u;
    TArray<double> v;
    GetBreakpointsU(u);
    GetBreakpointsV(v);
    if (u.empty() || v.empty())
        ThrowSourceLocationException(kMsgBadInputData);
    AppendWindows(m_uWindows, u);
    if (v.size() > 1)
        for (std::size_t j = 1; j < v.size(); ++j) {
            // The probe runs along the middle of each V span, not along a breakpoint. On a full
            // sphere the U span collapses at v = 90 but not at v = 0, so a pole does not mark all
            // of U as collapsed.
            const double w = (v[j - 1] + v[j]) * 0.5;
            for (std::size_t k = 0; k + 1 < u.size(); ++k)
                if (IsDegenerateSpan(u[k + 1], w, u[k], w))
                    m_uDegenerate.Add(CollapsedInterval(u, k));
        }
    AppendWindows(m_vWindows, v);
    for (std::size_t i = 0; i + 1 < u.size(); ++i) {
        const double m = (u[i] + u[i + 1]) * 0.5;
        for (std::size_t k = 0; k + 1 < v.size(); ++k)
            if (IsDegenerateSpan(m, v[k], m, v[k + 1]))
                m_vDegenerate.Add(CollapsedInterval(v, k));
    }
}

bool EvaSurface::AdjustParameter(double& u, double& v) const
{
    PushOutOfWindows(m_uWindows, u);
    PushOutOfWindows(m_vWindows, v);
    // The collapse test comes after the windows, so it judges the values they have produced.
    if (!PushOutOfCollapsed(m_uDegenerate, m_uStart, m_uEnd, u))
        return false;
    return PushOutOfCollapsed(m_vDegenerate, m_vStart, m_vEnd, v);
}

Cxyz<double> EvaSurface::UnitNormal(double u, double v)
{
    if (!AdjustParameter(u, v))
        return {0, 0, 0};
    // Only the direction survives the division below, so rates per radian serve as well as rates
    // per degree. u and v are copies, so the caller's pair stays as it was.
    const Cxyz<double> normal = Cross(DerivativeU(u, v), DerivativeV(u, v));
    const double length = Length(normal);
    if (length == 0)
        return normal;
    return normal / length;
}

void EvaSurface::SetContextKey(CEntityKey key)
{
    m_contextKey = key;
}

// Replaces whatever the list held. Equal ends still give two entries.
std::int32_t RangeEndBreakpoints(TArray<double>& list, double start, double end)
{
    list.clear();
    list.push_back(start);
    list.push_back(end);
    return 2;
}
