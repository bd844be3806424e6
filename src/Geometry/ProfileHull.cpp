#include "Geometry/ProfileHull.h"

#include <cmath>
#include <optional>

#include "Geometry/CurveDirection.h"
#include "Geometry/GridC.h"

namespace {
// Points nearer than 3e-4 mm are one point of the hull.
constexpr double kPointTolerance = 3e-4 * 3e-4;  // mm^2
// Unit vectors whose dot or cross product is within this of 0 meet square or
// run on: such corners are tangent, not concave.
constexpr double kAngularTolerance = 4e-4;

Cxy<double> Unit(const Cxy<double>& v)
{
    const double length = Length(v);
    return v / (length == 0 ? 1.0 : length);
}

// The point where a line through p touches the circle (o, r), on the side s
// (+1 or -1) of the line from o to p; none when p is not outside the circle.
// A tangent arriving at a circle from a point before the arc takes s = +1 on
// a counterclockwise curve, one leaving it towards a point after the arc
// s = -1; a clockwise curve takes the opposite signs.
std::optional<Cxy<double>> TangentPoint(const Cxy<double>& p, const Cxy<double>& o, double r,
                                        double s)
{
    const double d = Length(p - o);
    if (!(d > r))
        return std::nullopt;
    const Cxy<double> u = (p - o) / d;
    const double h = r / d;
    const double w = 1 - h * h < 0 ? 0 : std::sqrt(1 - h * h);
    return o + r * (h * u + (s * w) * RotatedLeft(u));
}

double ArrivingSide(bool clockwise)
{
    return clockwise ? -1 : 1;
}

double LeavingSide(bool clockwise)
{
    return clockwise ? 1 : -1;
}

struct SCommonTangent
{
    Cxy<double> onFirst, onSecond;
};

// The outer common tangent from the first circle to the second along the
// outside of the curve.
std::optional<SCommonTangent> OuterTangent(const Cxy<double>& o1, double r1, const Cxy<double>& o2,
                                           double r2, bool clockwise)
{
    Cxy<double> n;
    if (r1 == r2) {
        const Cxy<double> u = Unit(o2 - o1);
        n = clockwise ? RotatedLeft(u) : RotatedRight(u);
    } else if (r1 > r2) {
        const auto t = TangentPoint(o2, o1, r1 - r2, LeavingSide(clockwise));
        if (!t)
            return std::nullopt;
        n = Unit(*t - o1);
    } else {
        const auto t = TangentPoint(o1, o2, r2 - r1, ArrivingSide(clockwise));
        if (!t)
            return std::nullopt;
        n = Unit(*t - o2);
    }
    return SCommonTangent{o1 + r1 * n, o2 + r2 * n};
}

bool Within(double low, double value, double high)
{
    return low <= value && value <= high;
}
}  // namespace

CProfileHull::CProfileHull(const FMsArray& points, FGridC& grid)
    : m_pointTolerance(kPointTolerance), m_angularTolerance(kAngularTolerance), m_points(points)
{
    const std::uint64_t n = grid.count;
    if (n == 0)
        return;
    Cxyz<float> previous{};
    for (std::uint64_t i = 0; i < n; ++i) {
        const CGridVal code = GetGridPoint(grid, i);
        const Cxyz<float> p = GetArrayPoint(points, code.PointIndex());
        if (i > 0 && p.x == previous.x && p.y == previous.y)
            continue;
        previous = p;
        m_nodes.push_back({kTagArrayPoint, code});
        ++m_nodeCount;
    }

    const Cxyz<float> first = GetArrayPoint(points, GetGridPoint(grid, 0).PointIndex());
    const Cxyz<float> last = GetArrayPoint(points, GetGridPoint(grid, n - 1).PointIndex());
    if (first == last) {
        // An undetermined curve counts as counterclockwise.
        m_clockwise = CurveDirection(points, grid) == kClockwise;
    } else {
        m_clockwise = true;
        CloseByWalkingBack();
    }
    if (m_nodeCount <= 4)
        return;
    DropConcaveArcs();
    // A pass that changes something removes a node, adds a tangent point or
    // settles a corner on one; a curve still changing after this many passes
    // is stuck on rounding and is left as it is.
    const int passLimit = 4 * m_nodeCount + 16;
    for (int pass = 0; pass < passLimit && m_nodeCount > 4; ++pass) {
        if (!RunPass())
            break;
    }
}

