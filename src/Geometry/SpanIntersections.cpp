/*
 * Computes the crossings of line and arc spans in the plane and tests whether two spans come
 * within a distance of each other. IntersectSpans and SpanComesWithin are the entry points and
 * dispatch on kind: pairs of one kind go to the span's own member, mixed pairs to a helper that
 * takes the line first. Crossings are found on the full line or circle and then, unless unbounded,
 * kept only if they lie in both spans' parameter ranges and are not a shared end. The proximity
 * tests work on distance less tol, or less a fixed slack for a line's nearest point to an arc.
 */
#include "Geometry/SpanIntersections.h"

#include <cmath>
#include <optional>
#include <utility>

#include "Core/MathConstants.h"

namespace {
// Parallel lines: no single crossing.
constexpr double kParallel = 1e-12;
// Range tests of crossings at each end of a span.
constexpr double kRangeSlack = 1e-12;  // mm or radians
// Arcs below this radius take part in no crossing.
constexpr double kSmallRadius = 1e-6;  // mm
// Centres closer than this are one centre; circles apart or nested by more
// than this do not meet.
constexpr double kSameCentre = 1e-6;  // mm
// Circles within this of touching touch in one point.
constexpr double kTouch = 1e-12;  // mm
// A line farther than this outside a circle misses it.
constexpr double kMiss = 1e-9;  // mm
// Ends of two spans closer than this are one point.
constexpr double kSamePoint = 1e-6;  // mm
// The clearance test of a line against an arc counts this close as touching.
constexpr double kClearanceSlack = 1e-6;  // mm

// Shifts the negative half of atan2's range up by a full turn, so that (0, -1) gives three
// quarters of a turn rather than minus a quarter.
double AngleOf(double x, double y)
{
    double a = std::atan2(y, x);
    if (a < 0)
        a += TwoPi;
    return a;
}

double Distance(const OffsetPoint& p, double x, double y)
{
    return std::hypot(p.x - x, p.y - y);
}

std::optional<double> HintParameter(const COffsetSpan& span, const OffsetPoint* hint)
{
    if (!hint)
        return std::nullopt;
    return span.ParameterOf(hint);
}

// Line against circle: crossings written with the line's and the arc's
// parameters in their own arrays.
int IntersectLineArc(const COffsetLine& line, const COffsetArc& arc, bool unbounded,
                     const OffsetPoint* hintLine, const OffsetPoint* hintArc, double* tLine,
                     double* tArc, double* x, double* y, double* z)
{
    const OffsetPoint* c = arc.GetCentre();
    if (!c)
        return 0;
    // Both h and o below are used as lengths, which needs (dx, dy) to be a unit vector: h is
    // measured across the line, o along it from its origin to the foot of the centre.
    const double r = arc.radius;
    const double cx = c->x - line.x0;
    const double cy = c->y - line.y0;
    // Signed distance of the centre from the line.
    const double h = line.dy * cx - line.dx * cy;
    if (std::abs(r) - std::abs(h) < -kMiss)
        return 0;
    const double o = line.dx * cx + line.dy * cy;
    double solutions[2];
    int n = 0;
    // Reached with the line up to kMiss outside the circle as well as touching it; both cases take
    // the foot of the centre as the single point, so the square root below never sees a negative
    // value.
    if (std::abs(r) - std::abs(h) < kTouch) {
        solutions[n++] = o;
    } else {
        // Half the chord: a radius of 5 and a centre 3 off the line give 4, hence crossings at o +
        // 4 and o - 4. The one farther along the line comes first unless the hint reverses them.
        const double s = std::sqrt(r * r - h * h);
        solutions[n++] = o + s;
        solutions[n++] = o - s;
    }
    const std::optional<double> arcReference = HintParameter(arc, hintArc);
    int counted = 0;
    bool firstCounted = false;
    for (int i = 0; i < n; ++i) {
        const double t = solutions[i];
        const double px = line.XAt(t);
        const double py = line.YAt(t);
        const double ta = arc.ParameterNear(px, py, arcReference);
        // A bounded crossing has to pass three tests: it is not the point where the two spans
        // join, and it lies within the line's range and within the arc's. An unbounded one skips
        // them all.
        const bool counts = unbounded || (!line.EndsMeetAt(&arc, px, py) &&
                                          line.ContainsParameter(t, kRangeSlack, kRangeSlack) &&
                                          arc.ContainsParameter(ta, kRangeSlack, kRangeSlack));
        if (i == 0)
            firstCounted = counts;
        if (!counts)
            continue;
        tLine[counted] = t;
        tArc[counted] = ta;
        x[counted] = px;
        y[counted] = py;
        z[counted] = line.ZAt(t);
        ++counted;
    }
    // The crossing nearer the line's hint goes first; a tie keeps the order. All five arrays are
    // swapped together because an index stands for one crossing across them.
    if (firstCounted && counted == 2 && hintLine) {
        const double reference = line.ParameterOf(hintLine);
        if (std::abs(tLine[1] - reference) < std::abs(tLine[0] - reference)) {
            std::swap(tLine[0], tLine[1]);
            std::swap(tArc[0], tArc[1]);
            std::swap(x[0], x[1]);
            std::swap(y[0], y[1]);
            std::swap(z[0], z[1]);
        }
    }
    return counted;
}

bool LineComesWithinArc(const COffsetLine& line, const COffsetArc& arc, double distance, double tol)
{
    const OffsetPoint* c = arc.GetCentre();
    if (!c || !line.start || !line.end)
        return false;
    const double r = arc.radius;
    const double e = distance - kClearanceSlack;
    const double d0 = Distance(*line.start, c->x, c->y);
    const double d1 = Distance(*line.end, c->x, c->y);
    // A disc is convex, so a line with both ends inside the circle of radius r - e stays inside it
    // throughout and cannot come within e of the arc.
    if (d0 + e < r && d1 + e < r)
        return false;  // well inside the circle
    if (d0 > r - kClearanceSlack && d1 > r - kClearanceSlack) {
        // With both ends on or outside the circle, the line's nearest point to it may be the foot
        // of the centre, which counts only if it falls within the line and its direction from the
        // centre within the arc. For a radius of 10 and a distance of 2, a foot 11 from the centre
        // leaves a gap of 1 and passes.
        const double t = (c->x - line.x0) * line.dx + (c->y - line.y0) * line.dy;
        const double fx = line.XAt(t);
        const double fy = line.YAt(t);
        if (line.ContainsParameter(t, 0, 0) &&
            arc.ContainsParameter(arc.ParameterAt(fx, fy), 0, 0) &&
            std::abs(r - std::hypot(fx - c->x, fy - c->y)) < e)
            return true;
    }
    // Otherwise an end of one span near the other decides. A missing arc end arrives here as null,
    // which IsPointWithin answers with false.
    return arc.IsPointWithin(line.start.get(), distance, tol) ||
           arc.IsPointWithin(line.end.get(), distance, tol) ||
           line.IsPointWithin(arc.start.get(), distance, tol) ||
           line.IsPointWithin(arc.end.get(), distance, tol);
}
}  // namespace

