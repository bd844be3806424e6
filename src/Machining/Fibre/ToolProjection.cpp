#include "Machining/Fibre/ToolProjection.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/Fibre/FibreContactSpan.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/Tools/Cutter.h"

// The small helpers of the contact algebra, and its members, are forced in
// line: as calls (some through the library's exported symbols) they cost
// more than their few dozen operations.
namespace {
using Point = Cxyz<double>;

// Reach added to every range test of the projection (mm).
constexpr double kReach = 0.001;
// How much nearer than its bound a facet may still be touched: the
// touching slack of the contact algebra, with room to spare.
constexpr double kLeadSlack = 0.01;
// The same for a ball's capsule, whose touch is the algebra's own first
// contact but for rounding: far above the rounding of both and of the
// float interval ends, far below the lead's slack.
constexpr double kCapsuleLeadSlack = 1e-3;
// The least end a query is staged at: a result must begin short of the
// end, and reach 0.
constexpr double kLeastExpected = 0.02;
// How far short of the expected end the result must begin: float ends and
// the end itself cannot then tie with an end of a facet left out.
constexpr double kExpectedMargin = 0.001;
// How far past the expected facet's touch the first walk goes: past the
// margin, with room for a touch a little later on a neighbouring facet.
constexpr double kExpectedFacetAhead = 0.005;
// How many candidates a query makes room for at once.
constexpr std::size_t kCandidateRoom = 256;
// How many interval ends of solved facets a query makes room for at once.
constexpr std::size_t kEndRoom = 64;
// How many solved facets and intervals a query makes room for at once.
constexpr std::size_t kSolvedRoom = 32;
// How many contacts a facet's projection makes room for at first.
constexpr std::size_t kContactRoom = 32;
// The direction of an end not yet coded, which no code has: its code is
// then its place among the kept ends.
constexpr float kDeferredEnd = -1;
// No candidate's index.
constexpr std::uint32_t kNoCandidate = 0xffffffffu;
// Below this |direction z| a line is horizontal, within it of 1 vertical.
constexpr double kLevelLine = 1e-6;
// An edge this near the axis direction (1 - |u . e|) crosses no row plane.
constexpr double kAlongAxis = 1e-12;
// A slightly negative discriminant of the circle equation is a touch.
constexpr double kTouchingDiscriminant = -1e-6;
// Facets of a smaller squared cross product have no normal.
constexpr double kDegenerateFacet2 = 1e-12;
// A facet whose normal is this near the axis is square to it.
constexpr double kSquareToAxis = 1e-6;
// The normal of a rim contact must not point outward beyond this.
constexpr double kOutwardNormal = 1e-12;
// Squares within these bounds neither underflow nor overflow their roots.
constexpr double kLeastSquare = 1e-200;
constexpr double kMostSquare = 1e200;
// A dot product this far from 0, relative to the sum of its terms' sizes,
// keeps its sign under any rounding of its factors by a few ulps.
constexpr double kSignMargin = 1e-12;

[[gnu::always_inline]] inline Point Unit(const Point& v)
{
    const double length = Length(v);
    return length > 0 ? v / length : v;
}

// Whether Dot(Unit(v), u) is negative. Where |Dot(v, u)| stands far above
// the rounding of both sums and of the unit's quotients (each within a few
// ulps of the sum of the terms' sizes), its own sign answers, and the square
// root and quotients are left to the few contacts that end an interval.
[[gnu::always_inline]] inline bool UnitFacesAway(const Point& v, const Point& u)
{
    const double length2 = LengthSquared(v);
    if (length2 > kLeastSquare && length2 < kMostSquare) {
        const double d = Dot(v, u);
        const double size = std::abs(v.x * u.x) + std::abs(v.y * u.y) + std::abs(v.z * u.z);
        if (size > kLeastSquare && std::abs(d) > kSignMargin * size)
            return d < 0;
    }
    return Dot(Unit(v), u) < 0;
}

Point Along(double t)
{
    return {t, 0, 0};
}

// The roots of a t^2 + b t + c = 0 in order; false without two (a = 0 or a
// negative discriminant).
[[gnu::always_inline]] inline bool QuadraticRoots(double a, double b, double c, double& t1,
                                                  double& t2, double touching = 0)
{
    if (a == 0)
        return false;
    double disc = b * b - 4 * a * c;
    if (disc < 0 && disc > touching)
        disc = 0;
    if (disc < 0)
        return false;
    const double root = std::sqrt(disc);
    t1 = (-b - root) / (2 * a);
    t2 = (-b + root) / (2 * a);
    if (t1 > t2)
        std::swap(t1, t2);
    return true;
}

// The coefficients of g, known to be a quadratic in t, from three values.
template <class G>
[[gnu::always_inline]] inline void QuadraticOf(G g, double& a, double& b, double& c)
{
    const double g0 = g(0.0), g1 = g(1.0), gm = g(-1.0);
    c = g0;
    b = (g1 - gm) / 2;
    a = (g1 + gm) / 2 - g0;
}

// Barycentric test of a point in the facet's plane: both coordinates and
// their sum within [0, 1], widened by the slack.
[[gnu::always_inline]] inline bool InsideFacet(const Point& p, const Point& a, const Point& b,
                                               const Point& c, double slack = 0)
{
    const Point e1 = b - a, e2 = c - a, d = p - a;
    const double d11 = Dot(e1, e1), d12 = Dot(e1, e2), d22 = Dot(e2, e2);
    const double d1 = Dot(d, e1), d2 = Dot(d, e2);
    const double det = d11 * d22 - d12 * d12;
    if (det == 0)
        return false;
    const double beta = (d22 * d1 - d12 * d2) / det;
    const double gamma = (d11 * d2 - d12 * d1) / det;
    return beta >= -slack && gamma >= -slack && beta + gamma <= 1 + slack;
}

// Whether the points' extents across the line and along Z' come within
// the radius of the axis and within low to high.
[[gnu::always_inline]] inline bool InReach(const Point* points, int count, double radius,
                                           double low, double high)
{
    double ylo = points[0].y, yhi = points[0].y, zlo = points[0].z, zhi = points[0].z;
    for (int i = 1; i < count; ++i) {
        ylo = std::min(ylo, points[i].y);
        yhi = std::max(yhi, points[i].y);
        zlo = std::min(zlo, points[i].z);
        zhi = std::max(zhi, points[i].z);
    }
    const double reach = radius + kReach;
    return !(ylo > reach || yhi < -reach || zhi < low - kReach || zlo > high + kReach);
}

// Validity tests of the capsule's touches take this much in hand, and a
// discriminant this far below 0 still touches: a touch on a boundary is
// then counted rather than lost to rounding, and the bound only falls.
constexpr double kCapsuleSlack = 1e-9;
constexpr double kCapsuleDiscriminant = -1e-10;
// Below these a quadratic's leading term, a cross product's square or a
// rate along the line is taken as zero: the element is met, if at all,
// at one of its ends first.
constexpr double kCapsuleLeast = 1e-12;

// The earlier root of a t^2 - 2 b t + c = 0 (a > 0); infinite without one.
[[gnu::always_inline]] inline double EnteringRoot(double a, double b, double c)
{
    double disc = b * b - a * c;
    if (disc < 0) {
        if (disc < kCapsuleDiscriminant)
            return HUGE_VAL;
        disc = 0;
    }
    return (b - std::sqrt(disc)) / a;
}

// The line parameter at which a capsule of the radius about the half-line
// from (t, 0, 0) up the unit axis u (u.y = 0) first touches the triangle:
// its ball or its side first meets a vertex, an edge or, ball first, the
// face. Every touch of the cutter that the capsule is comes at or after
// it, up to rounding; infinite when it never touches. A touch found at or
// before enough ends the search: whether the first touch comes by then is
// all a caller passing it asks. Past limit the answer only has to lie past
// it too.
double CapsuleFirstTouch(const Point& a, const Point& b, const Point& c, double radius,
                         const Point& u, double enough = -HUGE_VAL, double limit = HUGE_VAL)
{
    const double r2 = radius * radius;
    const double ux = u.x;
    const double along = 1 - ux * ux;  // |x - (x . u) u|^2 for x the line's direction
    double first = HUGE_VAL;
    const Point v[3] = {a, b, c};
    // The capsule reaches no farther ahead of its reference point than its
    // radius, the half-line leaning back: an element whose nearest point
    // lies farther than that ahead of the earlier of the touch found and
    // the limit cannot come first, and is passed over.
    const auto beyond = [&](double x) {
        return x - radius > std::min(first, limit) + kCapsuleSlack;
    };
    for (const Point& p : v) {
        if (beyond(p.x))
            continue;
        // The ball: |p - C|^2 = r^2.
        const double side2 = p.y * p.y + p.z * p.z;
        if (side2 <= r2) {
            first = std::min(first, p.x - std::sqrt(r2 - side2));
            if (first <= enough)
                return first;
        }
        // The side: |w|^2 - (w . u)^2 = r^2 for w = p - C, above the centre.
        if (along > kCapsuleLeast) {
            const double pu = Dot(p, u);
            const double t = EnteringRoot(along, p.x - ux * pu, LengthSquared(p) - pu * pu - r2);
            if (t < first && pu - t * ux >= -kCapsuleSlack) {
                first = t;
                if (first <= enough)
                    return first;
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        const Point& p = v[i];
        const Point& q = v[(i + 1) % 3];
        if (beyond(std::min(p.x, q.x)))
            continue;
        const Point d = q - p;
        const double length = Length(d);
        if (length == 0)
            continue;
        const Point e = d / length;
        // The ball on the edge's line, where its foot lies on the edge.
        const double rate = 1 - e.x * e.x;
        if (rate > kCapsuleLeast) {
            const double pe = Dot(p, e);
            const double t = EnteringRoot(rate, p.x - e.x * pe, LengthSquared(p) - pe * pe - r2);
            if (t < first) {
                const double foot = t * e.x - pe;
                if (foot >= -kCapsuleSlack && foot <= length + kCapsuleSlack) {
                    first = t;
                    if (first <= enough)
                        return first;
                }
            }
        }
        // The side on the edge's line: the lines' distance |(p - C) . m| / |m|
        // falls linearly along the line; where it is r, the nearest points
        // must lie on the edge and above the centre.
        const Point m = Cross(u, e);
        const double m2 = LengthSquared(m);
        const double ue = Dot(u, e);
        const double square = 1 - ue * ue;
        if (m2 <= kCapsuleLeast || std::abs(m.x) <= kCapsuleLeast || square <= kCapsuleLeast)
            continue;
        const double pm = Dot(p, m);
        const double reach = radius * std::sqrt(m2);
        const double t = std::min((pm - reach) / m.x, (pm + reach) / m.x);
        if (!(t < first))
            continue;
        const Point w = p - Along(t);
        const double wu = Dot(w, u), we = Dot(w, e);
        const double s = (ue * wu - we) / square;
        const double eta = (wu - ue * we) / square;
        if (s >= -kCapsuleSlack && s <= length + kCapsuleSlack && eta >= -kCapsuleSlack) {
            first = t;
            if (first <= enough)
                return first;
        }
    }
    // The ball on the face's plane, where its touch lies inside the face.
    if (beyond(std::min({a.x, b.x, c.x})))
        return first;
    const Point cross = Cross(b - a, c - a);
    const double c2 = LengthSquared(cross);
    if (c2 > kCapsuleLeast) {
        Point n = cross / std::sqrt(c2);
        if (n.x < 0)
            n = -n;
        if (n.x > kCapsuleLeast) {
            const double t = (Dot(n, a) - radius) / n.x;
            if (t < first && InsideFacet(Along(t) + radius * n, a, b, c, kCapsuleSlack))
                first = t;
        }
    }
    return first;
}

// The point of the triangle nearest to p: a vertex, a point of an edge or
// of the face, by where p lies against the triangle's corner regions.
Point NearestOnTriangle(const Point& p, const Point& a, const Point& b, const Point& c)
{
    const Point ab = b - a, ac = c - a, ap = p - a;
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const Point bp = p - b;
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + (d1 / (d1 - d3)) * ab;
    const Point cp = p - c;
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + (d2 / (d2 - d6)) * ac;
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
    const double sum = va + vb + vc;
    // A triangle of no area has no face region.
    if (!(sum > 0))
        return a;
    return a + ab * (vb / sum) + ac * (vc / sum);
}

// Below this a rate of the capsule's touch equations (the side's along the
// line, the ball's on an edge's line, the side's on it) or the face
// normal's component along the line leaves the touch too little for its
// bound below: the touch's quotients by it could fall short of the bound
// by more than its margin, or the touching discriminant's slack take in a
// band wider than the widening.
constexpr double kBoundLeastRate = 1e-4;
// No triangle wider than this along an axis is bounded: the face's slack,
// relative to its size, then stays far within the widening.
constexpr double kBoundWidestFacet = 100;
// How much the bound's capsule is wider than the ball, and how far short
// the bound is kept of where the plane puts it: far past every slack and
// rounding of CapsuleFirstTouch, which then never finds a touch before it.
constexpr double kBoundWidening = 1e-5;
constexpr double kBoundMargin = 1e-5;
constexpr double kBoundRounding = 1e-12;
// The point a tangent is taken at is kept this far inside where the touch
// is finite, where its slope is bounded.
constexpr double kBoundInside = 0.95;

// The radius of the capsule a bound of the ball's touch is taken for.
double BoundRadius(double radius)
{
    return std::sqrt(radius * radius + kBoundWidening) + kBoundWidening;
}

// A lower bound of CapsuleFirstTouch(a, b, c, radius, u), far cheaper than
// it, for wide the BoundRadius of the radius, where BoundHolds: the line
// parameter at which the capsule first touches a point is x less how far
// ahead the capsule reaches at the point's offset and height, a convex
// function of the point (its sublevel sets are the capsule swept back
// along the line), so that its tangent plane anywhere lies below it, and
// over the triangle the plane's least value is at a vertex. The tangent is
// taken at the triangle's point nearest the ball's centre at near, where a
// touch about there comes from. Infinitely low where none is taken.
[[gnu::always_inline]] inline double TangentTouchBound(const Point& a, const Point& b,
                                                       const Point& c, double wide, const Point& u,
                                                       double near)
{
    const double lean = -u.x, upright = u.z;
    const Point q = NearestOnTriangle(Along(near), a, b, c);
    const double y = std::clamp(q.y, -kBoundInside * wide, kBoundInside * wide);
    const double rho2 = wide * wide - y * y;
    const double rho = std::sqrt(rho2);
    const double z = std::max(q.z, -kBoundInside * rho);
    // Ahead of the reference point the disc of the ball's section reaches
    // up to the knee, the side of the half-line's above it.
    const bool sideways = z > rho * lean;
    const double ahead =
        sideways ? (rho - z * lean) / upright : std::sqrt(std::max(rho2 - z * z, 0.0));
    if (!(ahead > 0))
        return -HUGE_VAL;
    const double t = q.x - ahead;
    const double gy = sideways ? y / (rho * upright) : y / ahead;
    const double gz = sideways ? lean / upright : z / ahead;
    double bound = HUGE_VAL, size = std::abs(t);
    for (const Point& p : {a, b, c}) {
        const double dx = p.x - q.x, dy = gy * (p.y - y), dz = gz * (p.z - z);
        bound = std::min(bound, t + dx + dy + dz);
        size = std::max(size, std::abs(t) + std::abs(dx) + std::abs(dy) + std::abs(dz));
    }
    return bound - kBoundMargin - kBoundRounding * size;
}

// Whether TangentTouchBound holds for the triangle and the axis u of a line
// that does not rise: the capsule is widened past the slacks of the touch,
// and here the rates its quotients divide by are kept from 0, so that
// whatever the touch's rounding, it never comes before the bound.
bool BoundHolds(const Point& a, const Point& b, const Point& c, const Point& u)
{
    const double upright = u.z;
    const double least2 = kBoundLeastRate * kBoundLeastRate;
    if (!(u.x <= 0) || !(upright * upright >= kBoundLeastRate))
        return false;
    const Point v[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const Point d = v[(i + 1) % 3] - v[i];
        const double side2 = d.y * d.y + d.z * d.z, d2 = side2 + d.x * d.x;
        const double ud = u.x * d.x + u.z * d.z;
        if (!(d2 > 0) || !(side2 >= kBoundLeastRate * d2) ||
            !(upright * upright * d.y * d.y >= least2 * d2) ||
            !(d2 - ud * ud >= kBoundLeastRate * d2) ||
            !(std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)}) <= kBoundWidestFacet))
            return false;
    }
    // The face's test reads barycentric coordinates about a, which a
    // sliver's small sine there leaves to rounding.
    const Point cross = Cross(b - a, c - a);
    const double c2 = LengthSquared(cross);
    return cross.x * cross.x >= least2 * c2 &&
           c2 >= kBoundLeastRate * LengthSquared(b - a) * LengthSquared(c - a);
}

