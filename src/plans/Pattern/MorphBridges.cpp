#include "plans/Pattern/MorphBridges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "Core/LogFile.h"
#include "Geometry/GridC.h"
#include "Geometry/IntervalList.h"
#include "Geometry/MsArray.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"

namespace {
constexpr double kPi = 3.141592653589793;

// The test segment stops this short of each boundary (mm), or this fraction
// of itself when shorter than 1 mm, so that meeting the boundaries at its
// own ends does not count as crossing them.
constexpr double kBridgeEndClearance = 0.01;
// The measure's reach (mm) about the boundary segments.
constexpr double kBridgeCrossingTolerance = 0.01;
// Once a bridge that crosses nothing is found, candidates scoring more than
// this per end are not tested.
constexpr double kBridgeScoreLimit = 1.15;
// The cells of the crossing test's tool box set, and their margin (mm).
constexpr float kBridgeCellSize = 1;
constexpr float kBridgeCellMargin = 1;

constexpr int kBridgeSamples = 99;
constexpr double kBridgeSampleStep = 0.01;

double Dot(const Cxy<double>& a, const Cxy<double>& b)
{
    return a.x * b.x + a.y * b.y;
}

// The larger angle over the smaller; -1 when either is zero or undefined.
double AngleRatio(double a, double b)
{
    if (!(a != 0) || !(b != 0) || std::isnan(a) || std::isnan(b))
        return -1;
    return std::max(a, b) / std::min(a, b);
}

// The unit direction along the boundary from position p towards its
// neighbour q; along the arc when q is an arc centre.
Cxy<double> DirectionTowards(const MorphBoundary& boundary, std::int32_t p, std::int32_t q,
                             bool backward)
{
    const Cxy<double> P = boundary.Point(static_cast<std::size_t>(p));
    const Cxy<double> Q = boundary.Point(static_cast<std::size_t>(q));
    const Cxy<double> u = MorphUnit({Q.x - P.x, Q.y - P.y});
    if (!boundary.IsArcCentre(static_cast<std::size_t>(q)))
        return u;
    // The centre direction turned a quarter: which way depends on the
    // arc's sense and on whether p ends or starts it.
    const bool counterclockwiseTurn = boundary.Clockwise(static_cast<std::size_t>(q)) != backward;
    return counterclockwiseTurn ? Cxy<double>{-u.y, u.x} : Cxy<double>{u.y, -u.x};
}

// The neighbours of position i on a closed boundary of n positions, or
// false when the boundary is too short to have both.
bool Neighbours(std::int32_t i, std::int32_t n, std::int32_t& previous, std::int32_t& next)
{
    previous = i == 0 ? n - 2 : i - 1;
    next = i == n - 1 ? 1 : i + 1;
    return !(previous == i || previous < 0 || next == i || next >= n);
}

// The two boundaries' passes in one tool box set, for crossing tests.
class CBridgeCrossingTest
{
public:
    CBridgeCrossingTest(const MorphBoundary& b0, const MorphBoundary& b1)
    {
        for (const MorphBoundary* boundary : {&b0, &b1}) {
            TGridC& grid = m_grids.emplace_back();
            for (const MorphPosition& p : boundary->positions) {
                grid.AppendExplicit(CGridVal::FromCode(p.bits | m_points.PointCount()));
                m_points.AppendPoint({p.x, p.y, 0.0f});
            }
            grid.closed = boundary->closed;
        }
        for (const TGridC& grid : m_grids)
            m_views.emplace_back(grid);
        m_set = std::make_unique<ToolBoxSetRaw>(FMsArray(m_points), m_views.data(),
                                                static_cast<std::uint32_t>(m_views.size()), -1,
                                                true, false, true);
        m_set->BuildToolBoxSetRoundEverything(false, kBridgeCellSize, kBridgeCellMargin);
    }

