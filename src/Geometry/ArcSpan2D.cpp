/*
 * Computes on circular arcs in the plane: building one from three points, and converting between
 * points, the sweep parameter t and the position parameter u. SweepAngle and AngularPosition are
 * the two foundations, one measuring by angle and the other by sine along the chord, and most
 * other methods are built on them. Clockwise arcs are handled by mirroring the sign of cross
 * products, so angles grow in the arc's own direction. Nothing is cached, so each call derives its
 * values again from the stored fields.
 */
#include "Geometry/ArcSpan2D.h"

#include <algorithm>
#include <cmath>

#include "Core/MathConstants.h"
#include "Geometry/ChordCount.h"
#include "Geometry/Segment2D.h"

namespace {
// A point this close outside the circle counts as on it, so that its angular
// position is taken from its direction alone.
constexpr double kOnCircle = 1e-6;  // mm

// The turn of the arc at b must lie strictly between these, in degrees.
constexpr double kLeastTurn = 0.5;
constexpr double kMostTurn = 87.5;

// Makes a cross product positive for a turn in the arc's own direction, whichever way it runs.
double Signed(const ArcSpan2D& arc, double crossValue)
{
    return arc.clockwise ? -crossValue : crossValue;
}

Cxy<double> Rotated(const Cxy<double>& v, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// How far an angle lies outside [0, sweep].
double Outside(double angle, double sweep)
{
    if (angle < 0)
        return -angle;
    if (angle > sweep)
        return angle - sweep;
    return 0;
}

// Callers recognise failure by the negative radius alone; the other fields may be partly filled
// and mean nothing.
ArcSpan2D NoArc(ArcSpan2D arc)
{
    arc.radius = -1;
    return arc;
}
}  // namespace

// Finds the centre where the perpendicular bisectors of ab and bc meet. For (1, 0), (0.707,
// 0.707), (0, 1) the turn at b is 45 degrees, and the result is a counterclockwise arc of radius 1
// around the origin.
ArcSpan2D ArcSpan2D::ThroughThreePoints(const Cxy<double>& a, const Cxy<double>& b,
                                        const Cxy<double>& c, double minimumLength)
{
    ArcSpan2D arc{0, 0, 0, a.x, a.y, c.x, c.y, false};
    const double least = minimumLength * minimumLength;
    const Cxy<double> ab = b - a;
    const Cxy<double> bc = c - b;
    if (LengthSquared(ab) < least || LengthSquared(bc) < least || LengthSquared(c - a) < least)
        return NoArc(arc);

    // g is the cosine of the angle at b between the two sides; the turn is its
    // supplement.
    static const double kStraightest = std::cos((180 - kLeastTurn) * Pi / 180);
    static const double kSharpest = std::cos((180 - kMostTurn) * Pi / 180);
    const Cxy<double> ba = a - b;
    const double g = Dot(ba, bc) / (Length(ba) * Length(bc));
    // The accepted cosines run from about -0.99996 to -0.0436; a turn of 45 degrees gives -0.707.
    // The negated form also rejects NaN, which coincident points produce when minimumLength is 0.
    if (!(kStraightest < g && g < kSharpest))
        return NoArc(arc);
    const double turn = Cross(ab, bc);
    if (turn == 0)
        return NoArc(arc);
    arc.clockwise = turn < 0;

    const Cxy<double> m1 = 0.5 * (a + b);
    const Cxy<double> m2 = 0.5 * (b + c);
    const Cxy<double> n1 = RotatedLeft(ab);
    const SLineParameters meet = LineLineParameters2D(m1, m1 + n1, m2, m2 + RotatedLeft(bc));
    const Cxy<double> centre = m1 + meet.t * n1;
    arc.centreX = centre.x;
    arc.centreY = centre.y;
    arc.radius = Length(a - centre);
    if (2 * arc.radius < minimumLength)
        return NoArc(arc);
    return arc;
}

double ArcSpan2D::SweepAngle() const
{
    const Cxy<double> s = Start() - Centre();
    const Cxy<double> e = End() - Centre();
    double angle = std::atan2(Signed(*this, Cross(s, e)), Dot(s, e));
    if (angle < 0 || std::isnan(angle))
        angle += TwoPi;
    // A tiny negative angle plus TwoPi can round to TwoPi itself, which would break the half-open
    // range.
    if (angle >= TwoPi)
        angle -= TwoPi;
    return angle;
}

Cxy<double> ArcSpan2D::PointAtParameter(double t) const
{
    const double angle = t * SweepAngle();
    return Centre() + Rotated(Start() - Centre(), clockwise ? -angle : angle);
}

double ArcSpan2D::ParameterOfPoint(const Cxy<double>& p) const
{
    const Cxy<double> s = Start() - Centre();
    const Cxy<double> v = p - Centre();
    double h = std::atan2(Signed(*this, Cross(s, v)), Dot(s, v));
    const double l = h + TwoPi;
    const double sweep = SweepAngle();
    // The same direction can be read as h or as h plus a full turn. On a sweep of 270 degrees, a
    // point at -160 is taken as 200, giving t = 0.74; a tie keeps h.
    if (Outside(l, sweep) < Outside(h, sweep))
        h = l;
    // A zero sweep cannot be divided by, so fixed values inside or outside [0, 1] tell callers
    // which side the point is on.
    if (sweep == 0) {
        if (h > 0)
            return 2;
        return h == 0 ? 0.5 : -1;
    }
    return h / sweep;
}

SParameterDistance ArcSpan2D::NearestPointClamped(const Cxy<double>& p) const
{
    const double t = ParameterOfPoint(p);
    // Within the sweep the nearest point lies on the ray from the centre, so only the radial gap
    // counts: 7 from the centre of a radius 5 arc gives 4. Elsewhere an end is nearest, and a tie
    // goes to the end point.
    if (t >= 0 && t <= 1) {
        const double off = Length(p - Centre()) - radius;
        return {t, off * off};
    }
    const double toStart = LengthSquared(p - Start());
    const double toEnd = LengthSquared(p - End());
    if (toStart < toEnd)
        return {0, toStart};
    return {1, toEnd};
}

Cxy<double> ArcSpan2D::BulgeVector() const
{
    const Cxy<double> chord = End() - Start();
    const double length = Length(chord);
    const Cxy<double> across = clockwise ? RotatedLeft(chord) : RotatedRight(chord);
    return (across / (length == 0 ? 1.0 : length)) * radius;
}

// Projects the point's direction on the unit chord. A quarter turn runs from -0.707 at its start
// through 0 at its middle to 0.707 at its end.
double ArcSpan2D::AngularPosition(const Cxy<double>& p) const
{
    const Cxy<double> chord = End() - Start();
    const double chordLength = Length(chord);
    const Cxy<double> c = chord / (chordLength == 0 ? 1.0 : chordLength);
    const Cxy<double> v = p - Centre();
    const double distance = Length(v);
    double position;
    // Points inside the circle also go by direction alone. Farther out the offset along the chord
    // is divided by the radius, so the result can exceed 1 in size.
    if (distance - radius < kOnCircle)
        position = Dot(c, distance == 0 ? v : v / distance);
    else
        position = Dot(c, v) / radius;
    // Behind the centre the sine no longer tells the two halves apart: push
    // the value out to the nearer end of the range.
    if (!(Dot(v, BulgeVector()) > 0)) {
        // The ends of a half turn have no component along the bulge, and get +-1 here, which is
        // their true sine. A position of exactly 0 goes to -1.
        if (position > 0)
            position = position > 1 ? position : 1;
        else
            position = position < -1 ? position : -1;
    }
    return position;
}

Cxy<double> ArcSpan2D::PointAtPositionParameter(double u) const
{
    const double a = AngularPosition(Start());
    const double b = AngularPosition(End());
    const double v = a == b ? a : (1 - u) * a + u * b;
    // v is the sine and w the cosine of the angle from the middle. Rounding can take v just past
    // 1, so the root is clamped at 0.
    const double w = std::sqrt(std::max(0.0, 1 - v * v));
    const Cxy<double> chord = End() - Start();
    const double chordLength = Length(chord);
    const Cxy<double> c = chord / (chordLength == 0 ? 1.0 : chordLength);
    return Centre() + v * (radius * c) + w * BulgeVector();
}

// Goes from t to the point and back to its sine, because u is not linear in the angle: on a
// quarter turn t = 0.25 gives u = 0.229.
double ArcSpan2D::PositionParameterAt(double t) const
{
    const double start = AngularPosition(Start());
    const double d = AngularPosition(End()) - start;
    if (d == 0)
        return 0;
    return (AngularPosition(PointAtParameter(t)) - start) / d;
}

SCrossingParameters ArcSpan2D::CircleIntersectionParameters(const Cxy<double>& p, double x) const
{
    const std::optional<SCircleCrossings> crossings =
        CircleCircleIntersection2D(Centre(), radius, p, x);
    if (!crossings)
        return {-1, -1};
    // Whole circles are intersected, so either parameter may fall outside [0, 1]. Left and right
    // do not follow the arc's direction, hence the sorting.
    const double a = ParameterOfPoint(crossings->left);
    const double b = ParameterOfPoint(crossings->right);
    return {std::min(a, b), std::max(a, b)};
}

SBox2D ArcSpan2D::BoundingBox() const
{
    SBox2D box{std::min(startX, endX), std::max(startX, endX), std::min(startY, endY),
               std::max(startY, endY)};
    const bool startBelow = startY < centreY;
    // Ends on opposite sides of the centre's height mean the arc passes its leftmost or rightmost
    // point. Counterclockwise from below to above it passes the rightmost, so maxX grows to
    // centreX + radius. The second test does the same for top and bottom.
    if (startBelow != (endY < centreY)) {
        if (startBelow == clockwise)
            box.minX = std::min(box.minX, centreX - radius);
        else
            box.maxX = std::max(box.maxX, centreX + radius);
    }
    const bool startLeft = startX < centreX;
    if (startLeft != (endX < centreX)) {
        if (startLeft == clockwise)
            box.maxY = std::max(box.maxY, centreY + radius);
        else
            box.minY = std::min(box.minY, centreY - radius);
    }
    return box;
}

int ArcSpan2D::SegmentCount(double tolerance) const
{
    return SegmentCountForArc(radius, SweepAngle(), tolerance);
}