bool FinitePoint(const Cxyz<float>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

Point ToDouble(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}
}  // namespace

CCutterProjection::CCutterProjection(const CCutter& cutter, const SProjectionFrame& frame,
                                     const std::pair<double, double>& range,
                                     const Cxyz<double>& origin,
                                     const TArray<std::pair<double, double>>& rowExtents,
                                     const DoubleArray& lows, const DoubleArray& highs)
    : m_cutter(cutter), m_frame(frame), m_range(range), m_origin(origin), m_rowExtents(rowExtents),
      m_lows(lows), m_highs(highs)
{
}

void CCutterProjection::Clear()
{
    m_count = 0;
    m_intervals.clear();
}

void CCutterProjection::AddContact(double t, bool entering, const Point& point, const Point& normal,
                                   std::int32_t index, bool corner)
{
    Keep(t, entering, point, normal, index, corner, false, 0);
}

void CCutterProjection::GrowContacts()
{
    // Grown in steps and never shrunk: the facets of a query share the
    // room, and an append through the container is slow on this path.
    m_contacts.resize(2 * m_count + kContactRoom);
    m_sorted.resize(m_contacts.size());
}

void CCutterProjection::Keep(double t, bool entering, const Point& point, const Point& normal,
                             std::int32_t index, bool corner, bool cone, double slope, bool toUnit)
{
    if (m_count == m_contacts.size())
        GrowContacts();
    // Written field by field: a whole record built on the stack and copied
    // in stalls on its reads of the halves just stored.
    SProjectionContact& contact = m_contacts[m_count++];
    contact.t = t;
    contact.entering = entering;
    contact.point = point;
    contact.normal = normal;
    contact.index = index;
    contact.corner = corner;
    contact.cone = cone;
    contact.toUnit = toUnit;
    contact.slope = slope;
}