bool COffsetSpan::IsPointWithin(const OffsetPoint* point, double distance, double tol) const
{
    return point && IsWithin(point->x, point->y, distance, tol);
}

// Lines.

int COffsetLine::IntersectWith(const COffsetSpan& span, bool unbounded, const OffsetPoint*,
                               const OffsetPoint*, SSpanCrossings& out) const
{
    if (span.kind != kLine)
        return 0;
    // Neighbouring lines share their junction, and two lines that are not parallel have no second
    // point in common, so a bounded query can stop here.
    if (!unbounded && (Predecessor() == &span || Successor() == &span))
        return 0;
    const auto& other = static_cast<const COffsetLine&>(span);
    // origin + t d = origin' + t' d'
    const double g = other.dy * dx - dy * other.dx;
    if (std::abs(g) < kParallel)
        return -2;
    const double ex = other.x0 - x0;
    const double ey = other.y0 - y0;
    // For example, a line from (0, 0) along (1, 0) and another from (3, -2) along (0, 1) give g =
    // 1, tThis = 3 and tOther = 2, which is the point (3, 0). Height is taken from this line
    // alone.
    const double tThis = (ex * other.dy - ey * other.dx) / g;
    const double tOther = (ex * dy - ey * dx) / g;
    if (!unbounded && (!ContainsParameter(tThis, kRangeSlack, kRangeSlack) ||
                       !other.ContainsParameter(tOther, kRangeSlack, kRangeSlack)))
        return 0;
    out.tThis[0] = tThis;
    out.tOther[0] = tOther;
    out.x[0] = XAt(tThis);
    out.y[0] = YAt(tThis);
    out.z[0] = ZAt(tThis);
    return 1;
}

