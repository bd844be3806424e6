#include "Machining/Toolpath/FragMeasures.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "Core/MathConstants.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/PointFunctions.h"
#include "Geometry/PolygonCheck.h"
#include "Geometry/Segment3D.h"
#include "Geometry/VerticalArc.h"
#include "Machining/Toolpath/FragIterator.h"

namespace {
// Into [0, 2 pi); NaN counts as below 0.
double NormalizedAngle(double a)
{
    if (!(a >= 0))
        a += TwoPi;
    if (a >= TwoPi)
        a -= TwoPi;
    return a;
}

// Angles of the current helical arc's ends, mirrored when it turns
// clockwise so that the sweep always runs upwards from a0 to a1.
struct SHelicalSweep
{
    double a0, a1;
    bool clockwise;
};

SHelicalSweep HelicalSweep(CFragIterator& walk)
{
    SHelicalSweep sweep{
        NormalizedAngle(std::atan2(walk.start.y - walk.centre.y, walk.start.x - walk.centre.x)),
        NormalizedAngle(std::atan2(walk.end.y - walk.centre.y, walk.end.x - walk.centre.x)),
        walk.IsHelixSegment()};
    if (sweep.clockwise) {
        sweep.a0 = TwoPi - sweep.a0;
        sweep.a1 = TwoPi - sweep.a1;
    }
    if (sweep.a1 < sweep.a0)
        sweep.a1 += TwoPi;
    return sweep;
}

// The XY length of the current helical arc, by its sweep in walking order.
double HelicalArcPlanLength(CFragIterator& walk)
{
    const SHelicalSweep sweep = HelicalSweep(walk);
    return (sweep.a1 - sweep.a0) * walk.radius;
}

// Its length along the climb as well.
double HelicalArcLength(CFragIterator& walk, double plan)
{
    const double dz = walk.end.z - walk.start.z;
    return plan > 0 && dz != 0 ? std::sqrt(plan * plan + dz * dz) : plan;
}

// The point a fraction f along the current helical arc.
Cxyz<double> PointAlongHelicalArc(CFragIterator& walk, double f)
{
    const SHelicalSweep sweep = HelicalSweep(walk);
    const double theta = sweep.a0 == sweep.a1 ? sweep.a0 : sweep.a0 + f * (sweep.a1 - sweep.a0);
    if (theta == sweep.a1)
        return walk.end;
    if (theta == sweep.a0)
        return walk.start;
    const double phi = sweep.clockwise ? TwoPi - theta : theta;
    Cxyz<double> p{walk.centre.x + walk.radius * std::cos(phi),
                   walk.centre.y + walk.radius * std::sin(phi), walk.start.z};
    if (walk.end.z != walk.start.z)
        p.z =
            walk.start.z + (theta - sweep.a0) / (sweep.a1 - sweep.a0) * (walk.end.z - walk.start.z);
    return p;
}

// The XY arc of a helical segment, radius from its start.
ArcSpan2D PlanArcOf(const Cxyz<double>& start, const Cxyz<double>& centre, const Cxyz<double>& end,
                    bool clockwise)
{
    const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
    return {centre.x, centre.y, radius, start.x, start.y, end.x, end.y, clockwise};
}

// The same of the current segment.
ArcSpan2D PlanArcOf(CFragIterator& walk)
{
    return PlanArcOf(walk.start, walk.centre, walk.end, walk.IsHelixSegment());
}

// A projection this near an arc's end, along the arc, is taken to be the end.
constexpr double kArcEndSnap = 0.0003;  // mm

// A crossing nearer a line's end than this is the end itself.
constexpr double kRadiusEndSnap = 1e-5;  // mm

double DistanceSquared2D(const Cxyz<double>& a, const Cxyz<double>& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The end of the current segment farther from the point in XY; the start
// only when strictly farther.
const Cxyz<double>& FartherEnd(CFragIterator& walk, const Cxyz<double>& point)
{
    return DistanceSquared2D(walk.start, point) > DistanceSquared2D(walk.end, point) ? walk.start
                                                                                     : walk.end;
}

// The best candidate of a search along a walk: the first one met wins ties.
class CBestPosition
{
public:
    CBestPosition(CFragIterator& walk, bool farthest) : m_walk(walk), m_farthest(farthest) {}

    void Offer(const Cxyz<double>& q, double distance)
    {
        const bool better = m_farthest ? distance > m_best : distance < m_best;
        if (m_best == -1 || better) {
            m_result = m_walk.GetPosition(q);
            m_best = distance;
        }
    }
    const FragPosition& Result() const { return m_result; }

private:
    CFragIterator& m_walk;
    bool m_farthest;
    double m_best = -1;
    FragPosition m_result;
};

// The point at parameter t of a helical arc at its centre's height, taken
// to be an end when it lies within kArcEndSnap of it along the arc (the end
// test second, so it wins).
Cxyz<double> SnappedArcPoint(const Cxyz<double>& start, const Cxyz<double>& end, double centreZ,
                             const ArcSpan2D& arc, double t, const Cxy<double>& q)
{
    Cxyz<double> candidate{q.x, q.y, centreZ};
    const double sweep = arc.SweepAngle();
    const double chord = std::hypot(end.x - start.x, end.y - start.y);
    const double tau = chord > 0 ? sweep / chord * kArcEndSnap : 0;
    if (t * sweep < tau)
        candidate = {start.x, start.y, centreZ};
    if (t * sweep > sweep - tau)
        candidate = {end.x, end.y, centreZ};
    return candidate;
}

// The same on the current segment.
Cxyz<double> SnappedArcPoint(CFragIterator& walk, const ArcSpan2D& arc, double t,
                             const Cxy<double>& q)
{
    return SnappedArcPoint(walk.start, walk.end, walk.centre.z, arc, t, q);
}

// Where a walk stands, kept so that a look ahead can be undone.
struct SWalkState
{
    std::uint64_t currentIndex, wrapCount;
};
}  // namespace

double MeasureFragLength(CFragIterator& walk, bool planOnly)
{
    double length = 0;
    do {
        if (!walk.loaded)
            continue;
        if (IsHelicalKind(walk.kind)) {
            const double plan = HelicalArcPlanLength(walk);
            length += planOnly ? plan : HelicalArcLength(walk, plan);
        } else if (IsVerticalArcKind(walk.kind)) {
            const VerticalArc arc =
                MakeVerticalArc(walk.start, walk.centre, walk.end, walk.IsVerticalArcOfKind6());
            length += std::abs(arc.clampedEndAngle - arc.clampedStartAngle) * arc.radius;
        } else if (IsLineKind(walk.kind)) {
            const Cxyz<double> d = walk.end - walk.start;
            length += planOnly ? std::hypot(d.x, d.y) : Length(d);
        }
    } while (walk.Next());
    return length;
}

bool DistanceWalkLength(CFragIterator& walk, double& length)
{
    if (!walk.loaded)
        return false;
    if (IsHelicalKind(walk.kind)) {
        length = HelicalArcLength(walk, HelicalArcPlanLength(walk));
        return true;
    }
    if (IsVerticalArcKind(walk.kind)) {
        const VerticalArc arc =
            MakeVerticalArc(walk.start, walk.centre, walk.end, walk.IsVerticalArcOfKind6());
        length = std::abs(arc.clampedEndAngle - arc.clampedStartAngle) * arc.radius;
        return length != 0;
    }
    if (IsLineKind(walk.kind)) {
        length = Length(walk.end - walk.start);
        return true;
    }
    return false;
}

Cxyz<double> PointAtSegmentDistance(CFragIterator& walk, double distance, double length, double& f)
{
    if (IsHelicalKind(walk.kind)) {
        f = length > 0 ? distance / length : 0;
        return PointAlongHelicalArc(walk, f);
    }
    if (IsVerticalArcKind(walk.kind)) {
        const VerticalArc arc =
            MakeVerticalArc(walk.start, walk.centre, walk.end, walk.IsVerticalArcOfKind6());
        const double s = arc.clampedStartAngle;
        const double e = arc.clampedEndAngle;
        f = distance / length;
        const double angle = s == e ? s : s + f * (e - s);
        return angle == e ? walk.end : angle == s ? walk.start : arc.PointAtAngle(angle);
    }
    f = length > 0 ? distance / length : 0;
    return LerpPoint(f, walk.start, walk.end);
}

FragPosition FindFragPositionAtDistance(CFragIterator& walk, double& distance, Cxyz<double>& axis)
{
    do {
        double length = 0;
        if (!DistanceWalkLength(walk, length))
            continue;
        if (distance > length) {
            distance -= length;
            if (walk.HasVectors())
                axis = walk.endVector;
            continue;
        }
        // A distance that compares with nothing (NaN) stops here at the
        // origin, as it always has.
        double f = 0;
        Cxyz<double> point;
        if (distance <= length)
            point = PointAtSegmentDistance(walk, distance, length, f);
        distance = 0;
        if (walk.HasVectors() && !(axis == walk.endVector))
            axis = UnitVector(axis * (1 - f) + walk.endVector * f);
        return walk.GetPosition(point);
    } while (walk.Next());
    if (walk.HasVectors())
        axis = walk.endVector;
    return walk.walkEnd;
}

void CollectNearSegments(CFragIterator& walk, std::vector<SNearSegment>& out)
{
    do {
        if (walk.loaded)
            out.push_back({walk.kind, IsHelicalKind(walk.kind) && walk.IsHelixSegment(), walk.start,
                           walk.end, walk.centre, walk.currentIndex, walk.wrapCount});
    } while (walk.Next());
}

FragPosition FindNearestPositionOnSegments(CFragIterator& walk,
                                           const std::vector<SNearSegment>& segments,
                                           const Cxyz<double>& point, bool planOnly)
{
    const auto measure = [&](const Cxyz<double>& q) {
        const Cxyz<double> d = q - point;
        return planOnly ? d.x * d.x + d.y * d.y : LengthSquared(d);
    };
    // Only the winner's position is asked of the walk: it projects the point
    // onto the toolpath's grid, the one costly step of an offer.
    double best = -1;
    Cxyz<double> bestPoint;
    const SNearSegment* bestSegment = nullptr;
    const auto consider = [&](const SNearSegment& segment, const Cxyz<double>& q) {
        const double distance = measure(q);
        if (best == -1 || distance < best) {
            best = distance;
            bestPoint = q;
            bestSegment = &segment;
        }
    };
    for (const SNearSegment& segment : segments) {
        const Cxyz<double>& s = segment.start;
        const Cxyz<double>& e = segment.end;
        if (IsHelicalKind(segment.kind)) {
            const ArcSpan2D arc = PlanArcOf(s, segment.centre, e, segment.clockwise);
            const double t = arc.ParameterOfPoint({point.x, point.y});
            if (t >= 0 && t <= 1)
                consider(segment,
                         SnappedArcPoint(s, e, segment.centre.z, arc, t, arc.PointAtParameter(t)));
        } else if (IsLineKind(segment.kind) && planOnly) {
            const double dx = e.x - s.x, dy = e.y - s.y;
            const double lengthSquared = dx * dx + dy * dy;
            const double t = lengthSquared == 0
                                 ? 0.5
                                 : ((point.x - s.x) * dx + (point.y - s.y) * dy) / lengthSquared;
            if (t > 0 && t < 1)
                consider(segment, LerpPoint(t, s, e));
        } else if (IsLineKind(segment.kind)) {
            const Segment3D line = MakeSegment3D(s, e);
            const double t =
                line.LengthSquared() == 0 ? 0.5 : SegmentProjectionParameter(line, point);
            if (t >= 0 && t <= 1)
                consider(segment, line.LengthSquared() == 0 ? s : line.PointAt(t));
        }
        consider(segment, e);
        if (&segment == &segments.front())
            consider(segment, s);
    }
    if (!bestSegment)
        return {};
    // A fresh walk stands on its first segment already, often the winner.
    if (!walk.loaded || walk.currentIndex != bestSegment->index ||
        walk.wrapCount != bestSegment->wraps) {
        walk.currentIndex = bestSegment->index;
        walk.wrapCount = bestSegment->wraps;
        walk.LoadSegment();
    }
    return walk.GetPosition(bestPoint);
}

Cxyz<double> SegmentDirectionAtPoint(CFragIterator& walk, const Cxyz<double>& point, bool stepOn)
{
    if (stepOn && walk.loaded && PointsEqualConverted(point, walk.end)) {
        // Look ahead for a usable segment; without one the walk stays where it was.
        const SWalkState kept{walk.currentIndex, walk.wrapCount};
        bool found = false;
        while (walk.Next())
            if ((found = walk.loaded))
                break;
        if (!found) {
            walk.currentIndex = kept.currentIndex;
            walk.wrapCount = kept.wrapCount;
            walk.LoadSegment();
        }
    }
    if (!walk.loaded)
        return {};
    if (IsHelicalKind(walk.kind)) {
        const double dx = point.x - walk.centre.x;
        const double dy = point.y - walk.centre.y;
        return walk.IsHelixSegment() ? Cxyz<double>{dy, -dx, 0} : Cxyz<double>{-dy, dx, 0};
    }
    if (IsLineKind(walk.kind))
        return walk.end - walk.start;
    return {};
}

FragPosition FindFarthestPositionOnWalk2D(CFragIterator& walk, const Cxyz<double>& point)
{
    CBestPosition best(walk, true);
    const auto consider = [&](const Cxyz<double>& q) {
        best.Offer(q, DistanceSquared2D(q, point));
    };
    bool first = true;
    do {
        if (!walk.loaded)
            continue;
        if (IsHelicalKind(walk.kind)) {
            const ArcSpan2D arc = PlanArcOf(walk);
            const double dx = point.x - walk.centre.x, dy = point.y - walk.centre.y;
            const double length = std::hypot(dx, dy);
            // The antipode of the point about the centre; none for the centre itself.
            const Cxy<double> antipode =
                length == 0 ? Cxy<double>{}
                            : Cxy<double>{walk.centre.x - arc.radius * dx / length,
                                          walk.centre.y - arc.radius * dy / length};
            const double t = length == 0 ? -1 : arc.ParameterOfPoint(antipode);
            if (!(t >= 0 && t <= 1)) {
                const Cxyz<double>& e = FartherEnd(walk, point);
                consider({e.x, e.y, walk.centre.z});
            } else {
                consider(SnappedArcPoint(walk, arc, t, antipode));
            }
        } else if (IsLineKind(walk.kind)) {
            consider(FartherEnd(walk, point));
        }
        consider(walk.end);
        if (first)
            consider(walk.start);
        first = false;
    } while (walk.Next());
    return best.Result();
}

FragPosition FindPositionAtRadius(CFragIterator& walk, const Cxyz<double>& centre, double radius,
                                  bool planOnly, bool& reachedEnd)
{
    while (!walk.loaded && walk.Next()) {
    }
    do {
        if (!walk.loaded)
            continue;
        if (IsHelicalKind(walk.kind)) {
            const double h = std::hypot(walk.centre.x - centre.x, walk.centre.y - centre.y);
            const double r = walk.radius;
            if (std::max(r, radius) <= h + std::min(r, radius) && h <= r + radius) {
                const ArcSpan2D arc = PlanArcOf(walk);
                const SCrossingParameters crossings =
                    arc.CircleIntersectionParameters({centre.x, centre.y}, radius);
                double t = -1;
                if (crossings.second >= 0 && crossings.second <= 1)
                    t = crossings.second;
                else if (crossings.first >= 0 && crossings.first <= 1)
                    t = crossings.first;
                if (t >= 0) {
                    const Cxy<double> q = arc.PointAtParameter(t);
                    reachedEnd = false;
                    return walk.GetPosition({q.x, q.y, walk.centre.z});
                }
            }
        } else if (IsLineKind(walk.kind)) {
            const Cxyz<double>& s = walk.start;
            const Cxyz<double>& e = walk.end;
            const SChordParameters chord =
                planOnly ? SegmentSphereParameters(MakeSegment3D({s.x, s.y, 0}, {e.x, e.y, 0}),
                                                   {centre.x, centre.y, 0}, radius)
                         : SegmentSphereParameters(MakeSegment3D(s, e), centre, radius);
            if (chord.halfChordSquared >= 0) {
                const double root = std::sqrt(chord.halfChordSquared);
                double t = chord.t - root;
                if (!(t >= 0 && t <= 1))
                    t = chord.t + root;
                if (t >= 0 && t <= 1) {
                    Cxyz<double> q = LerpPoint(t, s, e);
                    if (LengthSquared(q - s) < kRadiusEndSnap * kRadiusEndSnap)
                        q = s;
                    else if (LengthSquared(q - e) < kRadiusEndSnap * kRadiusEndSnap)
                        q = e;
                    reachedEnd = false;
                    return walk.GetPosition(q);
                }
            }
        }
    } while (walk.Next());
    reachedEnd = true;
    return walk.walkEnd;
}

namespace {
// Segments that take part in the closest pair: plain arcs offer nothing.
bool OffersPairs(const CFragIterator& walk)
{
    return walk.loaded && walk.kind != kSegmentArc;
}

// The foot of x on the current segment of s in XY, when it falls inside it:
// on an arc at the arc's centre height, on a line between its ends.
std::optional<Cxyz<double>> ProjectOnto(CFragIterator& s, const Cxyz<double>& x)
{
    if (IsHelicalKind(s.kind)) {
        const ArcSpan2D arc = PlanArcOf(s);
        const double t = arc.ParameterOfPoint({x.x, x.y});
        if (!(t >= 0 && t <= 1))
            return std::nullopt;
        const Cxy<double> p = arc.PointAtParameter(t);
        return Cxyz<double>{p.x, p.y, s.centre.z};
    }
    if (IsLineKind(s.kind)) {
        const double dx = s.end.x - s.start.x, dy = s.end.y - s.start.y;
        const double lengthSquared = dx * dx + dy * dy;
        const double t = lengthSquared == 0
                             ? 0.5
                             : ((x.x - s.start.x) * dx + (x.y - s.start.y) * dy) / lengthSquared;
        if (t > 0 && t < 1)
            return LerpPoint(t, s.start, s.end);
    }
    return std::nullopt;
}

// The closest approach of a line and an arc: the line's point nearest the
// arc's centre, when the arc passes it, and the arc's point towards it at the
// centre's height. The line's point keeps the line's height there: a point
// off a sloping line would be moved along it when made a position, away from
// the approach.
std::optional<std::pair<Cxyz<double>, Cxyz<double>>> LineArcApproach(CFragIterator& line,
                                                                     CFragIterator& arcWalk)
{
    const ArcSpan2D arc = PlanArcOf(arcWalk);
    const double dx = line.end.x - line.start.x, dy = line.end.y - line.start.y;
    const double lengthSquared = dx * dx + dy * dy;
    const double l =
        lengthSquared == 0
            ? 0.5
            : ((arcWalk.centre.x - line.start.x) * dx + (arcWalk.centre.y - line.start.y) * dy) /
                  lengthSquared;
    const Cxy<double> x{line.start.x + l * dx, line.start.y + l * dy};
    const double t = arc.ParameterOfPoint(x);
    if (!(l >= 0 && l <= 1 && t >= 0 && t <= 1))
        return std::nullopt;
    const Cxy<double> q = arc.PointAtParameter(t);
    const Cxyz<double> onLine =
        lengthSquared == 0 ? line.start : LerpPoint(l, line.start, line.end);
    return std::pair{onLine, Cxyz<double>{q.x, q.y, arcWalk.centre.z}};
}

class CBestPair
{
public:
    CBestPair(CFragIterator& a, CFragIterator& b) : m_a(a), m_b(b) {}

