/*
 * Computes the plane geometry and heights of lead arcs and appends such arcs to a thin toolpath.
 * Throughout, a true sense means clockwise in XY, and angles are measured by SweepInSense or
 * stepped back against that sense. RampedArcRise and AppendRampedArc split an arc beyond a half
 * turn at the same place, opposite its end, while the helical functions work back from the frag
 * point to where the lead must start. Degenerate circles and missing tangents get a fallback
 * answer instead of an error.
 */
#include "Machining/Linker/LinkerLeadArcs.h"

#include <cmath>
#include <numbers>

#include "Machining/Toolpath/PipeThinToolpath.h"

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Positive when b lies counterclockwise of a; the sense tests and the left or right choice below
// rest on this sign.
double Cross(const Cxy<double>& a, const Cxy<double>& b)
{
    return a.x * b.y - a.y * b.x;
}

double Dot(const Cxy<double>& a, const Cxy<double>& b)
{
    return a.x * b.x + a.y * b.y;
}

// The angle swept from a to b about the origin in the sense, in [0, 2 pi).
double SweepInSense(const Cxy<double>& a, const Cxy<double>& b, bool sense)
{
    // From (1,0) to (0,1) the sweep is pi/2 with sense false; with sense true it is -pi/2, lifted
    // to 3 pi/2.
    double angle = std::atan2(Cross(a, b), Dot(a, b));
    if (sense)
        angle = -angle;
    if (angle < 0)
        angle += kTwoPi;
    return angle;
}

Cxy<double> Unit(const Cxy<double>& v)
{
    const double length = Length(v);
    // A zero vector gets a fixed direction instead of a division by zero, which covers concentric
    // circles and an arc end lying on its centre.
    return length > 0 ? Cxy<double>{v.x / length, v.y / length} : Cxy<double>{0, 1};
}

Cxy<double> Xy(const Cxyz<double>& p)
{
    return {p.x, p.y};
}
}  // namespace

double RampedArcRise(double slope, const Cxy<double>& start, const Cxy<double>& centre,
                     const Cxy<double>& end, bool sense)
{
    // Coincident ends count as no arc here, whereas AppendRampedArc draws a full turn for them.
    if (start.x == end.x && start.y == end.y)
        return 0;
    const Cxy<double> a = start - centre;
    const Cxy<double> b = end - centre;
    const double sweep = SweepInSense(a, b, sense);
    // With slope 0.1 and radius 10 at both ends, a quarter turn rises 0.1 * pi/2 * 10, about 1.57;
    // taken the other way round, three quarters rise about 4.71.
    if (sweep <= kPi)
        return slope * sweep * Length(a);
    // Beyond the half turn the first piece runs at the start's radius to the
    // point opposite the end, the last half turn at the end's.
    return slope * ((sweep - kPi) * Length(a) + kPi * Length(b));
}

SHelicalLeadStart HelicalLeadInStart(double slope, double startHeight, const Cxy<double>& centre,
                                     const Cxy<double>& fragPoint, double endHeight, double radius,
                                     bool sense)
{
    SHelicalLeadStart answer{fragPoint, 0};
    // Length is the path needed to lose the height at this slope. Slope 0.1, a fall of 10 and
    // radius 5 need 100; a turn is about 31.4, so 3 whole turns and a rest of about 1.15 radians
    // remain.
    const double length = slope != 0 ? (startHeight - endHeight) / slope : 0;
    // A point circle or a lead that need not fall has nowhere to turn.
    if (slope == 0 || radius <= 0 || !(length > 0))
        return answer;
    const double turn = kTwoPi * radius;
    answer.turns = static_cast<std::int32_t>(length / turn);
    const double rest = (length - answer.turns * turn) / radius;
    const Cxy<double> v = fragPoint - centre;
    // The start lies before the frag point, so the rest is stepped against the sense:
    // counterclockwise for a clockwise lead.
    double angle = std::atan2(v.y, v.x) + (sense ? rest : -rest);
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0)
        angle += kTwoPi;
    answer.start = {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    return answer;
}