bool COffsetLine::IsWithin(double x, double y, double distance, double tol) const
{
    const double m = distance - tol;
    if (std::abs(DistanceTo(x, y)) > m)
        return false;
    // Beyond an end the perpendicular distance understates the true one, so the distance to that
    // end decides instead. A missing end leaves the line unlimited on its side. The comparisons
    // rely on the parameter growing from start to end.
    const double t = ParameterAt(x, y);
    if (start && t + tol < start->parameter)
        return Distance(*start, x, y) < m;
    if (end && t - tol > end->parameter)
        return Distance(*end, x, y) < m;
    return true;
}

bool COffsetLine::ComesWithin(const COffsetSpan& span, double distance, double tol) const
{
    if (span.kind != kLine)
        return false;
    // Two segments that do not cross are closest at an end of one of them, so testing each end
    // against the other line settles that case.
    return IsPointWithin(span.start.get(), distance, tol) ||
           IsPointWithin(span.end.get(), distance, tol) ||
           span.IsPointWithin(start.get(), distance, tol) ||
           span.IsPointWithin(end.get(), distance, tol);
}

// Arcs.

int COffsetArc::IntersectWith(const COffsetSpan& span, bool unbounded, const OffsetPoint* hintThis,
                              const OffsetPoint* hintOther, SSpanCrossings& out) const
{
    if (span.kind != kArc)
        return 0;
    const auto& other = static_cast<const COffsetArc&>(span);
    if (!centre || !other.centre)
        return 0;
    const double r = radius;
    const double r2 = other.radius;
    // Also turns away negative radii, which keeps the sums and quotients of radii below
    // meaningful.
    if (r < kSmallRadius || r2 < kSmallRadius)
        return 0;
    const OffsetPoint& S = *centre;
    const OffsetPoint& R = *other.centre;
    const double dx = R.x - S.x;
    const double dy = R.y - S.y;
    const double f = dx * dx + dy * dy;
    const double g = std::sqrt(f);

    if (g < kSameCentre) {
        // Concentric: they meet only where the other ends on this start.
        if (start && end && other.start && other.end &&
            IsWithinBox(*other.end, *start, kSamePoint)) {
            out.tThis[0] = start->parameter;
            out.tOther[0] = other.ParameterAt(start->x, start->y);
            out.x[0] = start->x;
            out.y[0] = start->y;
            out.z[0] = start->z;
            return 1;
        }
        return 0;
    }
    // Past the concentric case g is at least kSameCentre, so it can be divided by. Circles apart
    // or nested by less than the slack go on and are treated as touching.
    if (r + r2 < g - kSameCentre || std::abs(r - r2) > g + kSameCentre)
        return 0;

    double px[2], py[2], pz[2];
    int n = 0;
    if (r + r2 < g + kTouch) {
        // Touching from outside: radii 3 and 2 with centres 5 apart give k = 0.6, a point 3 from S
        // towards R.
        const double k = r / (r + r2);
        px[0] = S.x + k * dx;
        py[0] = S.y + k * dy;
        pz[0] = S.z + k * (R.z - S.z);
        n = 1;
    } else if (std::abs(r - r2) > g - kTouch) {
        // Touching from inside: radii 5 and 2 with centres 3 apart give k = 5/3, beyond R. With
        // the radii exchanged k is -2/3, which puts the point behind S. The radii cannot be equal
        // here, since their difference is about g or more.
        const double k = r / (r - r2);
        px[0] = S.x + k * dx;
        py[0] = S.y + k * dy;
        pz[0] = S.z + k * (R.z - S.z);
        n = 1;
    } else {
        // Along the centre line w / (2g) from S, then across by h.
        const double w = r * r - r2 * r2 + f;
        // Subtracting the two circle equations leaves this distance along the centre line. Radii
        // of 5 and 5 with centres 6 apart give 3 along and 4 across. The clamp on h absorbs a
        // radicand that rounding makes slightly negative.
        const double along = w / (2 * g);
        const double h = std::sqrt(std::max(0.0, r * r - along * along));
        const double ux = dx / g;
        const double uy = dy / g;
        const double ax = S.x + along * ux - h * uy;
        const double ay = S.y + along * uy + h * ux;
        const double bx = S.x + along * ux + h * uy;
        const double by = S.y + along * uy - h * ux;
        // The first point is the one with the larger x (the larger y when
        // the centre line is horizontal).
        const bool aFirst = dy < 0 || (dy == 0 && dx >= 0);
        px[0] = aFirst ? ax : bx;
        py[0] = aFirst ? ay : by;
        px[1] = aFirst ? bx : ax;
        py[1] = aFirst ? by : ay;
        pz[0] = pz[1] = S.z + r * (R.z - S.z) / (r + r2);
        n = 2;
    }

    double tThis[2], tOther[2];
    bool counts[2] = {false, false};
    for (int i = 0; i < n; ++i) {
        tThis[i] = ParameterAt(px[i], py[i]);
        tOther[i] = other.ParameterAt(px[i], py[i]);
        counts[i] = unbounded || (!EndsMeetAt(&other, px[i], py[i]) &&
                                  ContainsParameter(tThis[i], kRangeSlack, kRangeSlack) &&
                                  other.ContainsParameter(tOther[i], kRangeSlack, kRangeSlack));
    }
    // Results are reordered through indices, so the computed points and their flags stay in place.
    // With two valid crossings, the one on the same side of the centre line as hintThis is written
    // first.
    int order[2] = {0, 1};
    if (n == 2 && counts[0] && counts[1] && hintThis) {
        const double e = AngleOf(dx, dy);
        const auto side = [&](double x, double y) {
            // The angle is measured from the direction S to R and brought up to zero or more, so
            // values above Pi lie to the right of the centre line.
            double a = AngleOf(x - S.x, y - S.y) - e;
            while (a < 0)
                a += TwoPi;
            return a > Pi;
        };
        if (side(px[0], py[0]) != side(hintThis->x, hintThis->y))
            std::swap(order[0], order[1]);
    }
    int counted = 0;
    for (int k = 0; k < n; ++k) {
        const int i = order[k];
        if (!counts[i])
            continue;
        out.tThis[counted] = tThis[i];
        out.tOther[counted] = tOther[i];
        out.x[counted] = px[i];
        out.y[counted] = py[i];
        out.z[counted] = pz[i];
        ++counted;
    }
    if (counted > 0) {
        // Only the first crossing has its parameters brought near the hints; a second one keeps
        // the values from ParameterAt.
        if (hintThis)
            out.tThis[0] = ParameterNear(out.x[0], out.y[0], hintThis->parameter);
        if (hintOther)
            out.tOther[0] = other.ParameterNear(out.x[0], out.y[0], hintOther->parameter);
    }
    return counted;
}

