#include <algorithm>
#include <cmath>

#include "Geometry/Segment3D.h"
#include "Geometry/VerticalArc.h"
#include "Machining/FragOrder/LinkMovementConnect.h"

namespace {
// The most back and front steps in a row without a supporting point.
constexpr std::int32_t kMaxCornerSteps = 100;
// A tangent point this near b (squared, mm^2) already touches at b.
constexpr double kTouchingSquared = 1e-6;
// Pieces whose lengths differ by more than this factor get no smoothing arc.
constexpr double kSmoothingLengthRatio = 1e-4;
// Centres nearer than this coincide (mm).
constexpr double kCentresCoincide = 1e-10;
// Rounding allowed in comparing the sweeps of an arc before and after a cut.
constexpr double kAngleSlack = 1e-9;  // radians
// Two arcs are one when their radii agree this well (share of the radius).
constexpr double kJoinRadiusAgreement = 0.03;
// A vertical arc is written in the vertical plane of its centre: an end off
// that plane moves onto it, by its distance from it. A smoothing arc may be
// off by this share of the link's model slack.
constexpr double kOffPlaneShare = 0.1;

double XY(const CSCutLConnect& a, const CSCutLConnect& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The height at b of the line from a to c, measured along the path in XY.
double LineHeight(const CSCutLConnect& a, const CSCutLConnect& b, const CSCutLConnect& c)
{
    const double p = XY(a, b);
    const double q = XY(b, c);
    if (q == 0)
        return c.z;
    if (p == 0 || a.z == c.z)
        return a.z;
    const double s = p / (p + q);
    return (1 - s) * a.z + s * c.z;
}

Cxyz<double> UnitOrSelf(const Cxyz<double>& v)
{
    const double length = Length(v);
    return v / (length == 0 ? 1.0 : length);
}

Cxyz<double> HorizontalUnit(const Cxyz<double>& v)
{
    const double length = std::hypot(v.x, v.y);
    return {v.x / (length == 0 ? 1.0 : length), v.y / (length == 0 ? 1.0 : length), 0};
}

// The points of the trial smoothing arc at the corner b: a half circle of
// radius r at b's height, touching the steeper piece at b.
void SmoothingArcPoints(double r, const Cxyz<double>& a, const Cxyz<double>& b,
                        const Cxyz<double>& c, Cxyz<double> (&points)[3])
{
    const Cxyz<double> u = UnitOrSelf(b - a);
    const Cxyz<double> v = UnitOrSelf(c - b);
    if (std::abs(u.z) >= std::abs(v.z)) {
        const Cxyz<double> h = HorizontalUnit(v);
        points[0] = b;
        points[1] = b + h * r;
        points[2] = b + h * (2 * r);
    } else {
        const Cxyz<double> h = HorizontalUnit(u);
        points[0] = b - h * (2 * r);
        points[1] = b - h * r;
        points[2] = b;
    }
}
}  // namespace

// The upper common tangent of two circles in the link's vertical plane: A1
// on the first (centre co, radius ro), B1 on the second.
void CurlTangentPoints(const Cxyz<double>& s, const Cxyz<double>& co, double ro,
                       const Cxyz<double>& e, const Cxyz<double>& cd, double rd, Cxyz<double>& a1,
                       Cxyz<double>& b1)
{
    const Cxyz<double> d = cd - co;
    const double t = Length(d);
    const Cxyz<double> top{co.x, co.y, co.z + ro};
    if (t < kCentresCoincide) {
        a1 = top;
        b1 = top;
        return;
    }
    // The plane: the centres' horizontal direction, else the link's.
    Cxyz<double> h = HorizontalUnit(d);
    if (h.x == 0 && h.y == 0)
        h = HorizontalUnit(e - s);
    if (h.x == 0 && h.y == 0)
        h = {1, 0, 0};
    // In the plane (along h, up): the normal n of the tangent meets
    // n . (cd - co) = ro - rd, the upper of its two solutions.
    const double along = Dot(d, h) / t;
    const double up = d.z / t;
    const double k = (ro - rd) / t;
    if (std::abs(k) > 1) {
        a1 = top;
        b1 = top;
        return;
    }
    const double across = std::sqrt(std::max(0.0, 1 - k * k));
    const double n1x = k * along - across * up, n1z = k * up + across * along;
    const double n2x = k * along + across * up, n2z = k * up - across * along;
    const bool first = n1z >= n2z;
    const Cxyz<double> n = h * (first ? n1x : n2x) + Cxyz<double>{0, 0, first ? n1z : n2z};
    a1 = co + n * ro;
    b1 = cd + n * rd;
}

CLinkMovementBase::Node CLinkMovementConnect::PreviousPoint(Node node, Node floor)
{
    // One step back over an arc centre; never before the floor node.
    const auto back = [&](Node n) {
        if (n == floor)
            return n;
        --n;
        if (n->IsArcCentre() && n != floor)
            --n;
        return n;
    };
    Node n = back(node);
    while (n->IsFree() && n != floor)
        n = back(n);
    return n;
}

CLinkMovementBase::Node CLinkMovementConnect::StopNode(Node last)
{
    if (last == end())
        return end();
    Node stop = std::next(last);
    if (stop != end() && stop->IsVerticalCentre())
        ++stop;
    return stop;
}

void CLinkMovementConnect::MoveTripleOn(Node& a, Node& b, Node& c)
{
    NextThreePoints(a, a, b, c, true);
}

bool CLinkMovementConnect::IsSupportingPoint(Node a, Node b, Node c, Cxyz<double>& tangent,
                                             double& t)
{
    if (a->x == c->x && a->y == c->y)
        return false;
    const bool arcBefore = IsSingleArc(a, b);
    const bool arcAfter = IsSingleArc(b, c);
    if (!arcBefore && !arcAfter)
        return b->z > LineHeight(*a, *b, *c);
    if (arcBefore && arcAfter)
        return true;
    const Node centre = arcBefore ? std::next(a) : std::next(b);
    const Cxyz<double> k = centre->Position();
    if (arcBefore)
        t = TangentPointOnVerticalArc(tangent, k, a->Position(), b->Position(), centre->IsOver(),
                                      c->Position());
    else
        t = TangentPointOnVerticalArc(tangent, k, c->Position(), b->Position(), centre->IsOver(),
                                      a->Position());
    if (LengthSquared(tangent - b->Position()) < kTouchingSquared)
        return true;
    if (t < 0 || t > 1)
        return false;
    const Cxyz<double> toT = tangent - k;
    const double r2 = LengthSquared(toT);
    return Dot(toT, b->Position() - k) / (r2 == 0 ? 1.0 : r2) >= m_minArcAngleCosine;
}

void CLinkMovementConnect::FreeDipPoint(Node first, Node& a, Node& b, Node& c)
{
    if (b->IsRampPoint() && !(LineHeight(*a, *b, *c) > b->z)) {
        MoveTripleOn(a, b, c);
        return;
    }
    // A plain point leaves the path and a straight piece from a to c takes
    // its place: beside a wall that piece can cut in, though b lies below
    // its line. A ramp point only rises at its own place.
    if (!b->IsRampPoint() && m_spacingTest && ChordMayGouge(*a, *c)) {
        MoveTripleOn(a, b, c);
        return;
    }
    SetPointKind(b, kKindFreeKeepRamp);
    if (a == first) {
        b = c;
        if (c != end()) {
            ++c;
            if (c != end() && c->IsArcCentre())
                ++c;
        }
        return;
    }
    b = a;
    a = PreviousPoint(a, first);
}

CLinkMovementBase::Node CLinkMovementConnect::ArcToCorner(Node p, Node c, Node q)
{
    const Cxyz<double> u = p->Position() - c->Position();
    const Cxyz<double> v = q->Position() - c->Position();
    const double u2 = LengthSquared(u);
    const double cosine = std::clamp(Dot(u, v) / (u2 == 0 ? 1.0 : u2), -1.0, 1.0);
    const double g = std::clamp(std::sin(std::acos(cosine) / 2), -1.0, 1.0);
    c->kindFlags &= static_cast<std::uint8_t>(~kConnectVerticalArcCentre);
    if (g * g > 0.99) {
        // Nearly a half turn: up from P, level across, and Q raised as far.
        const double r = std::sqrt(u2);
        c->SetPosition({p->x, p->y, p->z + r});
        Node raised = q;
        const Node after = std::next(q);
        if (after != end() && after->IsArcCentre()) {
            const CSCutLConnect copy = *q;
            raised = InsertNodeBefore(q);
            *raised = copy;
            ++m_pointCount;
        }
        raised->z += r;
        return raised;
    }
    Cxyz<double> bisector = u + v;
    const double length = Length(bisector);
    bisector = bisector / (length == 0 ? 1.0 : length);
    c->SetPosition(c->Position() + bisector * std::sqrt(u2 / (1 - g * g)));
    return q;
}

void CLinkMovementConnect::TrimArcAtCorner(Node first, Node& a, Node& b, Node& c,
                                           const Cxyz<double>& tangent, double t,
                                           std::int32_t& back, std::int32_t& front, bool arcBefore)
{
    const Node centre = arcBefore ? std::next(a) : std::next(b);
    const Cxyz<double> k = centre->Position();
    const Node far = arcBefore ? a : c;
    const Node straight = arcBefore ? c : a;
    if (t == 0 || t == 1) {
        MoveTripleOn(a, b, c);
        return;
    }
    const double r2 = LengthSquared(b->Position() - k);
    if (t > 0 && t < 1 && !ShrinksArc(k, far->Position(), b->Position(), tangent)) {
        // The arc's three nodes do not stand in one vertical plane (a
        // smoothing arc that met a piece heading elsewhere): its tangent
        // point lies in another plane than its end, and moving the end
        // there would not shorten the arc. Left as it is.
        MoveTripleOn(a, b, c);
        return;
    }
    if (t > 0 && t < 1 &&
        Dot(tangent - k, far->Position() - k) / (r2 == 0 ? 1.0 : r2) < m_minArcAngleCosine) {
        b->SetPosition(tangent);
        straight->kindFlags |= kConnectTangentCut;
        if (a == first) {
            ++front;
            MoveTripleOn(a, b, c);
        } else {
            ++back;
            if (a != begin()) {
                a = PreviousPoint(a, begin());
                b = PreviousPoint(b, begin());
                c = PreviousPoint(c, begin());
            }
        }
        return;
    }
    if (IsSingleArc(a, b)) {
        ArcToCorner(a, centre, b);
        c = b;
        b = centre;
    } else {
        ArcToCorner(b, centre, c);
        c = centre;
    }
}

bool CLinkMovementConnect::ShrinksArc(const Cxyz<double>& centre, const Cxyz<double>& far,
                                      const Cxyz<double>& end, const Cxyz<double>& tangent) const
{
    const auto angle = [&](const Cxyz<double>& p) {
        const Cxyz<double> u = UnitOrSelf(far - centre), v = UnitOrSelf(p - centre);
        return std::acos(std::clamp(Dot(u, v), -1.0, 1.0));
    };
    const double least = m_minArcAngle > 0 ? m_minArcAngle : 0;
    return angle(tangent) < angle(end) - least + kAngleSlack;
}

void CLinkMovementConnect::TightenPath(Node first, Node last)
{
    Node a, b, c;
    FirstThreePoints(first, a, b, c);
    std::int32_t back = 0, front = 0;
    const Node stop = StopNode(last);
    // Each step moves the triple on, frees a point, turns an arc into a
    // corner or cuts an arc short. Freeing and turning happen at most once
    // per node, and a cut moves the arc's end to a tangent point lying more
    // than the minimum arc angle inside the arc (nearer, the point already
    // supports the path; a cut that would not shorten the arc by that angle
    // is not made): an arc's sweep only shrinks, so it takes fewer cuts
    // than its sweep over that angle. Each of these steps back by at
    // most one point, so the walk ends by itself; the counters are its own
    // rule, and the total and the cut limit only guard against what this
    // reasoning misses (a minimum arc angle near 0).
    const std::int64_t maxCuts =
        static_cast<std::int64_t>(kMaxCornerSteps) * (static_cast<std::int64_t>(m_pointCount) + 1);
    std::int64_t cuts = 0;
    for (std::int64_t steps = 0; b != end() && c != end() && c != stop; ++steps) {
        if (steps > kMaxTightenSteps || cuts > maxCuts) {
            m_tighteningCapped = true;
            break;
        }
        Cxyz<double> tangent{};
        double t = -1;
        const bool arcBefore = IsSingleArc(a, b);
        const bool arcAfter = IsSingleArc(b, c);
        // Straight above one another with one arc beside b: there is no
        // tangent point of this triple to cut the arc at.
        if (a->x == c->x && a->y == c->y && arcBefore != arcAfter) {
            MoveTripleOn(a, b, c);
            continue;
        }
        if (IsSupportingPoint(a, b, c, tangent, t)) {
            MoveTripleOn(a, b, c);
            back = 0;
            front = 0;
            continue;
        }
        if (arcBefore == arcAfter) {
            FreeDipPoint(first, a, b, c);
        } else {
            ++cuts;
            TrimArcAtCorner(first, a, b, c, tangent, t, back, front, arcBefore);
        }
        if (back > kMaxCornerSteps && front > kMaxCornerSteps)
            break;
    }
    RemoveFreedPoints(first, last);
}

void CLinkMovementConnect::RemoveFreedPoints(Node first, Node last)
{
    const Node stop = last == end() ? end() : std::next(last);
    for (Node n = first; n != stop && n != end();) {
        if (n->IsArcCentre() || !n->IsFree()) {
            ++n;
            continue;
        }
        if (!n->IsRampPoint()) {
            if (n != begin()) {
                const Node before = std::prev(n);
                if (before->IsArcCentre() && before != first)
                    RemoveNode(before);
            }
            const Node after = std::next(n);
            if (after != end() && after != stop && after->IsArcCentre())
                RemoveNode(after);
            n = RemoveNode(n);
            continue;
        }
        const Node p = n == begin() ? n : std::prev(n);
        Node q = n;
        while (q != end() && q->IsFree()) {
            ++q;
            if (q != end() && q->IsArcCentre())
                ++q;
        }
        RaiseFreeRun(p, q);
        n = q;
    }
}

void CLinkMovementConnect::RaiseFreeRun(Node p, Node q)
{
    if (q == end()) {
        // No point after the run to hold a height line: the points stay.
        for (Node n = std::next(p); n != end(); ++n)
            n->kindFlags &= static_cast<std::uint8_t>(~kConnectFreePoint);
        return;
    }
    double total = 0;
    for (Node n = p; n != q; ++n)
        total += XY(*n, *std::next(n));
    if (!(total > 0))
        return;
    double s = 0;
    for (Node n = std::next(p); n != q; ++n) {
        s += XY(*std::prev(n), *n);
        if (n->IsArcCentre())
            continue;
        const double h = p->z == q->z ? p->z : (1 - s / total) * p->z + (s / total) * q->z;
        const double rise = std::max(n->z, h) - n->z;
        if (n->IsWandered())
            n->wanderOffset.z += rise;
        n->z += rise;
        n->kindFlags &= static_cast<std::uint8_t>(~kConnectFreePoint);
    }
}

bool CLinkMovementConnect::IsShortPath(Node first, Node last)
{
    const auto k = last == end() ? std::distance(first, end()) : std::distance(first, last);
    Node p1 = first;
    NextPoint(p1, false);
    Node p2 = p1;
    NextPoint(p2, false);
    if (k == 2)
        return true;
    if (k == 3 || k == 4)
        return IsSingleArc(first, p1) || IsSingleArc(p1, p2);
    if (k == 6) {
        if (!IsSingleArc(first, p1) || IsSingleArc(p1, p2))
            return false;
        Node q1, q2, q3;
        NextThreePoints(first, q1, q2, q3, true);
        return !IsSingleArc(q1, q2) && IsSingleArc(q2, q3);
    }
    return false;
}

bool CLinkMovementConnect::FitSmoothingArc(bool forward, Node corner, Node rangeEnd,
                                           const Cxyz<double>& centre, double radius,
                                           Cxyz<double>& far, Cxyz<double>& metTangent,
                                           bool& metArc, bool& coincident, Node& endNode)
{
    (void)rangeEnd;
    metArc = false;
    coincident = false;
    const Node lastNode = std::prev(end());
    // The next point in the walking direction, and the arc centre passed.
    const auto step = [&](Node n, Node& arcCentre) {
        arcCentre = end();
        if (forward) {
            Node m = std::next(n);
            if (m != end() && m->IsArcCentre()) {
                arcCentre = m;
                ++m;
            }
            return m;
        }
        Node m = std::prev(n);
        if (m->IsArcCentre() && m != begin()) {
            arcCentre = m;
            --m;
        }
        return m;
    };
    Node n = corner;
    if ((forward && n == lastNode) || (!forward && n == begin())) {
        far = corner->Position();
        return false;
    }
    Node k;
    Node m = step(n, k);
    while (m != end() && LengthSquared(m->Position() - centre) <= radius * radius) {
        if (m == begin() || m == lastNode) {
            far = corner->Position();
            return false;
        }
        n = m;
        m = step(n, k);
    }
    if (m == end() || std::hypot(m->x - centre.x, m->y - centre.y) <= radius) {
        far = corner->Position();
        return false;
    }
    endNode = forward ? m : n;
    if (k == end()) {
        const Segment3D piece = MakeSegment3D(n->Position(), m->Position());
        Cxyz<double> q = n->Position();
        if (piece.LengthSquared() > 0) {
            const SChordParameters at = SegmentSphereParameters(piece, centre, radius);
            const double root = std::sqrt(std::max(0.0, at.halfChordSquared));
            const double crossing =
                at.t + root >= 0 && at.t + root <= 1 ? at.t + root : at.t - root;
            q = piece.PointAt(crossing);
        }
        if (q.z > centre.z)
            far = q;
        return true;
    }
    if (LengthSquared(k->Position() - centre) < kCentresCoincide * kCentresCoincide) {
        coincident = true;
        return true;
    }
    CurlTangentPoints(corner->Position(), centre, radius, far, k->Position(),
                      Length(k->Position() - n->Position()), far, metTangent);
    metArc = true;
    return true;
}

bool CLinkMovementConnect::SmoothingArcClear(const Cxyz<double>& from, const Cxyz<double>& centre,
                                             const Cxyz<double>& to, bool forward,
                                             std::int32_t choice)
{
    // The corner end lies in the arc's vertical plane by construction; the
    // fit may take the far end off it where the path turns in plan.
    const Cxyz<double>& corner = forward ? from : to;
    const Cxyz<double>& far = forward ? to : from;
    const double dx = centre.x - corner.x, dy = centre.y - corner.y;
    const double across = std::hypot(dx, dy);
    if (across > 0) {
        const double off = std::abs((far.x - centre.x) * dy - (far.y - centre.y) * dx) / across;
        if (off > kOffPlaneShare * ModelSlack())
            return false;
    }
    CSCutLConnect s = FreshElement(from), c = FreshElement(centre), e = FreshElement(to);
    for (CSCutLConnect* element : {&s, &c, &e})
        element->cutterChoice = choice;
    ApplyPointKind(c, kKindArcOver);
    return ArcPieceClear(s, c, e);
}

std::int32_t CLinkMovementConnect::AddSmoothingArcs(Node first, Node last, double radius)
{
    if (m_pointCount == 2 || !(radius > 0))
        return 0;
    const double cosMin = std::cos(m_minSmoothingAngle);
    const double chordX = last->x - first->x, chordY = last->y - first->y;
    const double chord2 = chordX * chordX + chordY * chordY;
    const auto chordParameter = [&](const Cxyz<double>& p) {
        return ((p.x - first->x) * chordX + (p.y - first->y) * chordY) / chord2;
    };
    Node a, b, c;
    FirstThreePoints(first, a, b, c);
    const Node stop = StopNode(last);
    std::int32_t count = 0;
    Cxy<double> direction{0, 0};
    for (std::int64_t steps = 0; b != end() && c != end() && c != stop; ++steps) {
        if (steps > kMaxTightenSteps) {
            m_tighteningCapped = true;
            break;
        }
        if (IsSingleArc(a, b) || IsSingleArc(b, c)) {
            MoveTripleOn(a, b, c);
            continue;
        }
        const double la = Length(a->Position() - b->Position());
        const double lc = Length(c->Position() - b->Position());
        const double longer = std::max(la, lc);
        if (longer == 0 || std::min(la, lc) / longer < kSmoothingLengthRatio) {
            MoveTripleOn(a, b, c);
            continue;
        }
        const double cosine =
            Dot(c->Position() - b->Position(), a->Position() - b->Position()) / (la * lc);
        if (!(cosine > cosMin)) {
            MoveTripleOn(a, b, c);
            continue;
        }
        Cxyz<double> p[3];
        SmoothingArcPoints(radius, a->Position(), b->Position(), c->Position(), p);
        if (chord2 > 0) {
            const double t0 = chordParameter(p[0]), t2 = chordParameter(p[2]);
            if (t0 < 0 || t0 > 1 || t2 < 0 || t2 > 1) {
                MoveTripleOn(a, b, c);
                continue;
            }
        }
        const std::int32_t choice = b->cutterChoice;
        Cxyz<double> met{};
        bool metArc = false, coincident = false;
        Node fitEnd = end();
        const bool forward = p[0] == b->Position();
        Cxyz<double>& far = forward ? p[2] : p[0];
        FitSmoothingArc(forward, b, forward ? last : first, p[1], radius, far, met, metArc,
                        coincident, fitEnd);
        const Cxy<double> span{p[2].x - p[0].x, p[2].y - p[0].y};
        const bool firstArc = count == 0;
        bool skip = p[2] == p[0] || fitEnd == end();
        if (!skip && !forward && coincident)
            skip = true;
        if (!skip) {
            if (firstArc && !forward)
                skip = (c->x - a->x) * span.x + (c->y - a->y) * span.y < 0;
            else if (!firstArc)
                skip = span.x * direction.x + span.y * direction.y < 0;
        }
        if (skip || !SmoothingArcClear(p[0], p[1], p[2], forward, choice)) {
            MoveTripleOn(a, b, c);
            continue;
        }
        if (firstArc)
            direction = span;
        const auto fresh = [&](const Cxyz<double>& at) {
            CSCutLConnect element = FreshElement(at);
            element.cutterChoice = choice;
            return element;
        };
        Node tail;
        if (forward) {
            Node x = fitEnd;
            if (metArc)
                x = std::prev(fitEnd);
            RemoveNodes(b, x);
            InsertElementBefore(x, fresh(p[0]), kKindPoint, choice);
            InsertElementBefore(x, fresh(p[1]), kKindArcOver, choice);
            tail = InsertElementBefore(x, fresh(p[2]), kKindPoint, choice);
            if (metArc)
                InsertElementBefore(x, fresh(met), kKindPoint, choice);
        } else {
            const Node x = std::next(b);
            RemoveNodes(fitEnd, x);
            if (metArc)
                InsertElementBefore(x, fresh(met), kKindPoint, choice);
            InsertElementBefore(x, fresh(p[0]), kKindPoint, choice);
            InsertElementBefore(x, fresh(p[1]), kKindArcOver, choice);
            tail = InsertElementBefore(x, fresh(p[2]), kKindPoint, choice);
        }
        ++count;
        a = tail;
        b = a;
        NextPoint(b, false);
        c = b;
        NextPoint(c, false);
    }
    return count;
}

void CLinkMovementConnect::RemoveArcJoint(Node& a, Node& b, Node& c)
{
    Node after = RemoveNodes(b, std::next(std::next(b)));
    while (after != end() && after->IsFree())
        NextPoint(after, true);
    if (a != begin()) {
        c = after;
        a = PreviousPoint(a, begin());
        b = a;
        NextPoint(b, true);
        if (b == c)
            NextPoint(c, true);
        return;
    }
    b = after;
    c = b;
    NextPoint(c, true);
}

void CLinkMovementConnect::JoinAdjacentArcs(Node first, Node last)
{
    if (m_pointCount == 2)
        return;
    Node a, b, c;
    FirstThreePoints(first, a, b, c);
    Node stop = last == end() ? end() : std::next(last);
    if (stop != end() && stop->IsArcCentre())
        ++stop;
    for (std::int64_t steps = 0; b != end() && c != end() && c != stop; ++steps) {
        if (steps > kMaxTightenSteps) {
            m_tighteningCapped = true;
            break;
        }
        if (IsSingleArc(a, b) && IsSingleArc(b, c)) {
            const Node k1 = std::next(a);
            const Node k2 = std::next(b);
            // Only arcs of one circle become one arc: the first centre must
            // reach the second arc's end at its own radius.
            const double r1 = Length(a->Position() - k1->Position());
            const double reach = Length(c->Position() - k1->Position());
            if (k1->IsVerticalCentre() && k2->IsVerticalCentre() && k1->IsOver() == k2->IsOver() &&
                std::abs(reach - r1) <= kJoinRadiusAgreement * r1) {
                RemoveArcJoint(a, b, c);
                continue;
            }
        }
        MoveTripleOn(a, b, c);
    }
}

void CLinkMovementConnect::StraightenSmallArcs(Node first, Node last)
{
    if (m_pointCount == 2)
        return;
    const Node stop = last == end() ? end() : std::next(last);
    for (Node n = first; n != stop && n != end();) {
        if (!n->IsVerticalCentre() || n == begin() || std::next(n) == end()) {
            ++n;
            continue;
        }
        const Cxyz<double> after = UnitOrSelf(std::next(n)->Position() - n->Position());
        const Cxyz<double> before = UnitOrSelf(std::prev(n)->Position() - n->Position());
        if (Dot(after, before) >= m_minArcAngleCosine) {
            n = RemoveNode(n);
            continue;
        }
        ++n;
    }
}
