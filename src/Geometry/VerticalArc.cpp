#include "Geometry/VerticalArc.h"

#include <algorithm>
#include <cmath>

#include "Core/MathConstants.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/Segment3D.h"

namespace {
// Below this cosine the two ends are nearly opposite and the arc is split at
// its top or bottom, where the shorter-arc parameter would be ambiguous.
constexpr double kNearlyOpposite = -0.99;
// A chord's middle this close to the centre marks opposite ends.
constexpr double kMiddleAtCentre = 1e-4;  // mm

const Cxyz<double> kUp{0, 0, 1};

double Wrapped(double angle)
{
    if (angle < 0)
        angle += TwoPi;
    if (angle >= TwoPi)
        angle -= TwoPi;
    return angle;
}

// The horizontal unit vector of xy, or zero; a zero length is divided by 1.
Cxyz<double> HorizontalUnit(const Cxyz<double>& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y);
    const double divisor = length == 0 ? 1.0 : length;
    return {v.x / divisor, v.y / divisor, 0};
}

bool IsZero(const Cxyz<double>& v)
{
    return v.x == 0 && v.y == 0 && v.z == 0;
}

bool SamePoint(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Normal of the vertical plane through c containing the chord s-e: the
// chord's horizontal direction turned by m quarter turns, or from the cross
// product of the radii when the chord is vertical.
Cxyz<double> PlaneNormal(const Cxyz<double>& s, const Cxyz<double>& c, const Cxyz<double>& e,
                         double m)
{
    const Cxyz<double> chord = e - s;
    const Cxyz<double> normal = HorizontalUnit({-m * chord.y, m * chord.x, 0});
    if (!IsZero(normal))
        return normal;
    return HorizontalUnit(Cross(s - c, e - c));
}

double CosineBetween(const Cxyz<double>& a, const Cxyz<double>& b)
{
    const double lengths = Length(a) * Length(b);
    return std::clamp(Dot(a, b) / (lengths == 0 ? 1.0 : lengths), -1.0, 1.0);
}
}  // namespace

double VerticalArc::ComputeAngles()
{
    startVector = start - centre;
    endVector = end - centre;
    radius = Length(startVector);
    chord = end - start;
    normal = PlaneNormal(start, centre, end, upper ? 1.0 : -1.0);
    axis = {-normal.y, normal.x, 0};
    startAlong = Dot(axis, startVector);
    startHeight = startVector.z;
    endAlong = Dot(axis, endVector);
    endHeight = endVector.z;
    startAngle = Wrapped(std::atan2(startHeight, startAlong));
    endAngle = Wrapped(std::atan2(endHeight, endAlong));

    const auto clamped = [this](double angle) {
        if (upper && angle > Pi)
            return angle >= ThreeHalfPi ? 0.0 : Pi;
        if (!upper && angle < Pi)
            return angle >= HalfPi ? Pi : TwoPi;
        return angle;
    };
    clampedStartAngle = clamped(startAngle);
    clampedEndAngle = clamped(endAngle);
    return endAngle;
}

Cxyz<double> VerticalArc::PointAtAngle(double angle) const
{
    if (angle == clampedStartAngle)
        return start;
    if (angle == clampedEndAngle)
        return end;
    return centre + (axis * std::cos(angle) + kUp * std::sin(angle)) * radius;
}

VerticalArc MakeVerticalArc(const Cxyz<double>& start, const Cxyz<double>& centre,
                            const Cxyz<double>& end, bool upper)
{
    VerticalArc arc{};
    arc.start = start;
    arc.centre = centre;
    arc.end = end;
    arc.upper = upper;
    arc.ComputeAngles();
    return arc;
}

double VerticalArcParameter(const Cxyz<double>& s, const Cxyz<double>& c, const Cxyz<double>& e,
                            bool flag, const Cxyz<double>& q, bool clamp)
{
    if (SamePoint(q, s))
        return 0;
    if (SamePoint(q, e))
        return 1;

    // Coordinates in the vertical plane through c: along its horizontal axis
    // and height.
    const Cxyz<double> n = PlaneNormal(s, c, e, 1.0);
    const Cxyz<double> h{-n.y, n.x, 0};
    const auto inPlane = [&](const Cxyz<double>& p) {
        const Cxyz<double> v = p - c;
        return Cxy<double>{Dot(h, v), v.z};
    };
    const Cxy<double> s2 = inPlane(s);
    const Cxy<double> e2 = inPlane(e);
    const double turn = Cross(s2, e2);
    bool clockwise = turn < 0;
    if (turn == 0 && Dot(s2, e2) < 0) {
        // Opposite ends: a counterclockwise half turn from s passes below the
        // centre exactly when s lies behind it along the axis. The set flag
        // asks for the lower half.
        const bool counterclockwiseIsLower = s2.x < 0;
        clockwise = flag != counterclockwiseIsLower;
    }
    const ArcSpan2D arc{0, 0, Length(s2), s2.x, s2.y, e2.x, e2.y, clockwise};
    const double t = arc.ParameterOfPoint(inPlane(q));
    return clamp ? std::clamp(t, 0.0, 1.0) : t;
}