Cxy<double> TangentPointFromPoint(const Cxy<double>& outside, const Cxy<double>& fragPoint,
                                  const Cxy<double>& centre, double radius, bool sense)
{
    const Cxy<double> q = outside - centre;
    const double distance = Length(q);
    // From on or inside the circle there is no pair of tangent points to choose from, so the frag
    // point itself is the answer.
    if (radius == 0 || !(distance > radius))
        return fragPoint;
    const Cxy<double> u{q.x / distance, q.y / distance};
    const double c = radius / distance;
    const double s = std::sqrt(1 - c * c);
    const Cxy<double> p1{centre.x + radius * (c * u.x - s * u.y),
                         centre.y + radius * (c * u.y + s * u.x)};
    const Cxy<double> p2{centre.x + radius * (c * u.x + s * u.y),
                         centre.y + radius * (c * u.y - s * u.x)};
    // t1 lies left of the line from the outside point to the centre.
    const Cxy<double> towards = centre - outside;
    const bool p1Left = Cross(towards, p1 - outside) > 0;
    const Cxy<double> t1 = p1Left ? p1 : p2;
    const Cxy<double> t2 = p1Left ? p2 : p1;
    const Cxy<double> f = fragPoint - centre;
    // Ahead means within the half turn that follows the frag point in the sense. The frag point
    // itself does not count, so the other tangent point is preferred to a lead of no length.
    const auto ahead = [&](const Cxy<double>& t) {
        if (t.x == fragPoint.x && t.y == fragPoint.y)
            return false;
        const double turn = Cross(f, t - centre);
        return sense ? turn < 0 : turn >= 0;
    };
    const bool ahead1 = ahead(t1);
    const bool ahead2 = ahead(t2);
    if (ahead1 != ahead2)
        return ahead1 ? t1 : t2;
    // The larger dot product is the point nearer to the frag point. If both lie ahead, the nearer
    // one is met first; if neither does, the farther one is, since going round in the sense
    // reaches it sooner.
    const double dot1 = Dot(t1 - centre, f);
    const double dot2 = Dot(t2 - centre, f);
    if (ahead1)
        return dot1 > dot2 ? t1 : t2;
    return dot2 < dot1 ? t2 : t1;
}

bool CommonTangentWithFallback(Cxy<double>& onFirst, Cxy<double>& onSecond, const SCircle2D& first,
                               bool firstSense, const SCircle2D& second, bool secondSense,
                               bool touching)
{
    const auto tangent = CommonTangentOfCircles(first, firstSense, second, secondSense, touching);
    if (tangent) {
        onFirst = tangent->onFirst;
        onSecond = tangent->onSecond;
        return true;
    }
    // Without a tangent, each circle gives its point on the line of centres that lies nearest the
    // other circle, and false tells the caller the two do not join tangentially. Radius 5 at (0,0)
    // and radius 1 at (3,0) give (5,0) and (4,0).
    const Cxy<double> u = Unit(second.centre - first.centre);
    const auto nearer = [](const SCircle2D& own, const Cxy<double>& direction,
                           const SCircle2D& other) {
        const Cxy<double> a = own.centre + own.radius * direction;
        const Cxy<double> b = own.centre - own.radius * direction;
        const double da = std::fabs(Length(a - other.centre) - other.radius);
        const double db = std::fabs(Length(b - other.centre) - other.radius);
        return db < da ? b : a;
    };
    onFirst = nearer(first, u, second);
    onSecond = nearer(second, u, first);
    return false;
}

void AppendRampedArc(CPipeThinToolpath& toolpath, const Cxyz<double>& start,
                     const Cxyz<double>& end, const Cxy<double>& centre, double radius, bool sense)
{
    toolpath.StartPass(start, true, CPipeThinToolpath::kGeneralPassKind, true);
    const Cxy<double> a = Xy(start) - centre;
    const Cxy<double> b = Xy(end) - centre;
    const bool full = start.x == end.x && start.y == end.y;
    const double sweep = full ? kTwoPi : SweepInSense(a, b, sense);
    // Splitting opposite the end leaves a last piece of exactly a half turn, and gives a full turn
    // two distinct points. Height follows the angle: for a sweep of 3 pi/2 from height 9 to 0, t
    // is 1/3 and the split lies at 6.
    if (sweep > kPi) {
        const Cxy<double> opposite = centre - radius * Unit(b);
        const double t = (sweep - kPi) / sweep;
        toolpath.AddArcPoint({opposite.x, opposite.y, start.z + t * (end.z - start.z)}, centre,
                             radius, sense, true, true);
    }
    toolpath.AddArcPoint(end, centre, radius, sense, true, true);
    toolpath.EndChain();
}

Cxyz<double> AppendHelicalLeadIn(CPipeThinToolpath& toolpath, const Cxyz<double>& end,
                                 const Cxy<double>& centre, double radius, bool sense, double rise)
{
    // Nothing is appended for a point circle or no rise, and the end comes back as the place where
    // the lead starts.
    if (!(radius > 0) || !(rise > 0))
        return end;
    const Cxy<double> w = Xy(end) - centre;
    const Cxy<double> v = sense ? Cxy<double>{-w.y, w.x} : Cxy<double>{w.y, -w.x};
    // The helix falls one radius per radian, so rise over radius is its angle. Radius 5 and rise
    // 40 give 8 radians, one whole turn and about 1.72 over; only that remainder moves the start
    // round the circle, from end by way of v, against the sense.
    const double a = rise / radius;
    const double turns = std::floor(a / kTwoPi);
    const double a0 = a - turns * kTwoPi;
    const Cxy<double> p0 = centre + std::cos(a0) * w + std::sin(a0) * v;
    const Cxyz<double> start{p0.x, p0.y, end.z + rise};
    toolpath.StartPassOfKind(start);
    // A fall of one radius per radian is a drop of 2 pi r a turn.
    toolpath.AddHelix(p0, start.z, Xy(end), end.z, centre, radius, sense, kTwoPi * radius, true);
    toolpath.EndChain();
    return start;
}