Cxy<double> CProfileHull::PointOf(const Node& node) const
{
    if (node.first == kTagHullPoint)
        return m_hullPoints[node.second.PointIndex()];
    const Cxyz<float> p = GetArrayPoint(m_points, node.second.PointIndex());
    return {p.x, p.y};
}

CProfileHull::Iterator CProfileHull::FirstActive()
{
    Iterator it = m_nodes.begin();
    while (it != m_nodes.end() && !IsActive(*it))
        ++it;
    return it;
}

CProfileHull::Iterator CProfileHull::NextActive(Iterator it)
{
    if (it == m_nodes.end())
        return it;
    do
        ++it;
    while (it != m_nodes.end() && !IsActive(*it));
    return it;
}

CProfileHull::Iterator CProfileHull::PreviousActive(Iterator it)
{
    while (it != m_nodes.begin()) {
        --it;
        if (IsActive(*it))
            return it;
    }
    return m_nodes.end();
}

ArcSpan2D CProfileHull::ArcOf(Iterator centre, Iterator start, Iterator end) const
{
    const Cxy<double> o = PointAt(centre);
    const Cxy<double> s = PointAt(start);
    const Cxy<double> e = PointAt(end);
    return {o.x, o.y, Length(s - o), s.x, s.y, e.x, e.y, centre->second.Kind() == 4};
}

bool CProfileHull::OnBulgeSide(const ArcSpan2D& arc, const Cxy<double>& p) const
{
    return Dot(p - arc.Centre(), arc.BulgeVector()) > 0;
}

void CProfileHull::CloseByWalkingBack()
{
    const Iterator last = PreviousActive(m_nodes.end());
    if (last == m_nodes.end())
        return;
    Iterator it = PreviousActive(last);
    while (it != m_nodes.end()) {
        Node copy = *it;
        if (IsArcCentre(copy)) {
            const std::int32_t other = copy.second.Kind() == 4 ? CGridVal::kKindCounterclockwiseArc
                                                               : CGridVal::kKindClockwiseArc;
            copy = {kTagArrayPoint, CGridVal(copy.second.PointIndex(), other)};
        }
        m_nodes.push_back(copy);
        ++m_nodeCount;
        it = PreviousActive(it);
    }
}

void CProfileHull::DropConcaveArcs()
{
    const int concaveKind = m_clockwise ? 5 : 4;
    for (Node& node : m_nodes) {
        if (IsActive(node) && IsArcCentre(node) && node.second.Kind() == concaveKind) {
            node.first = kTagRemoved;
            --m_nodeCount;
        }
    }
}

void CProfileHull::TakeC()
{
    m_c = NextActive(m_b);
    m_arcBC = IsCentreAt(m_c);
    if (m_arcBC) {
        m_bcCentre = m_c;
        m_c = NextActive(m_c);
    }
}

bool CProfileHull::RunPass()
{
    m_changes = 0;
    m_a = FirstActive();
    m_b = NextActive(m_a);
    m_arcAB = IsCentreAt(m_b);
    if (m_arcAB) {
        m_abCentre = m_b;
        m_b = NextActive(m_b);
    }
    if (m_b == m_nodes.end())
        return false;
    TakeC();
    while (m_nodeCount >= 5 && m_c != m_nodes.end()) {
        if (HandleCorner() == ECorner::kRemovedB) {
            m_b = m_c;
            m_arcAB = false;
        } else {
            m_a = m_b;
            m_abCentre = m_bcCentre;
            m_arcAB = m_arcBC;
            m_b = m_c;
        }
        TakeC();
    }
    if (m_nodeCount <= 4)
        return m_changes > 0;

    // The corner at the first node, between the node before the closing one
    // and the node after the first.
    const Iterator closing = PreviousActive(m_nodes.end());
    m_a = PreviousActive(closing);
    m_arcAB = IsCentreAt(m_a);
    if (m_arcAB) {
        m_abCentre = m_a;
        m_a = PreviousActive(m_a);
    }
    m_b = FirstActive();
    TakeC();
    if (m_a == m_nodes.end() || m_c == m_nodes.end() || HandleCorner() == ECorner::kUnchanged)
        return m_changes > 0;
    // Keep the closing node a repeat of the first.
    const Iterator first = FirstActive();
    const Iterator end = PreviousActive(m_nodes.end());
    const Cxy<double> p = PointAt(first);
    const Cxy<double> q = PointAt(end);
    if (p.x != q.x || p.y != q.y) {
        Remove(end);
        m_nodes.push_back(*first);
        ++m_nodeCount;
    }
    return true;
}