double TangentPointOnVerticalArc(Cxyz<double>& tangent, const Cxyz<double>& c,
                                 const Cxyz<double>& s, const Cxyz<double>& e, bool upper,
                                 const Cxyz<double>& q)
{
    const double r = Length(s - c);
    tangent = q;
    if (Length(q - c) < r)
        return -1;

    const VerticalArc arc = MakeVerticalArc(s, c, e, upper);
    const Cxyz<double> projected = q - arc.normal * Dot(q - c, arc.normal);
    const Cxyz<double> d = projected - c;
    const double distance = Length(d);
    // Projected into the plane the point may fall inside the circle: no
    // tangent exists there either (and the root below would be imaginary).
    if (distance < r || distance == 0)
        return -1;
    // Tangent points at the fraction m = r^2 / d^2 along d and
    // sqrt(m (1 - m)) d across it.
    const double m = r * r / (distance * distance);
    const double acrossLength = std::sqrt(m * (1 - m)) * distance;
    const double along = Dot(d, arc.axis) / distance;
    const double height = d.z / distance;
    const Cxyz<double> across = arc.axis * -height + kUp * along;
    const Cxyz<double> t1 = c + d * m + across * acrossLength;
    const Cxyz<double> t2 = c + d * m - across * acrossLength;

    const double h1 = t1.z - c.z;
    const double h2 = t2.z - c.z;
    const bool side1 = upper ? h1 >= 0 : h1 <= 0;
    const bool side2 = upper ? h2 >= 0 : h2 <= 0;
    if (side1 != side2)
        tangent = side1 ? t1 : t2;
    else if (side1)  // both on the arc's half: the one nearer the start, t1 on a tie
        tangent = LengthSquared(t2 - s) < LengthSquared(t1 - s) ? t2 : t1;
    else if (upper)  // neither: the one nearer the arc's half, t1 on a tie
        tangent = h2 > h1 ? t2 : t1;
    else
        tangent = h2 < h1 ? t2 : t1;

    if (CosineBetween(s - c, e - c) >= kNearlyOpposite)
        return VerticalArcParameter(s, c, e, upper, tangent, false);

    // Nearly a half turn or more: split at the top (or bottom) and measure on
    // the half that holds the tangent point.
    const Cxyz<double> middle = c + kUp * (upper ? r : -r);
    const double alpha = std::acos(CosineBetween(s - c, middle - c));
    const double beta = std::acos(CosineBetween(s - c, e - c));
    const double p1 = VerticalArcParameter(s, c, middle, upper, tangent, false);
    if (p1 >= 0 && p1 <= 1)
        return p1 * alpha / beta;
    const double p2 = VerticalArcParameter(middle, c, e, upper, tangent, false);
    if (p2 >= 0 && p2 <= 1)
        return (alpha + (beta - alpha) * p2) / beta;
    return LengthSquared(tangent - s) >= LengthSquared(tangent - e) ? 1 : 0;
}

Cxyz<double> VerticalArcMidPoint(const Cxyz<double>& a, const Cxyz<double>& b,
                                 const Cxyz<double>& d, double radius, bool upper)
{
    const double r = radius == -1 ? Length(a - b) : radius;
    const Cxyz<double> h = MidPointUnlessEqual(a, d);
    const double offset = Length(h - b);
    if (offset >= kMiddleAtCentre)
        return b + (h - b) * r / offset;
    // The ends are opposite about b: the flag says over or under.
    return b + Cxyz<double>{0, 0, upper ? r : -r};
}

double ArcAngleFromHeight(double h, double b)
{
    if (h == b)
        return HalfPi;
    // cos(angle) = (b - h) / b, written through tan for the two halves.
    if (h > b)
        return Pi - std::atan(std::sqrt(std::max(0.0, b * b - (h - b) * (h - b))) / (h - b));
    return std::atan(std::sqrt(std::max(0.0, b * b - (b - h) * (b - h))) / (b - h));
}