Point CCutterProjection::World(const Point& v) const
{
    return v.x * m_frame.x + v.y * m_frame.y + v.z * m_frame.z;
}

void CCutterProjection::EncodeEnd(SCutterContact& out, const SProjectionContact& c) const
{
    const Point normal = c.cone     ? Unit(c.normal + c.slope * Length(c.normal) * m_frame.axis)
                         : c.toUnit ? Unit(c.normal)
                                    : c.normal;
    EncodeContactPoint(out, World(c.point), World(normal), c.index, c.corner, m_cutter);
}

std::pair<double, double> CCutterProjection::BandExtent(std::int32_t k) const
{
    const std::pair<double, double>& below = m_rowExtents[k - 1];
    if (k == static_cast<std::int32_t>(m_rowExtents.size()))
        return {below.first, HUGE_VAL};  // the top cylinder has no upper end
    const std::pair<double, double>& above = m_rowExtents[k];
    return {std::min(below.first, above.first), std::max(below.second, above.second)};
}

Point CCutterProjection::Shift(const Point& p, double height) const
{
    return p - (height - m_cutter.cornerRadius) * m_frame.axis;
}

// The band from row k - 1 to row k, or the top cylinder for k = n, with
// its extent along Z'.
struct SProjectionBand
{
    double h0, rho0, height, slope;
    bool top;
    double radius;  // the larger of its two rows
    double low = 0, high = 0;
    // Less steep against the axis than the line: both roots are contacts.
    bool bothRoots = false;
};

// A facet edge from a to b with its length and, when that is not 0, its
// direction.
struct SProjectionEdge
{
    Point a, b;
    double length = 0;
    Point unit;
};

// One element's contact equation a t^2 + b t + c = 0 along the line, what
// its roots are read with (the vertex or edge start, shifted for a band; a
// band edge's stationary point (s0 + s1 t) / kk, the sphere edge's A . e as
// s0) and, once solved, its roots. A facet's elements are set up first and
// solved together: their square roots and quotients then overlap instead of
// each waiting on the offers before it.
struct SElementQuadratic
{
    // Only live is set at first: the rest is written where it is read, and
    // clearing it all for every element costs more than its algebra.
    bool live = false;
    double a, b, c, t1, t2;
    Point base;
    double s0, s1, kk;
};

namespace {
// The roots of the live equations; one without two (distinct, if asked) is
// no longer live.
[[gnu::always_inline]] inline void SolveQuadratics(SElementQuadratic (&equations)[3], bool distinct)
{
    for (SElementQuadratic& q : equations)
        if (q.live)
            q.live = QuadraticRoots(q.a, q.b, q.c, q.t1, q.t2) && !(distinct && q.t1 == q.t2);
}

SProjectionBand ProjectionBand(const CutterProfile& rows, std::int32_t k)
{
    const auto n = static_cast<std::int32_t>(rows.size());
    const CCutterProfileRow& low = rows[k - 1];
    if (k == n)
        return {low.height, low.radius, 0, 0, true, low.radius};
    const double height = rows[k].height - low.height;
    const double slope = height != 0 ? (rows[k].radius - low.radius) / height : 0;
    return {low.height, low.radius, height, slope, false, std::max(low.radius, rows[k].radius)};
}

// |w|^2 - eta^2 - (rho0 + J eta)^2 with eta = u . w: zero where the point w
// from the band's lower centre lies on its cone.
[[gnu::always_inline]] inline double BandResidual(const Point& w, const Point& u,
                                                  const SProjectionBand& band)
{
    const double eta = Dot(u, w);
    const double rho = band.rho0 + band.slope * eta;
    return LengthSquared(w) - eta * eta - rho * rho;
}
}  // namespace

bool CCutterProjection::MakeBand(std::int32_t k, SProjectionBand& band) const
{
    const CutterProfile& rows = m_cutter.profile;
    if (k < 1 || k > static_cast<std::int32_t>(rows.size()))
        return false;
    band = ProjectionBand(rows, k);
    if (!band.top && band.height == 0)
        return false;
    std::tie(band.low, band.high) = BandExtent(k);
    const Point& u = m_frame.axis;
    band.bothRoots = u.x == 0 || std::abs(band.slope) < std::abs(u.z / u.x);
    return true;
}

namespace {
// Which roots of a band's contact equation count, and as what: unless the
// band is flatter than the line's slope against the axis only one of them
// is a contact.
template <class Offer>
[[gnu::always_inline]] inline void OfferBandRoots(const Point& u, const SProjectionBand& band,
                                                  double t1, double t2, Offer offer)
{
    const double slope = band.slope;
    if (band.bothRoots) {
        offer(t1, true);
        offer(t2, false);
    } else if ((u.x >= 0) == (slope > 0)) {
        offer(t1, false);
    } else {
        offer(t2, true);
    }
}
}  // namespace

void CCutterProjection::BandContact(double t, bool entering, const Point& touch, double base,
                                    double height, double slope, std::int32_t k)
{
    const Point& u = m_frame.axis;
    const Point w = touch - Along(t);
    const double eta = Dot(u, w);
    if (eta < 0 || eta > height)
        return;
    // The normal is only read where the contact ends an interval.
    const Point inward = Along(t) + eta * u - touch;
    Keep(t, entering, w + base * u, inward, k, false, true, slope);
}

void CCutterProjection::VertexBandQuadratic(const Point& vertex, const SProjectionBand& band,
                                            SElementQuadratic& out) const
{
    if (!InReach(&vertex, 1, band.radius, band.low, band.high))
        return;
    const Point& u = m_frame.axis;
    const Point q = Shift(vertex, band.h0);
    // |q - C|^2 - eta^2 = (rho0 + J eta)^2 with eta = u . (q - C), C = (t, 0, 0).
    const auto g = [&](double t) { return BandResidual(q - Along(t), u, band); };
    QuadraticOf(g, out.a, out.b, out.c);
    out.base = q;
    out.live = true;
}

void CCutterProjection::VertexBandOffer(const SProjectionBand& band, std::int32_t k,
                                        const SElementQuadratic& roots)
{
    const double j = band.slope;
    OfferBandRoots(m_frame.axis, band, roots.t1, roots.t2, [&](double t, bool entering) {
        BandContact(t, entering, roots.base, band.h0, band.top ? HUGE_VAL : band.height, j, k);
    });
}

void CCutterProjection::EdgeBandQuadratic(const SProjectionEdge& edge, const SProjectionBand& band,
                                          SElementQuadratic& out) const
{
    const Point ends[2] = {edge.a, edge.b};
    if (!InReach(ends, 2, band.radius, band.low, band.high))
        return;
    const double length = edge.length;
    if (length == 0)
        return;
    const Point& u = m_frame.axis;
    const Point a = Shift(edge.a, band.h0);
    const Point& d = edge.unit;
    const double j = band.slope;
    const double ud = Dot(u, d);
    // The edge point where |w|^2 - eta^2 - (rho0 + J eta)^2 is stationary in
    // s lies at s = (s0 + s1 t) / K.
    const double k2 = 1 + j * j;
    const double kk = 1 - ud * ud * k2;
    if (kk == 0)
        return;
    const double s0 = -Dot(a, d) + ud * Dot(u, a) * k2 + j * ud * band.rho0;
    const double s1 = d.x - ud * u.x * k2;
    const auto at = [&](double t) { return (s0 + s1 * t) / kk; };
    const auto g = [&](double t) { return BandResidual(a + at(t) * d - Along(t), u, band); };
    QuadraticOf(g, out.a, out.b, out.c);
    out.base = a;
    out.s0 = s0;
    out.s1 = s1;
    out.kk = kk;
    out.live = true;
}

void CCutterProjection::EdgeBandOffer(const SProjectionEdge& edge, const SProjectionBand& band,
                                      std::int32_t k, const SElementQuadratic& roots)
{
    const double j = band.slope;
    OfferBandRoots(m_frame.axis, band, roots.t1, roots.t2, [&](double t, bool entering) {
        const double s = (roots.s0 + roots.s1 * t) / roots.kk;
        if (s >= 0 && s <= edge.length)
            BandContact(t, entering, roots.base + s * edge.unit, band.h0,
                        band.top ? HUGE_VAL : band.height, j, k);
    });
}