    bool Crosses(const Cxy<double>& p0, const Cxy<double>& p1)
    {
        const double L = std::hypot(p1.x - p0.x, p1.y - p0.y);
        const double w = L >= 1 ? kBridgeEndClearance / L : kBridgeEndClearance;
        const Cxy<double> s{p0.x + w * (p1.x - p0.x), p0.y + w * (p1.y - p0.y)};
        const Cxy<double> e{p1.x - w * (p1.x - p0.x), p1.y - w * (p1.y - p0.y)};
        // Only the crossings decide, so the near intervals are not measured;
        // millions of candidates pass through here, so the list is reused.
        m_crossings.clear();
        MeasureRadSegs2D measure(L == 0 ? p0 : s, L == 0 ? p0 : e, kBridgeCrossingTolerance,
                                 nullptr, nullptr, &m_crossings);
        VisitToolBoxSet(*m_set, measure);
        return std::any_of(m_crossings.begin(), m_crossings.end(),
                           [](const auto& c) { return c.first >= 0 && c.first <= 1; });
    }

private:
    TMsArray m_points{false, 0, 0, 0};
    TArray<TGridC> m_grids;
    TArray<FGridC> m_views;
    std::unique_ptr<ToolBoxSetRaw> m_set;
    RadialCrossingList m_crossings;
};

// The compact record that is sorted: the candidates of two boundaries of
// a few thousand positions each run into millions.
struct SScoredPair
{
    double score;
    std::int32_t position0;
    std::int32_t position1;
};

}  // namespace

namespace {
// A position's two directions along its boundary, which every candidate at
// that position shares.
struct SPositionDirections
{
    Cxy<double> back;
    Cxy<double> forward;
};

SPositionDirections DirectionsAt(const MorphBoundary& b, std::int32_t i, std::int32_t previous,
                                 std::int32_t next)
{
    return {DirectionTowards(b, i, previous, true), DirectionTowards(b, i, next, false)};
}

MorphBridgeCandidate ScoreWithDirections(const MorphBoundary& b0, std::int32_t i,
                                         const SPositionDirections& at0, const MorphBoundary& b1,
                                         std::int32_t j, const SPositionDirections& at1)
{
    MorphBridgeCandidate c;
    c.Position0 = i;
    c.Position1 = j;
    const Cxy<double> p0 = b0.Point(static_cast<std::size_t>(i));
    const Cxy<double> p1 = b1.Point(static_cast<std::size_t>(j));
    const Cxy<double> d = MorphUnit({p1.x - p0.x, p1.y - p0.y});
    const Cxy<double> back{-d.x, -d.y};
    c.AngleBack0 = std::acos(Dot(d, at0.back));
    c.AngleForward0 = std::acos(Dot(d, at0.forward));
    c.AngleBack1 = std::acos(Dot(back, at1.back));
    c.AngleForward1 = std::acos(Dot(back, at1.forward));
    c.RatioAt0 = AngleRatio(c.AngleBack0, c.AngleForward0);
    c.RatioAt1 = AngleRatio(c.AngleBack1, c.AngleForward1);
    c.Valid = c.RatioAt0 != -1 && c.RatioAt1 != -1;
    c.Score = c.RatioAt0 + c.RatioAt1;
    return c;
}
}  // namespace

MorphBridgeCandidate ScoreMorphBridge(const MorphBoundary& b0, std::int32_t i,
                                      const MorphBoundary& b1, std::int32_t j)
{
    std::int32_t previous0 = 0, next0 = 0, previous1 = 0, next1 = 0;
    if (!Neighbours(i, static_cast<std::int32_t>(b0.Count()), previous0, next0) ||
        !Neighbours(j, static_cast<std::int32_t>(b1.Count()), previous1, next1)) {
        MorphBridgeCandidate c;
        c.Position0 = i;
        c.Position1 = j;
        return c;
    }
    return ScoreWithDirections(b0, i, DirectionsAt(b0, i, previous0, next0), b1, j,
                               DirectionsAt(b1, j, previous1, next1));
}