bool COffsetArc::IsWithin(double x, double y, double distance, double tol) const
{
    if (!centre)
        return false;
    // The point must lie in the ring of half-width m about the circle: radius 10, distance 2 and
    // tol 0.5 admit 8.5 to 11.5 from the centre. Without both ends the ring test alone decides;
    // with them, a point outside the angular range must be near an end.
    const double m = distance - tol;
    const double f = std::hypot(x - centre->x, y - centre->y);
    if (f > radius + m || f < radius - m)
        return false;
    if (!start || !end)
        return true;
    if (ContainsParameter(ParameterAt(x, y), 0, 0))
        return true;
    return Distance(*start, x, y) < m || Distance(*end, x, y) < m;
}

bool COffsetArc::ComesWithin(const COffsetSpan& span, double distance, double tol) const
{
    if (span.kind != kArc)
        return false;
    const auto& other = static_cast<const COffsetArc&>(span);
    if (!centre || !other.centre)
        return false;
    const double m = distance - tol;
    const double r = radius;
    const double r2 = other.radius;
    const OffsetPoint& S = *centre;
    const OffsetPoint& R = *other.centre;
    const double g = std::hypot(R.x - S.x, R.y - S.y);
    // The two differences are the gaps between the full circles when nested and when apart. If
    // either exceeds m, no arcs on them can be close enough, and the costlier tests are skipped.
    if (m < std::abs(r - r2) - g || m < g - (r + r2))
        return false;
    // Concentric; at or below, so that a zero tolerance still sees one centre.
    if (g <= tol)
        return std::abs(r2 - r) < m;
    for (const OffsetPoint* a : {start.get(), end.get()})
        for (const OffsetPoint* b : {other.start.get(), other.end.get()})
            if (a && b && Distance(*a, b->x, b->y) < m)
                return true;
    if (other.start && other.end)
        for (const OffsetPoint* p : {other.start.get(), other.end.get()}) {
            // The radial distance from an end to the circle is the true distance to the arc only
            // where the end's direction falls within the arc, hence both conditions.
            const double o = Distance(*p, S.x, S.y);
            if (r - m < o && o < r + m && ContainsParameter(ParameterOf(p), 0, 0))
                return true;
        }
    if (start && end)
        for (const OffsetPoint* p : {start.get(), end.get()}) {
            const double u = Distance(*p, R.x, R.y);
            if (r2 - m < u && u < r2 + m && other.ContainsParameter(other.ParameterOf(p), 0, 0))
                return true;
        }
    // The nearest and farthest points of each circle along the centre line.
    const double a = ParameterOf(&R);
    // Two full circles are nearest or farthest where the centre line cuts them, at the angle
    // towards the other centre and at the one opposite. A point outside its arc's range is left
    // unset and passed over by the loop below.
    const double b = other.ParameterOf(&S);
    const double tolThis = ParameterTolerance(kSamePoint);
    const double tolOther = other.ParameterTolerance(kSamePoint);
    OffsetPointPtr mine[2];
    OffsetPointPtr theirs[2];
    const double myParameters[2] = {a, a - Pi};
    const double theirParameters[2] = {b, b - Pi};
    for (int i = 0; i < 2; ++i) {
        if (ContainsParameter(myParameters[i], tolThis, tolThis))
            mine[i] = PointAtParameter(myParameters[i]);
        if (other.ContainsParameter(theirParameters[i], tolOther, tolOther))
            theirs[i] = other.PointAtParameter(theirParameters[i]);
    }
    for (const OffsetPointPtr& p : mine)
        for (const OffsetPointPtr& q : theirs)
            if (p && q) {
                const double ex = p->x - q->x;
                const double ey = p->y - q->y;
                if (ex * ex + ey * ey < m * m)
                    return true;
            }
    return false;
}