void CCutterProjection::RingContacts(const Point& vertex, double height, double inner, double outer,
                                     std::int32_t index)
{
    const Point& u = m_frame.axis;
    if (u.x == 0)
        return;
    const Point q = Shift(vertex, height);
    // The vertex lies in the ring's plane: u . (q - C) = 0.
    const double t = Dot(u, q) / u.x;
    const double d2 = LengthSquared(q - Along(t));
    if (d2 < inner * inner || d2 > outer * outer)
        return;
    const Point point = q - Along(t) + height * u;
    Keep(t, true, point, u, index, false, false, 0);
    Keep(t, false, point, u, index, false, false, 0);
}

void CCutterProjection::VertexAnnulusContacts(const Point& vertex, std::int32_t k)
{
    const CutterProfile& rows = m_cutter.profile;
    if (k < 1 || k >= static_cast<std::int32_t>(rows.size()))
        return;
    if (!InReach(&vertex, 1, rows[k].radius, m_rowExtents[k].first, m_rowExtents[k].second))
        return;
    RingContacts(vertex, rows[k].height, rows[k - 1].radius, rows[k].radius, k);
}

void CCutterProjection::EdgeCircleContacts(const SProjectionEdge& edge, std::int32_t k)
{
    const CutterProfile& rows = m_cutter.profile;
    if (k < 0 || k >= static_cast<std::int32_t>(rows.size()))
        return;
    const Point ends[2] = {edge.a, edge.b};
    const double rho = rows[k].radius;
    if (!InReach(ends, 2, rho, m_rowExtents[k].first, m_rowExtents[k].second))
        return;
    const double length = edge.length;
    if (length == 0)
        return;
    const Point& u = m_frame.axis;
    const Point& e = edge.unit;
    const double ue = Dot(u, e);
    if (std::abs(std::abs(ue) - 1) < kAlongAxis || ue == 0)
        return;
    const Point a = Shift(edge.a, rows[k].height);
    // The edge line crosses the circle's plane u . (x - C) = 0 at s(t), and
    // that point lies rho from the centre.
    const auto crossing = [&](double t) { return (u.x * t - Dot(u, a)) / ue; };
    const auto g = [&](double t) {
        return LengthSquared(a + crossing(t) * e - Along(t)) - rho * rho;
    };
    double qa, qb, qc, t1, t2;
    QuadraticOf(g, qa, qb, qc);
    if (!QuadraticRoots(qa, qb, qc, t1, t2, kTouchingDiscriminant))
        return;
    const auto offer = [&](double t, bool entering) {
        const Point centre = Along(t);
        // Of the edge line's two points rho from the centre, the one nearer
        // the circle's plane.
        const Point ac = a - centre;
        const double half = Dot(e, ac);
        const double disc = half * half - (LengthSquared(ac) - rho * rho);
        double s = crossing(t);
        if (disc >= 0) {
            const double root = std::sqrt(disc);
            const double sa = -half - root, sb = -half + root;
            const double da = std::abs(Dot(u, a + sa * e - centre));
            const double db = std::abs(Dot(u, a + sb * e - centre));
            s = da <= db ? sa : sb;
        }
        if (!(s >= 0 && s <= length))
            return;
        const Point touch = a + s * e;
        const Point radial = touch - centre;
        Point normal = Unit(Cross(Cross(radial, u), e));
        if (LengthSquared(normal) == 0)
            normal = u;
        const double nu = Dot(normal, u);
        if (nu < 0 || (nu == 0 && normal.x > 0))
            normal = -normal;
        if (Dot(normal, radial) > kOutwardNormal)
            return;
        Keep(t, entering, radial + rows[k].height * u, normal, k, true, false, 0);
    };
    offer(t1, true);
    offer(t2, false);
}

void CCutterProjection::FacetCircleContacts(const Point& fa, const Point& fb, const Point& fc,
                                            std::int32_t k)
{
    const CutterProfile& rows = m_cutter.profile;
    if (k < 0 || k >= static_cast<std::int32_t>(rows.size()))
        return;
    const Point corners[3] = {fa, fb, fc};
    const double rho = rows[k].radius;
    if (!InReach(corners, 3, rho, m_rowExtents[k].first, m_rowExtents[k].second))
        return;
    const Point& u = m_frame.axis;
    const double h = rows[k].height;
    const Point a = Shift(fa, h), b = Shift(fb, h), c = Shift(fc, h);
    const Point cross = Cross(b - a, c - a);
    if (LengthSquared(cross) < kDegenerateFacet2)
        return;
    Point n = Unit(cross);
    if (n.x < 0)
        n = -n;
    const double nu = Dot(n, u);
    if (n.x == 0 || 1 - std::abs(nu) <= kSquareToAxis)
        return;
    Point w = Unit(n - nu * u);
    if (w.x < 0)
        w = -w;
    const double sigma = Dot(w, n) < 0 ? -1 : 1;
    const Point reach = rho * sigma * w;
    const auto offer = [&](double t, const Point& touch, bool entering) {
        const Point normal = nu > 0 ? n : nu < 0 ? -n : entering ? -n : n;
        if (!InsideFacet(touch, a, b, c) || Dot(touch - Along(t), normal) > 0)
            return;
        Keep(t, entering, touch - Along(t) + h * u, normal, k, true, false, 0);
    };
    const double t1 = Dot(a - reach, n) / n.x;
    offer(t1, Along(t1) + reach, true);
    const double t2 = Dot(a + reach, n) / n.x;
    offer(t2, Along(t2) - reach, false);
}

void CCutterProjection::VertexSphereQuadratic(const Point& q, double r,
                                              SElementQuadratic& out) const
{
    if (!InReach(&q, 1, r, -r, r))
        return;
    // |q - C| = r.
    out.a = 1;
    out.b = -2 * q.x;
    out.c = LengthSquared(q) - r * r;
    out.live = true;
}

void CCutterProjection::VertexSphereOffer(const Point& q, double r, const SElementQuadratic& roots)
{
    const Point& u = m_frame.axis;
    const auto offer = [&](double t, bool entering) {
        const Point outward = Along(t) - q;
        if (UnitFacesAway(outward, u))
            return;  // the upper half lies inside the shank
        Keep(t, entering, q - Along(t) + r * u, outward, 0, true, false, 0, true);
    };
    offer(roots.t1, true);
    offer(roots.t2, false);
}

void CCutterProjection::EdgeSphereQuadratic(const SProjectionEdge& edge, double r,
                                            SElementQuadratic& out) const
{
    const Point ends[2] = {edge.a, edge.b};
    if (!InReach(ends, 2, r, -r, r))
        return;
    if (edge.length == 0)
        return;
    const Point& a = edge.a;
    const Point& e = edge.unit;
    // |P|^2 - (P . e)^2 = r^2 for P = A - C.
    const double ae = Dot(a, e);
    out.a = 1 - e.x * e.x;
    out.b = -2 * a.x + 2 * e.x * ae;
    out.c = LengthSquared(a) - ae * ae - r * r;
    out.s0 = ae;
    out.live = true;
}

void CCutterProjection::EdgeSphereOffer(const SProjectionEdge& edge, double r,
                                        const SElementQuadratic& roots)
{
    const Point& a = edge.a;
    const Point& e = edge.unit;
    const double ae = roots.s0;
    const Point& u = m_frame.axis;
    const auto offer = [&](double t, bool entering) {
        const double s = e.x * t - ae;
        if (!(s >= 0 && s <= edge.length))
            return;
        const Point foot = a + s * e;
        const Point outward = Along(t) - foot;
        if (UnitFacesAway(outward, u))
            return;
        Keep(t, entering, foot - Along(t) + r * u, outward, 0, true, false, 0, true);
    };
    offer(roots.t1, true);
    offer(roots.t2, false);
}

void CCutterProjection::FacetSphereContacts(const Point& a, const Point& b, const Point& c,
                                            double r)
{
    const Point corners[3] = {a, b, c};
    if (!InReach(corners, 3, r, -r, r))
        return;
    const Point cross = Cross(b - a, c - a);
    if (LengthSquared(cross) < kDegenerateFacet2)
        return;
    Point n = Unit(cross);
    if (n.x < 0)
        n = -n;
    if (n.x == 0)
        return;
    const Point& u = m_frame.axis;
    const auto offer = [&](double t, const Point& normal, bool entering) {
        const Point touch = Along(t) - r * normal;
        if (Dot(normal, u) < 0 || !InsideFacet(touch, a, b, c))
            return;
        Keep(t, entering, touch - Along(t) + r * u, normal, 0, true, false, 0);
    };
    // n . (C - a) = -r and +r.
    offer((Dot(n, a) - r) / n.x, -n, true);
    offer((Dot(n, a) + r) / n.x, n, false);
}

void CCutterProjection::BandContacts(const Point (&v)[3], const SProjectionEdge (&edges)[3],
                                     const SProjectionBand& band, std::int32_t k)
{
    SElementQuadratic vertexRoots[3], edgeRoots[3];
    for (int e = 0; e < 3; ++e)
        VertexBandQuadratic(v[e], band, vertexRoots[e]);
    for (int e = 0; e < 3; ++e)
        EdgeBandQuadratic(edges[e], band, edgeRoots[e]);
    SolveQuadratics(vertexRoots, true);
    SolveQuadratics(edgeRoots, false);
    for (const SElementQuadratic& roots : vertexRoots)
        if (roots.live)
            VertexBandOffer(band, k, roots);
    for (int e = 0; e < 3; ++e)
        if (edgeRoots[e].live)
            EdgeBandOffer(edges[e], band, k, edgeRoots[e]);
}