CProfileHull::ECorner CProfileHull::HandleCorner()
{
    ECorner result;
    if (!m_arcAB && !m_arcBC)
        result = LineLineCorner();
    else if (!m_arcAB || !m_arcBC)
        result = LineAndArcCorner(m_arcBC);
    else
        result = ArcArcCorner();
    if (result != ECorner::kUnchanged)
        ++m_changes;
    return result;
}

CProfileHull::ECorner CProfileHull::LineLineCorner()
{
    const Cxy<double> a = PointAt(m_a);
    const Cxy<double> b = PointAt(m_b);
    const Cxy<double> c = PointAt(m_c);
    const double o = Cross(Unit(b - a), Unit(c - b));
    if (m_clockwise ? !(o > 0) : !(o < 0))
        return ECorner::kUnchanged;
    Remove(m_b);
    return ECorner::kRemovedB;
}

CProfileHull::ECorner CProfileHull::LineAndArcCorner(bool arcAfterB)
{
    // The line's other end, the arc's far end (the one that is not B) and
    // the arc's centre.
    const Iterator lineEnd = arcAfterB ? m_a : m_c;
    const Iterator farEnd = arcAfterB ? m_c : m_a;
    const Iterator centre = arcAfterB ? m_bcCentre : m_abCentre;
    const Cxy<double> b = PointAt(m_b);
    const Cxy<double> l = PointAt(lineEnd);
    const Cxy<double> f = PointAt(farEnd);
    const Cxy<double> o = PointAt(centre);
    if (!(Dot(Unit(b - l), Unit(b - o)) < -m_angularTolerance))
        return ECorner::kUnchanged;
    const ArcSpan2D arc = arcAfterB ? ArcOf(centre, m_b, m_c) : ArcOf(centre, m_a, m_b);
    const auto t = TangentPoint(l, o, arc.radius,
                                arcAfterB ? ArrivingSide(m_clockwise) : LeavingSide(m_clockwise));
    if (!t || !OnBulgeSide(arc, *t))
        return ECorner::kUnchanged;
    // Positions measured from B towards the far end.
    const double sense = arcAfterB ? 1 : -1;
    const double pt = sense * arc.AngularPosition(*t);
    const double pb = sense * arc.AngularPosition(b);
    const double pf = sense * arc.AngularPosition(f);
    if (Within(pb, pt, pf)) {
        BecomeHullPoint(m_b, *t);
        if (WithinPointTolerance(*t, f)) {
            Remove(centre);
            (arcAfterB ? m_arcBC : m_arcAB) = false;
        }
        return ECorner::kChanged;
    }
    if (pt > pf) {
        // The tangent passes the whole arc.
        Remove(m_b);
        Remove(centre);
        return ECorner::kRemovedB;
    }
    return ECorner::kUnchanged;
}