    void Offer(const Cxyz<double>& qa, const Cxyz<double>& qb)
    {
        const double distance = DistanceSquared2D(qa, qb);
        if (m_best == -1 || distance < m_best) {
            m_result = {m_a.GetPosition(qa), m_b.GetPosition(qb)};
            m_best = distance;
        }
    }
    // The interiors' closest approach, for a line and an arc or two arcs.
    void OfferInteriors()
    {
        if (IsLineKind(m_a.kind) && IsHelicalKind(m_b.kind)) {
            if (const auto pair = LineArcApproach(m_a, m_b))
                Offer(pair->first, pair->second);
        } else if (IsHelicalKind(m_a.kind) && IsLineKind(m_b.kind)) {
            if (const auto pair = LineArcApproach(m_b, m_a))
                Offer(pair->second, pair->first);
        } else if (IsHelicalKind(m_a.kind) && IsHelicalKind(m_b.kind)) {
            const ArcSpan2D arcA = PlanArcOf(m_a), arcB = PlanArcOf(m_b);
            const bool sameCentre = m_a.centre.x == m_b.centre.x && m_a.centre.y == m_b.centre.y;
            const double ta =
                sameCentre ? 0.5 : arcA.ParameterOfPoint({m_b.centre.x, m_b.centre.y});
            const double tb =
                sameCentre ? 0.5 : arcB.ParameterOfPoint({m_a.centre.x, m_a.centre.y});
            if (ta >= 0 && ta <= 1 && tb >= 0 && tb <= 1) {
                const Cxy<double> pa = arcA.PointAtParameter(ta), pb = arcB.PointAtParameter(tb);
                Offer({pa.x, pa.y, m_a.centre.z}, {pb.x, pb.y, m_b.centre.z});
            }
        }
    }
    // A point of a projected onto b's segment, and the other way round.
    void OfferFromA(const Cxyz<double>& qa)
    {
        if (const auto foot = ProjectOnto(m_b, qa))
            Offer(qa, *foot);
    }
    void OfferFromB(const Cxyz<double>& qb)
    {
        if (const auto foot = ProjectOnto(m_a, qb))
            Offer(*foot, qb);
    }
    const std::pair<FragPosition, FragPosition>& Result() const { return m_result; }

private:
    CFragIterator& m_a;
    CFragIterator& m_b;
    double m_best = -1;
    std::pair<FragPosition, FragPosition> m_result;
};
}  // namespace

std::pair<FragPosition, FragPosition> FindClosestPositionPair2D(CFragIterator& a, CFragIterator& b)
{
    CBestPair best(a, b);
    bool firstA = true;
    do {
        if (!OffersPairs(a))
            continue;
        b.currentIndex = b.walkStart.index;
        b.wrapCount = 0;
        b.LoadSegment();
        bool firstB = true;
        do {
            if (!OffersPairs(b))
                continue;
            best.OfferInteriors();
            best.OfferFromA(a.end);
            best.OfferFromB(b.end);
            best.Offer(a.end, b.end);
            if (firstA) {
                if (firstB)
                    best.Offer(a.start, b.start);
                best.OfferFromA(a.start);
                best.Offer(a.start, b.end);
            }
            if (firstB) {
                best.OfferFromB(b.start);
                best.Offer(a.end, b.start);
            }
            firstB = false;
        } while (b.Next());
        firstA = false;
    } while (a.Next());
    return best.Result();
}