void CCutterProjection::SphereContacts(const Point (&v)[3], const SProjectionEdge (&edges)[3],
                                       double r)
{
    SElementQuadratic vertexRoots[3], edgeRoots[3];
    for (int e = 0; e < 3; ++e)
        VertexSphereQuadratic(v[e], r, vertexRoots[e]);
    for (int e = 0; e < 3; ++e)
        EdgeSphereQuadratic(edges[e], r, edgeRoots[e]);
    SolveQuadratics(vertexRoots, false);
    SolveQuadratics(edgeRoots, false);
    for (int e = 0; e < 3; ++e)
        if (vertexRoots[e].live)
            VertexSphereOffer(v[e], r, vertexRoots[e]);
    for (int e = 0; e < 3; ++e)
        if (edgeRoots[e].live)
            EdgeSphereOffer(edges[e], r, edgeRoots[e]);
    FacetSphereContacts(v[0], v[1], v[2], r);
}

bool CCutterProjection::ProjectFacet(const Point& a, const Point& b, const Point& c,
                                     const Cxyz<float>& p1, const Cxyz<float>& p2,
                                     const Cxyz<float>& p3)
{
    const CutterProfile& rows = m_cutter.profile;
    const auto n = static_cast<std::int32_t>(rows.size());
    if (n == 0)
        return false;
    const double dmin = std::min({a.z, b.z, c.z});
    const double dmax = std::max({a.z, b.z, c.z});
    const bool ball = m_cutter.kind == kCutterBall;
    const Point v[3] = {a, b, c};
    // Every element of the cutter meets the same edges: their lengths and
    // directions are taken once.
    SProjectionEdge edges[3] = {{a, b, 0, {}}, {b, c, 0, {}}, {c, a, 0, {}}};
    for (SProjectionEdge& edge : edges) {
        edge.length = Length(edge.b - edge.a);
        if (edge.length != 0)
            edge.unit = (edge.b - edge.a) / edge.length;
    }
    bool stopped = false;
    for (std::int32_t i = n; i >= 1; --i) {
        if (dmax < m_lows[std::min(i, n - 1)] - kReach || (i < n && dmin > m_highs[i] + kReach)) {
            stopped = true;
            break;
        }
        SProjectionBand band;
        if ((i == n || rows[i - 1].height != rows[i].height) && MakeBand(i, band))
            BandContacts(v, edges, band, i);
        const std::int32_t k = i - 1;
        if (ball && k == 0)
            continue;
        if (k >= 1 && rows[k].height == rows[k - 1].height)
            for (const Point& p : v)
                VertexAnnulusContacts(p, k);
        for (const SProjectionEdge& edge : edges)
            EdgeCircleContacts(edge, k);
        FacetCircleContacts(a, b, c, k);
    }
    if (!stopped && ball) {
        SphereContacts(v, edges, m_cutter.cornerRadius);
    } else if (!stopped && rows[0].height == 0 && rows[0].radius > 0) {
        // A flat bottom: a vertex met inside the disc touches no circle or
        // band, so the disc itself is tested.
        for (const Point& p : v)
            if (InReach(&p, 1, rows[0].radius, m_rowExtents[0].first, m_rowExtents[0].second))
                RingContacts(p, 0, 0, rows[0].radius, 0);
    }
    return AddContactPointsToFibre(p1, p2, p3);
}

bool CCutterProjection::AddContactPointsToFibre(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                                const Cxyz<float>& p3)
{
    if (m_count == 0)
        return false;
    // A stable insertion sort of their places: a facet gives a handful of
    // contacts, and a library stable sort would take a buffer from the
    // system heap for each.
    const auto before = [this](std::uint32_t x, std::uint32_t y) {
        const SProjectionContact &cx = m_contacts[x], &cy = m_contacts[y];
        if (cx.t != cy.t)
            return cx.t < cy.t;
        return cx.entering && !cy.entering;
    };
    const std::size_t count = m_count;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t j = i;
        for (; j > 0 && before(i, m_sorted[j - 1]); --j)
            m_sorted[j] = m_sorted[j - 1];
        m_sorted[j] = i;
    }
    const auto contact = [this](std::size_t i) -> const SProjectionContact& {
        return m_contacts[m_sorted[i]];
    };
    const auto warn = [](const char* text) {
        CLogFilePtr(kLogWarning, GetThreadLogContext()).AppendText(text);
    };
    if (count == 1)
        warn("CCutterProjection::AddContactPointsToFibre: Only one contact point found.");
    if (!contact(0).entering)
        warn("CCutterProjection::AddContactPointsToFibre: First contact point is a hi.");
    if (contact(count - 1).entering)
        warn("CCutterProjection::AddContactPointsToFibre: Last contact point is a lo.");
    const auto close = [&](std::size_t s, std::size_t e) {
        const SFibreInterval interval = IntervalFromContacts(contact(s), contact(e));
        if (interval.low < interval.high)
            m_intervals.Add(interval);
    };
    std::size_t start = 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (contact(i - 1).entering || !contact(i).entering)
            continue;
        const double mid = (contact(i - 1).t + contact(i).t) / 2;
        if (CollidesAt(p1, p2, p3, mid))
            continue;  // the gap is not real
        close(start, i - 1);
        start = i;
    }
    close(start, count - 1);
    return !m_intervals.empty();
}

bool CCutterProjection::CollidesAt(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                   const Cxyz<float>& p3, double t) const
{
    // The cutter stands at the line point with its tip r below; any element
    // of the facet that would lift it lies inside the cutter.
    const Point centre = m_origin + t * m_frame.x;
    const double start = centre.z - m_cutter.cornerRadius;
    CToolDropPos drop;
    drop.X = centre.x;
    drop.Y = centre.y;
    drop.TipZ = start;
    drop.ContactPoint = {centre.x, centre.y, start};
    drop.Cutter = &m_cutter;
    const auto lifted = [&] { return drop.TipZ > start; };
    for (const Cxyz<float>* p : {&p1, &p2, &p3}) {
        drop.DropOnVertex(*p, 0, 0);
        if (lifted())
            return true;
    }
    drop.DropOnFacetPlane(p1, p2, p3, 0);
    if (lifted())
        return true;
    drop.DropOnEdge(p1, p2, 0);
    drop.DropOnEdge(p2, p3, 0);
    drop.DropOnEdge(p3, p1, 0);
    return lifted();
}

SFibreInterval CCutterProjection::IntervalFromContacts(const SProjectionContact& c1,
                                                       const SProjectionContact& c2)
{
    SFibreInterval interval;
    const auto first = static_cast<float>(m_range.first);
    const auto last = static_cast<float>(m_range.second);
    // Clamped before narrowing: a parameter from a near-degenerate quadratic
    // can lie beyond what a float holds, and such an end is cut anyway.
    interval.low = static_cast<float>(std::clamp(c1.t, m_range.first - 1, m_range.second + 1));
    interval.high = static_cast<float>(std::clamp(c2.t, m_range.first - 1, m_range.second + 1));
    const auto end = [this](SCutterContact& out, const SProjectionContact& c) {
        if (!m_deferCodes) {
            EncodeEnd(out, c);
            return;
        }
        out = {kDeferredEnd, static_cast<std::uint32_t>(m_ends.size())};
        m_ends.push_back(c);
    };
    if (interval.low < first) {
        interval.low = first;
        interval.lowContact.code = kNoContactCode;
    } else {
        end(interval.lowContact, c1);
    }
    if (last < interval.high) {
        interval.high = last;
        interval.highContact.code = kNoContactCode;
    } else {
        end(interval.highContact, c2);
    }
    return interval;
}

void CCutterProjection::DeferCodes()
{
    m_deferCodes = true;
    m_ends.clear();
    // Room for the ends of a query's solved facets as a rule.
    m_ends.reserve(kEndRoom);
}

void CCutterProjection::ResolveCodes(ProjectionIntervalList& intervals)
{
    if (!m_deferCodes)
        return;
    for (SFibreInterval& interval : intervals)
        for (SCutterContact* code : {&interval.lowContact, &interval.highContact})
            if (code->direction == kDeferredEnd && code->code < m_ends.size())
                EncodeEnd(*code, m_ends[code->code]);
    m_deferCodes = false;
    m_ends.clear();
}

void SProjectionRoom::Exchange(CToolProjectPos& query)
{
    rowExtents.swap(query.rowExtents);
    lows.swap(query.lows);
    highs.swap(query.highs);
    intervals.swap(query.intervals);
    candidates.swap(query.m_candidates);
    order.swap(query.m_order);
    touched.swap(query.m_touched);
    solved.swap(query.m_solved);
    solvedIntervals.swap(query.m_solvedIntervals);
    CCutterProjection& facet = query.m_facet;
    contacts.swap(facet.m_contacts);
    sorted.swap(facet.m_sorted);
    ends.swap(facet.m_ends);
    facetIntervals.swap(facet.m_intervals);
}