MorphBoundaryParameterisation::MorphBoundaryParameterisation(const MorphBoundary& boundary)
    : m_boundary(boundary)
{
    const std::size_t n = boundary.Count();
    if (n == 0)
        return;
    Parameters.push_back(0);
    double s = 0;
    for (std::size_t i = 1; i < n;) {
        if (boundary.IsArcCentre(i) && i + 1 < n) {
            Parameters.push_back(-1);
            const MorphArc arc{boundary.Point(i - 1), boundary.Point(i), boundary.Point(i + 1),
                               boundary.Clockwise(i)};
            s += arc.Sweep() * arc.Radius();
            Parameters.push_back(s);
            i += 2;
            continue;
        }
        const Cxy<double> a = boundary.Point(i - 1);
        const Cxy<double> b = boundary.Point(i);
        s += std::hypot(b.x - a.x, b.y - a.y);
        Parameters.push_back(s);
        ++i;
    }
    if (s != 0)
        for (std::size_t i = 1; i + 1 < Parameters.size(); ++i)
            if (Parameters[i] != -1)
                Parameters[i] /= s;
    Parameters.back() = 1;
    for (std::size_t i = 1; i < Parameters.size(); ++i)
        if (Parameters[i] != -1) {
            m_rising.push_back(Parameters[i]);
            m_risingPosition.push_back(static_cast<std::uint32_t>(i));
        }
}

std::size_t MorphBoundaryParameterisation::FirstAtOrAbove(double t) const
{
    // The parameters other than the arc centres' rise along the boundary, so
    // the first one at or above t is found by halving.
    const auto found = std::lower_bound(m_rising.begin(), m_rising.end(), t);
    if (found == m_rising.end())
        return Parameters.size();
    return m_risingPosition[static_cast<std::size_t>(found - m_rising.begin())];
}

Cxy<double> MorphBoundaryParameterisation::PointAtParameter(double t) const
{
    const std::size_t n = Parameters.size();
    if (n == 0)
        return {0, 0};
    if (t == 0)
        return m_boundary.Point(0);
    const std::size_t i = FirstAtOrAbove(t);
    if (t == 1 || i >= n)
        return m_boundary.Point(n - 1);
    if (i >= 2 && m_boundary.IsArcCentre(i - 1)) {
        const MorphArc arc{m_boundary.Point(i - 2), m_boundary.Point(i - 1), m_boundary.Point(i),
                           m_boundary.Clockwise(i - 1)};
        const double span = Parameters[i] - Parameters[i - 2];
        return arc.PointAt(span == 0 ? 0 : (t - Parameters[i - 2]) / span);
    }
    const Cxy<double> a = m_boundary.Point(i - 1);
    const Cxy<double> b = m_boundary.Point(i);
    if (a.x == b.x && a.y == b.y)
        return a;
    const double f = (t - Parameters[i - 1]) / (Parameters[i] - Parameters[i - 1]);
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
}

double MorphBoundaryParameterisation::MeetingRatio(double t, const Cxy<double>& d) const
{
    const std::size_t i = std::max<std::size_t>(FirstAtOrAbove(t), 1);
    if (i >= Parameters.size())
        return -1;
    const Cxy<double> a = m_boundary.Point(i - 1);
    const Cxy<double> b = m_boundary.Point(i);
    Cxy<double> u = MorphUnit({b.x - a.x, b.y - a.y});
    // From an arc centre u is the radius at the arc's end: its tangent is a
    // quarter turn from it.
    if (m_boundary.IsArcCentre(i - 1))
        u = {u.y, -u.x};
    const double alpha = std::acos(Dot(u, d));
    const double rest = kPi - alpha;
    if (!(alpha != 0) || std::isnan(alpha) || !(rest != 0) || std::isnan(rest))
        return -1;
    const double r = alpha / rest;
    return r >= 1 ? r : 1 / r;
}