int IntersectSpans(const COffsetSpan& a, const COffsetSpan* b, bool unbounded,
                   const OffsetPoint* hintA, const OffsetPoint* hintB, SSpanCrossings& out)
{
    if (!b || a.GetRadius() < 0 || b->GetRadius() < 0)
        return 0;
    if (a.kind == b->kind)
        return a.IntersectWith(*b, unbounded, hintA, hintB, out);
    if (a.kind == COffsetSpan::kLine && b->kind == COffsetSpan::kArc)
        return IntersectLineArc(static_cast<const COffsetLine&>(a),
                                static_cast<const COffsetArc&>(*b), unbounded, hintA, hintB,
                                out.tThis, out.tOther, out.x, out.y, out.z);
    // The helper wants the line first, so the hints and the two parameter arrays are exchanged
    // with the spans; tThis still belongs to a and tOther to b.
    if (a.kind == COffsetSpan::kArc && b->kind == COffsetSpan::kLine)
        return IntersectLineArc(static_cast<const COffsetLine&>(*b),
                                static_cast<const COffsetArc&>(a), unbounded, hintB, hintA,
                                out.tOther, out.tThis, out.x, out.y, out.z);
    return 0;
}

bool SpanComesWithin(const COffsetSpan* span, const COffsetSpan* other, double distance, double tol)
{
    if (!span || !other)
        return false;
    if (span->kind == other->kind)
        return span->ComesWithin(*other, distance, tol);
    if (span->kind == COffsetSpan::kLine && other->kind == COffsetSpan::kArc)
        return LineComesWithinArc(static_cast<const COffsetLine&>(*span),
                                  static_cast<const COffsetArc&>(*other), distance, tol);
    // Nearness is symmetric, so exchanging the spans to put the line first needs no other
    // adjustment.
    if (span->kind == COffsetSpan::kArc && other->kind == COffsetSpan::kLine)
        return LineComesWithinArc(static_cast<const COffsetLine&>(*other),
                                  static_cast<const COffsetArc&>(*span), distance, tol);
    return false;
}