CToolProjectPos::CToolProjectPos(const CCutter& cutter, const Point& dir, const Point& origin,
                                 const std::pair<double, double>& range, double floor, float top,
                                 SProjectionRoom* room)
    : cutter(cutter), origin(origin), range(range), floor(floor), m_top(top), m_end(range.second),
      m_room(room)
{
    if (m_room != nullptr) {
        // The last query's contents, not its room, are dropped. The facet's
        // contacts and their order are room only: a facet reads no more of
        // them than it wrote.
        SProjectionRoom& lent = *m_room;
        lent.rowExtents.clear();
        lent.lows.clear();
        lent.highs.clear();
        lent.intervals.clear();
        lent.candidates.clear();
        lent.order.clear();
        lent.touched.clear();
        lent.solved.clear();
        lent.solvedIntervals.clear();
        lent.ends.clear();
        lent.facetIntervals.clear();
        lent.Exchange(*this);
    }
    horizontal = std::abs(dir.z) < kLevelLine;
    direction = dir;
    if (horizontal) {
        const Point plan = Unit({dir.x, dir.y, 0});
        direction = plan;
    }
    frame.x = Unit(direction);
    frame.y = Unit({-frame.x.y, frame.x.x, 0});
    frame.z = Unit(Cross(frame.x, frame.y));
    frame.axis = Unit({frame.x.z, frame.y.z, frame.z.z});
    const CutterProfile& rows = cutter.profile;
    rmax = rows.empty() ? 0 : rows.back().radius;
    const double r = cutter.cornerRadius;

    AimBox(range.second);

    const double zz = frame.z.z;
    const double xz = std::abs(frame.x.z);
    lowestExtent = -r;
    double running = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const double centre = (rows[k].height - r) * zz;
        const double lo = centre - xz * rows[k].radius;
        const double hi = centre + xz * rows[k].radius;
        rowExtents.emplace_back(lo, hi);
        // Row 0 reaches down to the ball's bottom, or for other cutters to
        // its own circle's extent, which lies lower on a steep line: a facet
        // there still meets the bottom.
        const double low = k == 0 ? std::min(-r, lo) : lo;
        running = k == 0 ? low : std::min(running, low);
        lows.push_back(running);
        highs.push_back(k == 0 ? r : hi);
        lowestExtent = std::min(lowestExtent, lo);
    }
    // Along the line a point of the cutter at radius rho and height h above
    // the reference lies at most rho |X_plan| + h X.z ahead; over the
    // profile's cones that is greatest at a row, below row 0 at most r |X.z|
    // above the row's own; the shaft above the last row rises without end.
    const double rise = frame.x.z;
    if (!rows.empty() && rise <= 0) {
        const double plan = std::sqrt(std::max(0.0, 1 - rise * rise));
        m_lead = rows[0].radius * plan - r * rise;
        for (const CCutterProfileRow& row : rows)
            m_lead = std::max(m_lead, row.radius * plan + (row.height - r) * rise);
        // Rows and the cones between them lie within their farthest row of
        // the half-line: above the reference point by their radius, below it
        // by their distance from it; the ball's sphere by its radius.
        double reach2 = cutter.kind == kCutterBall ? r * r : 0;
        for (const CCutterProfileRow& row : rows) {
            const double below = std::max(0.0, r - row.height);
            reach2 = std::max(reach2, row.radius * row.radius + below * below);
        }
        m_reach = std::sqrt(reach2) + kReach;
    }
    m_capsule = cutter.kind == kCutterBall && rows.size() == 1 && rows[0].radius == r &&
                rows[0].height == r && r > 0;
}

CToolProjectPos::~CToolProjectPos()
{
    if (m_room != nullptr)
        m_room->Exchange(*this);
}

void CToolProjectPos::AimBox(double end)
{
    m_end = end;
    const Point e0 = origin + range.first * direction;
    const Point e1 = origin + end * direction;
    const double reach = rmax + tolerance;
    box[0] = static_cast<float>(std::min(e0.x, e1.x) - reach);
    box[1] = static_cast<float>(std::max(e0.x, e1.x) + reach);
    box[2] = static_cast<float>(std::min(e0.y, e1.y) - reach);
    box[3] = static_cast<float>(std::max(e0.y, e1.y) + reach);
    box[4] = static_cast<float>(std::min(e0.z, e1.z) - cutter.cornerRadius - tolerance);
    box[5] = static_cast<float>(std::max({e0.z, e1.z, static_cast<double>(m_top)}) + tolerance);
}

double CToolProjectPos::Project(const IProjectionSurfaces& surfaces, LiveWorkUnit& unit)
{
    const double r = cutter.cornerRadius;
    if (std::abs(std::abs(direction.z) - 1) < kLevelLine) {
        const double start = origin.z - r - std::abs(direction.z) * range.second;
        const SProjectionDrop drop = surfaces.DropCutter(cutter, origin.x, origin.y, start);
        resultX = origin.x;
        resultY = origin.y;
        resultTipHeight = std::max(drop.tipHeight, floor);
        if (drop.touched)
            EncodeContactPoint(resultContact, drop.point, drop.normal, drop.index, drop.corner,
                               cutter);
        else
            resultContact = {0, kNoContactCode};
        resultParameter = origin.z - r - resultTipHeight;
        return resultParameter;
    }
    // Facets touched only past the expected end cannot move a result that
    // lies before it: taken first as far as that end, they are taken again
    // over the whole line only when the result does not lie there.
    double expected = std::max(m_expected, kLeastExpected);
    // A result lies at the expected facet's touch as a rule, however far
    // that lies past the neighbour's: the first walk reaches it.
    m_expectedTouch = HUGE_VAL;
    if (m_expectedFacet && m_capsule && !horizontal && std::isfinite(m_lead)) {
        const SProjectionFacet& f = *m_expectedFacet;
        // Any touch by the expected end answers; only one past it is
        // worked out in full.
        m_expectedTouch = CapsuleFirstTouch(Local(f.corner[0]), Local(f.corner[1]),
                                            Local(f.corner[2]), r, frame.axis, expected);
        if (std::isfinite(m_expectedTouch) && m_expectedTouch > expected)
            expected = m_expectedTouch + kExpectedFacetAhead;
    }
    if (!horizontal && std::isfinite(m_lead) && expected < range.second) {
        AimBox(expected);
        CollectAndSolve(surfaces, unit);
        if (Settled())
            return Finish();
        intervals.clear();
        AimBox(range.second);
    }
    CollectAndSolve(surfaces, unit);
    return Finish();
}

double CToolProjectPos::Finish()
{
    m_facet.ResolveCodes(intervals);
    TakeFirstContact();
    return 0;
}

bool CToolProjectPos::Settled() const
{
    // The interval the result is taken from (see TakeFirstContact) must
    // reach 0 and begin short of the end, where no facet left out can
    // begin an interval, join one or give an end.
    const SFibreInterval* first = FirstReachingZero();
    return first && first->low < static_cast<float>(m_end - kExpectedMargin);
}

const SFibreInterval* CToolProjectPos::FirstReachingZero() const
{
    for (const SFibreInterval& interval : intervals)
        if (interval.high >= 0)
            return &interval;
    return nullptr;
}

void CToolProjectPos::CollectAndSolve(const IProjectionSurfaces& surfaces, LiveWorkUnit& unit)
{
    m_keepFacets = true;
    m_candidates.clear();
    // Room for what a query keeps as a rule: growing from nothing copies
    // the candidates over and over.
    m_candidates.reserve(kCandidateRoom);
    const bool filed = surfaces.VisitFiledFacets(*this);
    const std::int32_t count = surfaces.AreaCount();
    for (std::int32_t area = 0; area < count; ++area) {
        if (filed && surfaces.AreaFiled(area)) {
            unit.SetProgress(static_cast<float>(area + 1) / static_cast<float>(count));
            continue;
        }
        float areaBox[6];
        const bool boxed = surfaces.AreaBox(area, areaBox);
        if (!boxed || !(areaBox[0] > box[1] || areaBox[1] < box[0] || areaBox[2] > box[3] ||
                        areaBox[3] < box[2] || areaBox[4] > box[5] || areaBox[5] < box[4]))
            surfaces.VisitAreaFacets(area, *this);
        unit.SetProgress(static_cast<float>(area + 1) / static_cast<float>(count));
    }
    m_keepFacets = false;
    // Only the ends the merged intervals keep are ever read: the facets'
    // ends are coded once the solving is over, and only those.
    if (!horizontal)
        m_facet.DeferCodes();
    SolveNearestFirst();
}

void CToolProjectPos::VisitFacet(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                 const Cxyz<float>& p3)
{
    // The box first, as most facets the walk hands on miss it; one that is
    // not finite is refused after it whatever the box test made of it.
    if (!MissesBox(FacetBounds(p1, p2, p3)))
        VisitBoxedFacet(p1, p2, p3);
}