double MorphBridgeWorstSample(const MorphBoundaryParameterisation& m0,
                              const MorphBoundaryParameterisation& m1,
                              const MorphPositionPair& pair, double enough)
{
    const auto at = [](const MorphBoundaryParameterisation& m, std::int32_t position) {
        return position >= 0 && static_cast<std::size_t>(position) < m.Parameters.size()
                   ? m.Parameters[static_cast<std::size_t>(position)]
                   : 0.0;
    };
    double e = at(m0, pair.first);
    double f = at(m1, pair.second);
    double worst = 0;
    // Both move by the same amounts, keeping the pair's offset between them.
    for (int k = 1; k <= kBridgeSamples; ++k) {
        e += k * kBridgeSampleStep;
        if (e > 1)
            e -= 1;
        f += k * kBridgeSampleStep;
        if (f > 1)
            f -= 1;
        const Cxy<double> g = m0.PointAtParameter(e);
        const Cxy<double> h = m1.PointAtParameter(f);
        const Cxy<double> d = MorphUnit({h.x - g.x, h.y - g.y});
        for (const double value :
             {m0.MeetingRatio(e, d), m1.MeetingRatio(f, Cxy<double>{-d.x, -d.y})}) {
            // An undefined ratio is the worst a sample can be: a line lying
            // along a boundary does not meet it at all.
            const double v = value == -1 ? std::numeric_limits<double>::infinity() : value;
            worst = std::max(worst, v);
        }
        // The worst sample only grows: once it is enough to lose, the rest
        // cannot change the choice.
        if (worst >= enough)
            return worst;
    }
    return worst;
}

std::size_t ChooseMorphBridge(const MorphBoundary& b0, const MorphBoundary& b1,
                              const TArray<MorphPositionPair>& pairs)
{
    const MorphBoundaryParameterisation m0(b0);
    const MorphBoundaryParameterisation m1(b1);
    if (m0.Parameters.empty() || m1.Parameters.empty())
        return 0;
    bool taken = false;
    std::size_t best = 0;
    double bestWorst = 0;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const double worst = MorphBridgeWorstSample(
            m0, m1, pairs[p], taken ? bestWorst : std::numeric_limits<double>::infinity());
        if (!std::isfinite(worst))
            continue;
        if ((!taken && worst != 0) || worst < bestWorst) {
            taken = true;
            best = p;
            bestWorst = worst;
        }
    }
    return best;
}

bool MorphBridgeCrosses(const MorphBoundary& b0, const MorphBoundary& b1, const Cxy<double>& p0,
                        const Cxy<double>& p1)
{
    CBridgeCrossingTest test(b0, b1);
    return test.Crosses(p0, p1);
}