CProfileHull::ECorner CProfileHull::ArcArcCorner()
{
    const Cxy<double> a = PointAt(m_a);
    const Cxy<double> b = PointAt(m_b);
    const Cxy<double> c = PointAt(m_c);
    const Cxy<double> o1 = PointAt(m_abCentre);
    const Cxy<double> o2 = PointAt(m_bcCentre);
    const double m = Cross(Unit(b - o1), Unit(b - o2));
    if (m_clockwise ? !(m >= m_angularTolerance) : !(m <= -m_angularTolerance))
        return ECorner::kUnchanged;
    const ArcSpan2D first = ArcOf(m_abCentre, m_a, m_b);
    const ArcSpan2D second = ArcOf(m_bcCentre, m_b, m_c);
    const auto tangent = OuterTangent(o1, first.radius, o2, second.radius, m_clockwise);
    if (!tangent || !OnBulgeSide(first, tangent->onFirst) ||
        !OnBulgeSide(second, tangent->onSecond))
        return ECorner::kUnchanged;
    const double p1 = first.AngularPosition(tangent->onFirst);
    const double s1 = first.AngularPosition(a);
    const double e1 = first.AngularPosition(b);
    const double p2 = second.AngularPosition(tangent->onSecond);
    const double s2 = second.AngularPosition(b);
    const double e2 = second.AngularPosition(c);
    const bool onFirst = Within(s1, p1, e1);

    if (onFirst && Within(s2, p2, e2)) {
        // Bridge the corner: the arc runs on to T1, a straight piece to T2
        // and the second arc on from there.
        const Iterator t1 = m_nodes.insert(m_b, {kTagHullPoint, CGridVal(m_hullPoints.size())});
        m_hullPoints.push_back(tangent->onFirst);
        ++m_nodeCount;
        BecomeHullPoint(m_b, tangent->onSecond);
        if (WithinPointTolerance(tangent->onFirst, a))
            Remove(m_abCentre);
        if (WithinPointTolerance(tangent->onSecond, c)) {
            Remove(m_bcCentre);
            m_arcBC = false;
        }
        m_a = t1;
        m_arcAB = false;
        return ECorner::kChanged;
    }
    if (p1 > e1 || (onFirst && p2 < s2) || (p1 < s1 && p2 < s2))
        return ECorner::kUnchanged;
    if (onFirst && p2 > e2)
        return TangentFromC(first, s1, e1);
    if (!(p1 < s1 && p2 >= s2))
        return ECorner::kUnchanged;

    const auto ta = TangentPoint(a, o2, second.radius, ArrivingSide(m_clockwise));
    const bool taOnBulge = ta && OnBulgeSide(second, *ta);
    if (taOnBulge && Within(s2, second.AngularPosition(*ta), e2)) {
        Remove(m_abCentre);
        m_arcAB = false;
        BecomeHullPoint(m_b, *ta);
        if (WithinPointTolerance(*ta, c)) {
            Remove(m_bcCentre);
            m_arcBC = false;
        }
        return ECorner::kChanged;
    }
    if (p2 <= e2) {
        if (taOnBulge && second.AngularPosition(*ta) > e2)
            return RemoveAllThree();
        return ECorner::kUnchanged;
    }
    const ECorner fromC = TangentFromC(first, s1, e1);
    return fromC == ECorner::kUnchanged ? RemoveAllThree() : fromC;
}

CProfileHull::ECorner CProfileHull::TangentFromC(const ArcSpan2D& first, double s1, double e1)
{
    const Cxy<double> a = PointAt(m_a);
    const Cxy<double> c = PointAt(m_c);
    const auto tc = TangentPoint(c, first.Centre(), first.radius, LeavingSide(m_clockwise));
    if (!tc || !OnBulgeSide(first, *tc))
        return ECorner::kUnchanged;
    const double p = first.AngularPosition(*tc);
    if (Within(s1, p, e1)) {
        Remove(m_bcCentre);
        m_arcBC = false;
        BecomeHullPoint(m_b, *tc);
        if (WithinPointTolerance(*tc, a)) {
            Remove(m_abCentre);
            m_arcAB = false;
        }
        return ECorner::kChanged;
    }
    if (p < s1)
        return RemoveAllThree();
    return ECorner::kUnchanged;
}

CProfileHull::ECorner CProfileHull::RemoveAllThree()
{
    Remove(m_abCentre);
    Remove(m_b);
    Remove(m_bcCentre);
    return ECorner::kRemovedB;
}

void CProfileHull::Remove(Iterator it)
{
    it->first = kTagRemoved;
    --m_nodeCount;
}

void CProfileHull::BecomeHullPoint(Iterator it, const Cxy<double>& p)
{
    *it = {kTagHullPoint, CGridVal(m_hullPoints.size())};
    m_hullPoints.push_back(p);
}

bool CProfileHull::WithinPointTolerance(const Cxy<double>& a, const Cxy<double>& b) const
{
    return LengthSquared(a - b) < m_pointTolerance;
}