void CToolProjectPos::VisitBoxedFacet(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                      const Cxyz<float>& p3)
{
    if (!FinitePoint(p1) || !FinitePoint(p2) || !FinitePoint(p3))
        return;
    // The side offsets first: a facet beside the line needs nothing more.
    const Point d1 = ToDouble(p1) - origin, d2 = ToDouble(p2) - origin, d3 = ToDouble(p3) - origin;
    const double y1 = Dot(frame.y, d1), y2 = Dot(frame.y, d2), y3 = Dot(frame.y, d3);
    const double reach = rmax + tolerance;
    if (std::max(std::max(y1, y2), y3) < -reach || std::min(std::min(y1, y2), y3) > reach)
        return;
    const double z1 = Dot(frame.z, d1), z2 = Dot(frame.z, d2), z3 = Dot(frame.z, d3);
    if (std::max(std::max(z1, z2), z3) < lowestExtent - tolerance)
        return;
    const double x1 = Dot(frame.x, d1), x2 = Dot(frame.x, d2), x3 = Dot(frame.x, d3);
    const Point a{x1, y1, z1}, b{x2, y2, z2}, c{x3, y3, z3};
    if (m_keepFacets) {
        const double touch = m_reach > 0 ? EarliestTouch(a, b, c) : -HUGE_VAL;
        // Touched past the line's end, if at all: no interval comes of it.
        if (touch > m_end + kLeadSlack)
            return;
        m_candidates.push_back({p1, p2, p3, std::min(std::min(x1, x2), x3) - m_lead, touch});
        return;
    }
    SolveFacet(a, b, c, p1, p2, p3);
}

Cxyz<double> CToolProjectPos::Local(const Cxyz<float>& p) const
{
    const Point d = ToDouble(p) - origin;
    return {Dot(frame.x, d), Dot(frame.y, d), Dot(frame.z, d)};
}

double CToolProjectPos::EarliestTouch(const Point& a, const Point& b, const Point& c) const
{
    // A facet point at lateral offset y lies within m_reach of the
    // half-line only if, in the vertical plane of the line, it lies within
    // rho = sqrt(m_reach^2 - y^2) of the half-line's trace there; that
    // reaches ahead of the reference point, at height z, by L(z): the disc
    // sqrt(rho^2 - z^2) up to where the half-line's side takes over, then
    // the side, falling linearly as the half-line leans back.
    const double ylo = std::min({a.y, b.y, c.y}), yhi = std::max({a.y, b.y, c.y});
    const double dy = ylo > 0 ? ylo : yhi < 0 ? -yhi : 0;
    const double rho2 = m_reach * m_reach - dy * dy;
    if (rho2 <= 0)
        return HUGE_VAL;
    const double rho = std::sqrt(rho2);
    if (std::max({a.z, b.z, c.z}) < -rho)
        return HUGE_VAL;
    const double lean = -frame.x.z;  // >= 0: the line does not rise
    const double upright = frame.z.z;
    const double knee = rho * lean;
    const auto reach = [&](double z) {
        return z > knee ? (rho - z * lean) / upright : std::sqrt(std::max(rho2 - z * z, 0.0));
    };
    // x - L(z) is convex (L is concave), so it lies above its tangent plane
    // at any height inside the disc; the plane's least value over the facet
    // is at a vertex. The tangent is taken where the bound is least among
    // the vertices, kept off the disc's lower pole; unless kept off, L there
    // is the vertex's own.
    const Point v[3] = {a, b, c};
    double z0 = 0, best = HUGE_VAL, l0 = 0;
    bool taken = false;
    for (const Point& p : v) {
        if (p.z < -rho)
            continue;
        const double l = reach(p.z);
        const double value = p.x - l;
        if (value < best) {
            best = value;
            z0 = p.z;
            l0 = l;
            taken = true;
        }
    }
    const double pole = -0.9 * rho;
    if (!taken || z0 < pole) {
        z0 = std::max(z0, pole);
        l0 = reach(z0);
    }
    const double slope = z0 > knee ? -lean / upright : l0 > 0 ? -z0 / l0 : 0;
    double bound = HUGE_VAL;
    for (const Point& p : v)
        bound = std::min(bound, p.x - l0 - slope * (p.z - z0));
    return bound;
}

double CToolProjectPos::CapsuleTouch(const Point& a, const Point& b, const Point& c) const
{
    return CapsuleFirstTouch(a, b, c, cutter.cornerRadius, frame.axis);
}

bool CToolProjectPos::CapsuleTouchesBy(const Point& a, const Point& b, const Point& c,
                                       double reach) const
{
    return !(CapsuleFirstTouch(a, b, c, cutter.cornerRadius, frame.axis, reach) > reach);
}

double CToolProjectPos::CapsuleTouchBound(const Point& a, const Point& b, const Point& c,
                                          double near) const
{
    if (!std::isfinite(near) || !BoundHolds(a, b, c, frame.axis))
        return -HUGE_VAL;
    return TangentTouchBound(a, b, c, BoundRadius(cutter.cornerRadius), frame.axis, near);
}