void FindMorphBridgeCandidates(const MorphBoundary& b0, const MorphBoundary& b1,
                               TArray<MorphPositionPair>& out)
{
    out.clear();
    const auto n0 = static_cast<std::int32_t>(b0.Count());
    const auto n1 = static_cast<std::int32_t>(b1.Count());
    // Boundary 1's directions per position, worked out once for all of
    // boundary 0's positions; unset past the position that ends the loop.
    TArray<SPositionDirections> at1;
    std::int32_t previous = 0, next = 0;
    for (std::int32_t j = 0; j < n1; ++j) {
        if (!Neighbours(j, n1, previous, next))
            break;
        at1.push_back(b1.IsArcCentre(static_cast<std::size_t>(j))
                          ? SPositionDirections{}
                          : DirectionsAt(b1, j, previous, next));
    }
    const auto usable1 = static_cast<std::int32_t>(at1.size());
    TArray<SScoredPair> scored;
    for (std::int32_t i = 0; i < n0; ++i) {
        if (b0.IsArcCentre(static_cast<std::size_t>(i)))
            continue;
        if (!Neighbours(i, n0, previous, next))
            break;
        const SPositionDirections at0 = DirectionsAt(b0, i, previous, next);
        for (std::int32_t j = 0; j < usable1; ++j) {
            if (b1.IsArcCentre(static_cast<std::size_t>(j)))
                continue;
            const MorphBridgeCandidate c =
                ScoreWithDirections(b0, i, at0, b1, j, at1[static_cast<std::size_t>(j)]);
            if (c.Valid)
                scored.push_back({c.Score, i, j});
        }
    }
    if (scored.empty())
        return;
    const auto order = [](const SScoredPair& a, const SScoredPair& b) {
        if (a.score != b.score)
            return a.score < b.score;
        if (a.position0 != b.position0)
            return a.position0 < b.position0;
        return a.position1 < b.position1;
    };
    // Past the score limit only the first candidate that crosses nothing can
    // still be taken, and only when none below it is: those candidates, most
    // of millions, are sorted only then.
    const auto beyond = [](const SScoredPair& c) { return c.score * 0.5 > kBridgeScoreLimit; };
    const auto high = std::partition(scored.begin(), scored.end(),
                                     [&](const SScoredPair& c) { return !beyond(c); });
    std::sort(scored.begin(), high, order);
    CBridgeCrossingTest test(b0, b1);
    const auto crossesNothing = [&](const SScoredPair& c) {
        return !test.Crosses(b0.Point(static_cast<std::size_t>(c.position0)),
                             b1.Point(static_cast<std::size_t>(c.position1)));
    };
    for (auto c = scored.begin(); c != high; ++c)
        if (crossesNothing(*c))
            out.push_back({c->position0, c->position1});
    if (!out.empty())
        return;
    std::sort(high, scored.end(), order);
    for (auto c = high; c != scored.end(); ++c)
        if (crossesNothing(*c)) {
            out.push_back({c->position0, c->position1});
            return;
        }
}

void AddMorphBridges(MorphBoundaryList& boundaries, const ILogContext* log)
{
    if (boundaries.size() != 2)
        return;
    const MorphBoundary& b0 = boundaries[0];
    const MorphBoundary& b1 = boundaries[1];
    if (b0.perpendicular != b1.perpendicular || b0.closed != b1.closed || b0.Count() == 0 ||
        b1.Count() == 0)
        return;
    const bool type = !b0.perpendicular;
    const auto bridge = [&](std::int32_t p0, std::int32_t p1) {
        const MorphPosition& a = boundaries[0].positions[static_cast<std::size_t>(p0)];
        const MorphPosition& b = boundaries[1].positions[static_cast<std::size_t>(p1)];
        MorphBoundary line = MakeMorphLine({a.x, a.y}, {b.x, b.y}, type);
        boundaries.push_back(std::move(line));
    };
    if (!b0.closed) {
        bridge(0, 0);
        bridge(static_cast<std::int32_t>(boundaries[0].Count()) - 1,
               static_cast<std::int32_t>(boundaries[1].Count()) - 1);
        return;
    }
    TArray<MorphPositionPair> pairs;
    FindMorphBridgeCandidates(b0, b1, pairs);
    // The fallback joins the first positions; it is offered only when it
    // crosses nothing, or when nothing else is left.
    const bool fallbackCrosses = MorphBridgeCrosses(b0, b1, b0.Point(0), b1.Point(0));
    if (fallbackCrosses)
        CLogFilePtr(kLogWarning, log)
            .AppendString("Morphing Boundaries: the bridge between " + MorphPointText(b0.Point(0)) +
                          " and " + MorphPointText(b1.Point(0)) + " crosses a boundary");
    MorphPositionPair chosen{0, 0};
    if (!pairs.empty()) {
        if (!fallbackCrosses)
            pairs.push_back({0, 0});
        chosen = pairs[ChooseMorphBridge(b0, b1, pairs)];
    }
    bridge(chosen.first, chosen.second);
}