void CToolProjectPos::SolveNearestFirst()
{
    // The result is the low end of the first interval reaching 0 or
    // beyond. A facet first touched past that low end can neither lower it
    // nor join an interval before it.
    const auto low = [this] {
        const SFibreInterval* first = FirstReachingZero();
        return first ? static_cast<double>(first->low) : HUGE_VAL;
    };
    const auto solve = [this](const SCandidate& facet) {
        SolveFacet(Local(facet.p1), Local(facet.p2), Local(facet.p3), facet.p1, facet.p2, facet.p3);
    };
    if (!std::isfinite(m_lead)) {
        for (const SCandidate& facet : m_candidates)
            solve(facet);
        m_candidates.clear();
        return;
    }
    const auto before = [](const SOrderKey& x, const SOrderKey& y) {
        return x.bound < y.bound || (x.bound == y.bound && x.index < y.index);
    };
    // Sized once and filled in place: one growth, not one per key.
    m_order.resize(m_candidates.size());
    if (horizontal) {
        // A level facet is passed over when an interval covers its reach,
        // so the order of the lead and the walk is kept as it stands.
        for (std::uint32_t i = 0; i < m_candidates.size(); ++i)
            m_order[i] = {m_candidates[i].first, i};
        std::sort(m_order.begin(), m_order.end(), before);
        for (const SOrderKey& key : m_order) {
            const SCandidate& facet = m_candidates[key.index];
            if (facet.first > low() + kLeadSlack)
                break;
            if (facet.touch > low() + kLeadSlack)
                continue;
            solve(facet);
        }
        m_candidates.clear();
        return;
    }
    m_solved.clear();
    m_solvedIntervals.clear();
    // Room for what a query solves as a rule: grown from nothing, each of
    // these takes several blocks of the heap a query.
    m_solved.reserve(kSolvedRoom);
    m_solvedIntervals.reserve(kSolvedRoom);
    intervals.reserve(kSolvedRoom);
    const auto solveAt = [this](std::uint32_t index, const Point& a, const Point& b,
                                const Point& c) {
        const SCandidate& facet = m_candidates[index];
        const auto begin = static_cast<std::uint32_t>(m_solvedIntervals.size());
        ++m_facetsSolved;
        m_facet.Clear();
        const bool gave = m_facet.ProjectFacet(a, b, c, facet.p1, facet.p2, facet.p3);
        if (gave)
            for (const SFibreInterval& interval : m_facet.Intervals()) {
                intervals.Add(interval);
                m_solvedIntervals.push_back(interval);
            }
        if (m_solvedIntervals.size() > begin)
            m_solved.push_back(
                {index, begin, static_cast<std::uint32_t>(m_solvedIntervals.size())});
    };
    const auto local = [this](std::uint32_t index, Point& a, Point& b, Point& c) {
        const SCandidate& facet = m_candidates[index];
        a = Local(facet.p1), b = Local(facet.p2), c = Local(facet.p3);
    };
    for (std::uint32_t i = 0; i < m_candidates.size(); ++i)
        m_order[i] = {std::max(m_candidates[i].first, m_candidates[i].touch), i};
    if (m_capsule) {
        // A ball of one row is its capsule, and where that first touches a
        // facet is where the algebra's first contact on it lies: facets are
        // solved by that touch, least first, so that the low end falls at
        // once and no facet touched past it is solved on the way there. A
        // touch is taken once no facet already taken comes before the
        // facet's bound, which the touch never lies short of. A facet
        // touched past the low end is dropped: the low end only falls.
        const auto after = [&before](const SOrderKey& x, const SOrderKey& y) {
            return before(y, x);
        };
        std::make_heap(m_order.begin(), m_order.end(), after);
        const double wide = BoundRadius(cutter.cornerRadius);
        auto untaken = m_order.end();
        m_touched.clear();
        const std::uint32_t least = m_order.empty() ? kNoCandidate : m_order.front().index;
        bool leastSolved = false;
        // The expected facet, when the capsule touches it, is solved first:
        // as a rule it gives the result, and the low end falls at once. A
        // facet touched past the final low end cannot move the result, so
        // solving it early changes nothing.
        const std::uint32_t expected = ExpectedCandidate();
        if (expected != kNoCandidate) {
            Point a, b, c;
            local(expected, a, b, c);
            solveAt(expected, a, b, c);
        } else if (untaken != m_order.begin()) {
            // Else the least bound is solved first, touched or not, as by
            // their bounds: what its facet gives stays in the intervals.
            std::pop_heap(m_order.begin(), untaken, after);
            --untaken;
            Point a, b, c;
            local(untaken->index, a, b, c);
            solveAt(untaken->index, a, b, c);
            leastSolved = true;
        }
        for (;;) {
            const double reach = low() + kCapsuleLeadSlack;
            while (untaken != m_order.begin() && m_order.front().bound <= reach &&
                   (m_touched.empty() || !before(m_touched.front(), m_order.front()))) {
                std::pop_heap(m_order.begin(), untaken, after);
                --untaken;
                if (untaken->index == expected)
                    continue;
                Point a, b, c;
                local(untaken->index, a, b, c);
                // Most facets that come this far are touched past the reach
                // all the same: the bound, far cheaper, spares them the search.
                if (std::isfinite(reach) &&
                    TangentTouchBound(a, b, c, wide, frame.axis, reach) > reach &&
                    BoundHolds(a, b, c, frame.axis))
                    continue;
                double touch =
                    CapsuleFirstTouch(a, b, c, cutter.cornerRadius, frame.axis, -HUGE_VAL, reach);
                // A touch the capsule cannot place is solved whenever reached.
                if (std::isnan(touch))
                    touch = -HUGE_VAL;
                if (!(touch > reach)) {
                    m_touched.push_back({touch, untaken->index});
                    std::push_heap(m_touched.begin(), m_touched.end(), after);
                }
            }
            if (m_touched.empty() || m_touched.front().bound > reach)
                break;
            std::pop_heap(m_touched.begin(), m_touched.end(), after);
            const std::uint32_t index = m_touched.back().index;
            m_touched.pop_back();
            Point a, b, c;
            local(index, a, b, c);
            solveAt(index, a, b, c);
            leastSolved = leastSolved || index == least;
        }
        // With no interval reaching 0 every facet the capsule touches was
        // solved; the least bound, solved first without an expected facet,
        // is solved as well, so that the same intervals come out.
        if (!leastSolved && least != kNoCandidate && FirstReachingZero() == nullptr) {
            Point a, b, c;
            local(least, a, b, c);
            solveAt(least, a, b, c);
        }
    } else if (!m_order.empty()) {
        // Solved by their bound (the larger of the lead and the touch), least
        // first, the low end falls soonest, and the first bound past it ends
        // the solving. The least is solved alone; as the low end only falls,
        // only the facets bounded within its low end then need ordering.
        const auto project = [&](std::uint32_t index) {
            Point a, b, c;
            local(index, a, b, c);
            solveAt(index, a, b, c);
        };
        std::uint32_t least = 0;
        for (std::uint32_t i = 1; i < m_order.size(); ++i)
            if (before(m_order[i], m_order[least]))
                least = i;
        project(least);
        m_order[least] = m_order.back();
        m_order.pop_back();
        const double reach = low() + kLeadSlack;
        const auto within =
            std::partition(m_order.begin(), m_order.end(),
                           [reach](const SOrderKey& key) { return key.bound <= reach; });
        std::sort(m_order.begin(), within, before);
        for (auto key = m_order.begin(); key != within && key->bound <= low() + kLeadSlack; ++key)
            project(key->index);
    }
    // Which interval gives an end that several share its contact depends
    // on the order they were added in: they are added again in the order of
    // the lead and the walk, the order every facet would be solved in.
    std::sort(m_solved.begin(), m_solved.end(), [this](const SSolved& x, const SSolved& y) {
        const double fx = m_candidates[x.index].first, fy = m_candidates[y.index].first;
        return fx < fy || (fx == fy && x.index < y.index);
    });
    intervals.clear();
    for (const SSolved& solved : m_solved)
        for (std::uint32_t i = solved.begin; i < solved.end; ++i)
            intervals.Add(m_solvedIntervals[i]);
    if (m_capsule)
        NoteContactFacet();
    m_candidates.clear();
}

std::uint32_t CToolProjectPos::ExpectedCandidate() const
{
    if (!m_expectedFacet)
        return kNoCandidate;
    const SProjectionFacet& f = *m_expectedFacet;
    for (std::uint32_t i = 0; i < m_candidates.size(); ++i) {
        const SCandidate& facet = m_candidates[i];
        if (!(facet.p1 == f.corner[0] && facet.p2 == f.corner[1] && facet.p3 == f.corner[2]))
            continue;
        // A facet the capsule never touches is left to the walk's order.
        return m_expectedTouch == HUGE_VAL ? kNoCandidate : i;
    }
    return kNoCandidate;
}

void CToolProjectPos::NoteContactFacet()
{
    m_contactFacet.reset();
    // Until the codes are resolved an end's code names its contact alone.
    const SFibreInterval* first = FirstReachingZero();
    if (first == nullptr || first->lowContact.direction != kDeferredEnd)
        return;
    for (const SSolved& solved : m_solved)
        for (std::uint32_t i = solved.begin; i < solved.end; ++i) {
            const SCutterContact& contact = m_solvedIntervals[i].lowContact;
            if (contact.direction == kDeferredEnd && contact.code == first->lowContact.code) {
                const SCandidate& facet = m_candidates[solved.index];
                m_contactFacet = SProjectionFacet{{facet.p1, facet.p2, facet.p3}};
                return;
            }
        }
}

void CToolProjectPos::SolveFacet(const Point& a, const Point& b, const Point& c,
                                 const Cxyz<float>& p1, const Cxyz<float>& p2,
                                 const Cxyz<float>& p3)
{
    if (!horizontal) {
        ++m_facetsSolved;
        m_facet.Clear();
        if (m_facet.ProjectFacet(a, b, c, p1, p2, p3))
            for (const SFibreInterval& interval : m_facet.Intervals())
                intervals.Add(interval);
        return;
    }
    // Level: Z' is up, and heights above the tip are local heights + r.
    const double r = cutter.cornerRadius;
    const Point ta{a.x, a.y, a.z + r}, tb{b.x, b.y, b.z + r}, tc{c.x, c.y, c.z + r};
    const double xmin = std::min({ta.x, tb.x, tc.x}), xmax = std::max({ta.x, tb.x, tc.x});
    const double ymin = std::min({ta.y, tb.y, tc.y}), ymax = std::max({ta.y, tb.y, tc.y});
    const double zmax = std::max({ta.z, tb.z, tc.z});
    if (zmax <= 0)
        return;
    const double rho = cutter.RadiusAtHeight(zmax, -1);
    const double d = ymin > 0 ? ymin : ymax < 0 ? -ymax : 0;
    if (rho * rho < d * d)
        return;
    const double h = std::sqrt(rho * rho - d * d);
    for (const SFibreInterval& covered : intervals)
        if (covered.low <= xmin - h && xmax + h <= covered.high)
            return;
    ++m_facetsSolved;
    SFibreContactSpan span(cutter);
    if (!span.AddFacet(ta, tb, tc))
        return;
    const SFibreInterval interval =
        MakeFibreInterval(span, {static_cast<float>(range.first), static_cast<float>(range.second)},
                          {static_cast<float>(frame.y.x), static_cast<float>(frame.y.y)},
                          {static_cast<float>(frame.x.x), static_cast<float>(frame.x.y)});
    if (interval.low < interval.high)
        intervals.Add(interval);
}

void CToolProjectPos::TakeFirstContact()
{
    double parameter = range.second;
    resultContact = {0, kNoContactCode};
    if (!intervals.empty()) {
        std::size_t chosen = 0;
        if (intervals.size() >= 2) {
            chosen = intervals.size() - 1;
            for (std::size_t i = 0; i < intervals.size(); ++i)
                if (intervals[i].low >= 0 || intervals[i].high >= 0) {
                    chosen = i;
                    break;
                }
        }
        parameter = intervals[chosen].low;
        resultContact = intervals[chosen].lowContact;
    }
    const double r = cutter.cornerRadius;
    const double xz = frame.x.z;
    double tip = origin.z + parameter * xz - r;
    // An interval cut at the line's start begins with the cutter already
    // inside a facet; the low end of any other is where the cutter first
    // touches what the merged intervals hold.
    m_resultClear = (intervals.empty() || resultContact.code != kNoContactCode) && !(floor > tip);
    if (floor > tip) {
        // A level line never reaches the floor: its tip is held there.
        if (std::abs(xz) >= kLevelLine) {
            parameter = (origin.z - r - floor) / std::abs(xz);
            const auto p = static_cast<float>(parameter);
            for (const SFibreInterval& interval : intervals)
                if (interval.low <= p && p <= interval.high) {
                    parameter = interval.low;
                    break;
                }
        }
        tip = floor;
    }
    resultX = origin.x + parameter * frame.x.x;
    resultY = origin.y + parameter * frame.x.y;
    resultTipHeight = tip;
    resultParameter = parameter;
}
