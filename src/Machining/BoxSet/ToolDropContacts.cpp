#include <algorithm>
#include <cmath>

#include "Core/LogFile.h"
#include "Core/PolynomialSolvers.h"
#include "Display/EvaTessArea.h"
#include "Display/TessEdge.h"
#include "Geometry/Segment2D.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/Tools/CutterCornerHeight.h"

namespace {
// Rounding in a contact's own height against the profile's: the bound that
// skips an edge keeps those this near, in mm and in parts of the heights
// (far from the origin a height's rounding outgrows any fixed slack).
constexpr double kBoundSlack = 1e-10;
constexpr double kBoundSlackPerMm = 1e-13;
// The sine of the smallest fold that makes an edge a valley: flatter
// neighbours are left to their contacts, whatever rounding says.
constexpr double kValleyMargin = 1e-9;
// Rounding in an edge's squared distance from the axis (mm^2): the plan box
// turns an edge away as out of reach only when it is farther by more.
constexpr double kReachSlack2 = 1e-9;
// The relative margin by which the torus's slope at an edge end must point
// away from the edge before the edge is left to that end's vertex.
constexpr double kSlopeMargin = 1e-12;

double Root(double x)
{
    return x > 0 ? std::sqrt(x) : 0.0;
}

Cxyz<double> Normalised(const Cxyz<double>& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length == 0 ? v : v * (1.0 / length);
}

Cxyz<double> Widened(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}

// Twice the signed area of a b c in plan: positive counter-clockwise.
double Cross2D(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Inside or on the boundary of the plan triangle, whatever its winding.
bool InsidePlan(double x, double y, const Cxyz<float>& a, const Cxyz<float>& b,
                const Cxyz<float>& c)
{
    const double u = Cross2D(a.x, a.y, b.x, b.y, x, y);
    const double v = Cross2D(b.x, b.y, c.x, c.y, x, y);
    const double w = Cross2D(c.x, c.y, a.x, a.y, x, y);
    return (u >= 0 && v >= 0 && w >= 0) || (u <= 0 && v <= 0 && w <= 0);
}

std::uint32_t FlagsOf(const TessEdge& edge)
{
    const EvaTessArea& area = *edge.owner;
    const auto& flags = const_cast<EvaTessArea&>(area).GetEdgeFlags();
    const std::size_t i = area.EdgeIndex(&edge);
    return i < flags.size() ? flags[i] : 0;
}

// The smoothed position of a vertex, the vertex itself when the area has
// none.
Cxyz<double> Smoothed(const EvaTessArea& area, const Cxyz<float>* vertex)
{
    const auto& tips = area.GetTipPositions();
    const std::size_t i = area.VertexIndex(vertex);
    return i < tips.size() ? Widened(tips[i]) : Widened(*vertex);
}

SCurvedEdgeControl ControlOf(const TessEdge& edge, bool mirrored)
{
    const EvaTessArea& area = *edge.owner;
    const auto& midpoints = area.GetEdgeMidpoints();
    const std::size_t i = area.EdgeIndex(&edge);
    if (i >= midpoints.size())
        return {};
    return {mirrored ? -midpoints[i][0] : midpoints[i][0], midpoints[i][1]};
}

// An edge record's facet lies left of the record, run from its first to its
// second vertex, unless the facet winds clockwise in plan (bit 28). The three
// edges of a facet taken in its own vertex order all have it on that side.
bool FacetOnLeft(std::uint32_t flags)
{
    return (flags & EdgeFacesDown) == 0;
}

// The axis strictly on the given side of a -> b; a point on the line is on
// neither.
bool StrictlyOnSide(double x, double y, const Cxyz<double>& a, const Cxyz<double>& b, bool left)
{
    const double turn = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    return left ? turn > 0 : turn < 0;
}

// Whether the torus corner of a bull-nose (flat radius beta, corner r) is
// highest against an inclined edge beyond one of the edge's ends, so that
// the edge's inside holds no contact and the quartic need not be solved.
// Along the edge's plan direction, s from the axis's foot on its line, the
// tip the edge holds is z(s) - H(sqrt(m + s^2)): the edge rises linearly and
// H, nondecreasing and convex in the radius, is convex in s, so the tip is
// concave in s and peaks where its slope dz / sqrt(g) - H'(rho) s / rho
// changes sign. The slope at an end within the corner's reach tells on which
// side of it the peak lies; the peak beyond the upper end (or the foot past
// it) leaves the kernel's contact past the end, and a peak below the lower
// end leaves it there (the end's vertex makes that contact).
bool TorusPeakOffEdge(double beta, double r, double t0, double g, double dz, double DA, double DB)
{
    if (t0 > 1)
        return true;
    const double reach2 = (beta + r) * (beta + r);
    // The slope at an end at squared distance d2, s_end = along * sqrt(g),
    // times sqrt(g) rho w / zeta against along * g, all of one sign.
    const auto rises = [&](double d2, double along, bool margin) {
        const double rho = std::sqrt(d2);
        const double zeta = rho - beta;
        if (!(zeta > 0))
            return true;
        const double w = Root(r * r - zeta * zeta);
        const double up = dz * rho * w, down = zeta * along * g;
        return margin ? up > down * (1 + kSlopeMargin) : up * (1 + kSlopeMargin) >= down;
    };
    if (DA <= reach2 && rises(DA, 1 - t0, true))
        return true;
    return t0 < 0 && DB <= reach2 && !rises(DB, -t0, false);
}

// Whether the point of a circle of the given radius about the axis straight
// uphill on a plane of upward normal N, at -radius (N.x, N.y) / horizontal,
// lies inside or on the boundary of the triangle a b c in plan, whatever its
// winding: InsidePlan with each side's turn scaled by horizontal > 0, taken
// as horizontal times the axis's turn less radius times the turn of N's plan
// part, so that both turns are made while the horizontal length, a root,
// is still being taken.
bool RimPointInsidePlan(double x, double y, double radius, const Cxyz<double>& N, double horizontal,
                        const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<double>& c)
{
    const auto turn = [&](const Cxyz<double>& v, const Cxyz<double>& w) {
        const double ex = w.x - v.x, ey = w.y - v.y;
        const double axis = ex * (y - v.y) - ey * (x - v.x);
        const double normal = ex * N.y - ey * N.x;
        return horizontal * axis - radius * normal;
    };
    const double u = turn(a, b), v = turn(b, c), w = turn(c, a);
    return (u >= 0 && v >= 0 && w >= 0) || (u <= 0 && v <= 0 && w <= 0);
}
}  // namespace

bool IsValleyEdge(const TessEdge& edge)
{
    if (!edge.upNext || !edge.downNext)
        return false;
    const Cxyz<float>* upThird = OtherEnd(*edge.upNext, edge.upper);
    const Cxyz<float>* downThird = OtherEnd(*edge.downNext, edge.lower);
    if (!upThird || !downThird)
        return false;
    const Cxyz<double> a = Widened(*edge.lower), b = Widened(*edge.upper);
    const Cxyz<double> up = Widened(*upThird), down = Widened(*downThird);
    const double upSide = Cross2D(a.x, a.y, b.x, b.y, up.x, up.y);
    const double downSide = Cross2D(a.x, a.y, b.x, b.y, down.x, down.y);
    if (!((upSide > 0 && downSide < 0) || (upSide < 0 && downSide > 0)))
        return false;
    // The other facet's corner above this facet's plane, by more than the
    // rounding of nearly flat neighbours; a vertical facet never counts.
    const auto above = [&](const Cxyz<double>& third, const Cxyz<double>& other) {
        Cxyz<double> n = Cross(b - a, third - a);
        if (n.z < 0)
            n = n * -1.0;
        const Cxyz<double> v = other - a;
        const double lift = n.x * v.x + n.y * v.y + n.z * v.z;
        return n.z > 0 && lift > 0 &&
               lift * lift > kValleyMargin * kValleyMargin * (n.x * n.x + n.y * n.y + n.z * n.z) *
                                 (v.x * v.x + v.y * v.y + v.z * v.z);
    };
    return above(up, down) && above(down, up);
}

bool IsPlainCylinder(const CCutter& cutter)
{
    const auto n = cutter.profile.size();
    return n == 1 || (n == 2 && cutter.profile[0].radius == cutter.profile[1].radius);
}

SDropFacet FacetFromEdgeRecord(const TessEdge& record)
{
    SDropFacet f{};
    f.p[0] = record.lower;
    f.p[1] = record.upper;
    f.e[0] = &record;
    f.e[1] = record.upNext;
    if (!f.e[1]) {
        f.p[2] = nullptr;
        f.e[2] = nullptr;
        return f;
    }
    f.p[2] = OtherEnd(*f.e[1], record.upper);
    f.e[2] = NextFrom(*f.e[1], record.upper);
    return f;
}

bool CToolDropPos::Raise(double z, const Cxyz<double>& point, const Cxyz<double>& normal,
                         std::int32_t segment, bool byNormal, bool bulge)
{
    if (!(z > TipZ)) {
        // A tie matters only where it would have written another contact
        // (a vertex filed in two cells ties with itself).
        if (z == TipZ && !(point == ContactPoint && normal == ContactNormal && segment == Segment &&
                           byNormal == (ContactByNormal != 0) && bulge == (BulgeContact != 0)))
            m_tieZ = z;
        return false;
    }
    TipZ = z;
    ContactPoint = point;
    ContactNormal = normal;
    Segment = segment;
    ContactByNormal = byNormal ? 1 : 0;
    BulgeContact = bulge ? 1 : 0;
    return true;
}

void CToolDropPos::ReseatOnContact(bool keepNormal)
{
    const CCutter& c = *Cutter;
    const double dx = ContactPoint.x - X, dy = ContactPoint.y - Y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (c.kind != kCutterFlat && d > c.flatRadius && c.cornerRadius > 0) {
        const double e = d - c.flatRadius;
        const double w = Root(c.cornerRadius * c.cornerRadius - e * e);
        TipZ = c.cornerRadius + ContactPoint.z - w;
        if (!keepNormal) {
            const double g = e / d;
            ContactByNormal = 1;
            BulgeContact = 0;
            ContactNormal = {-g * dx / c.cornerRadius, -g * dy / c.cornerRadius,
                             w / c.cornerRadius};
        }
        return;
    }
    TipZ = ContactPoint.z;
    if (!keepNormal) {
        BulgeContact = 0;
        ContactNormal = {0, 0, 1};
    }
}

void CToolDropPos::DropOnVertex(const Cxyz<float>& p, std::uint8_t smoothing, std::uint8_t strict)
{
    const CCutter& c = *Cutter;
    const auto n = static_cast<std::int32_t>(c.profile.size());
    const double dx = p.x - X, dy = p.y - Y;
    const double d2 = dx * dx + dy * dy;
    // Beyond the reach no row meets the vertex, which the row search below
    // would only say after the floor's own search.
    if (n == 0 || d2 > c.profileRadiusSquared[static_cast<std::size_t>(n - 1)])
        return;
    // A vertex no higher than the tip plus the profile's floor at its
    // distance cannot lift it; a bulge reaches under the profile.
    if (c.bulgeDepth == 0 &&
        !(p.z + kBoundSlack + kBoundSlackPerMm * (std::fabs(p.z) + std::fabs(TipZ)) >
          ProfileHeightFloorAtRadiusSquared(c, d2) + TipZ))
        return;
    const std::int32_t i =
        strict ? c.FindRowPastRadiusSquared(d2) : ProfileRowAtRadiusSquared(c, d2);
    if (i >= n)
        return;
    const Cxyz<double> at = Widened(p);
    if (i > 0) {
        const double d = std::sqrt(d2);
        const CCutterProfileRow& lo = c.profile[static_cast<std::size_t>(i - 1)];
        const CCutterProfileRow& hi = c.profile[static_cast<std::size_t>(i)];
        const double dr = hi.radius - lo.radius, dh = hi.height - lo.height;
        const double eta =
            dh == 0 ? lo.height : lo.height + dh * (d - lo.radius) / (dr == 0 ? 1 : dr);
        const double length = std::sqrt(dh * dh + dr * dr);
        const double u = length == 0 ? 1 : 1 / length;
        const double ux = d == 0 ? 0 : dx / d, uy = d == 0 ? 0 : dy / d;
        if (at.z - eta >= TipZ)
            Raise(at.z - eta, at, {-u * dh * ux, -u * dh * uy, u * dr}, i, false, false);
        return;
    }
    if (smoothing != Smoothing)
        return;
    if (c.bulgeDepth != 0 && c.bulgeFactor != 0 &&
        (c.kind == kCutterFlat || d2 <= c.bulgeJoinRadius * c.bulgeJoinRadius)) {
        const double w = Root(c.bulgeRadius * c.bulgeRadius - d2);
        Raise(at.z + c.bulgeFactor * w - c.bulgeOffset, at,
              Normalised({-dx, -dy, w / c.bulgeFactor}), 0, false, true);
        return;
    }
    if (c.kind != kCutterBall && d2 <= c.flatRadius * c.flatRadius) {
        Raise(at.z, at, {0, 0, 1}, 0, false, false);
        return;
    }
    const double r = c.cornerRadius;
    if (r <= 0)
        return;
    const bool ball = c.kind == kCutterBall;
    const double d = std::sqrt(d2);
    const double e = ball ? d : d - c.flatRadius;
    const double w = Root(r * r - e * e);
    const double f = ball || d == 0 ? 1 : 1 - c.flatRadius / d;
    const double z = at.z - std::max(0.0, r - w);
    if (z >= TipZ)
        Raise(z, at, {-f * dx / r, -f * dy / r, w / r}, 0, true, false);
}

void CToolDropPos::DropOnEdge(const Cxyz<float>& p, const Cxyz<float>& q, std::uint8_t skipBottom)
{
    const CCutter& c = *Cutter;
    const auto n = static_cast<std::int32_t>(c.profile.size());
    const bool pUpper = p.z > q.z || (p.z == q.z && (p.y > q.y || p.y == q.y));
    const Cxyz<double> A = Widened(pUpper ? p : q), B = Widened(pUpper ? q : p);
    // The bound below, first from the edge's plan box, nearer the axis than
    // the edge itself, and the profile's floor: most edges a walk hands over
    // are turned away here, before the edge's own distance is solved for.
    if (c.bulgeDepth == 0) {
        const double bx0 = std::min(A.x, B.x) - X, bx1 = X - std::max(A.x, B.x);
        const double by0 = std::min(A.y, B.y) - Y, by1 = Y - std::max(A.y, B.y);
        // Pairwise: a list's maximum goes through memory, and this runs for
        // every edge a walk offers.
        const double ox = std::max(std::max(bx0, bx1), 0.0);
        const double oy = std::max(std::max(by0, by1), 0.0);
        const double box2 = ox * ox + oy * oy;
        // Beyond the reach the profile's floor is only its top, which the
        // edge's upper end often clears; the box says sooner than the edge's
        // own distance that no row of the profile meets it.
        if (n > 0 && box2 > c.profileRadiusSquared[static_cast<std::size_t>(n - 1)] + kReachSlack2)
            return;
        if (!(A.z + kBoundSlack + kBoundSlackPerMm * (std::fabs(A.z) + std::fabs(TipZ)) >
              ProfileHeightFloorAtRadiusSquared(c, box2) + TipZ))
            return;
    }
    const double ex = A.x - B.x, ey = A.y - B.y;
    const double g = ex * ex + ey * ey;
    if (!(g > 0))
        return;
    const double bx = B.x - X, by = B.y - Y;
    const double DA = (A.x - X) * (A.x - X) + (A.y - Y) * (A.y - Y);
    const double DB = bx * bx + by * by;
    const double dMax = std::max(DA, DB);
    // A flat bottom meets an inclined edge only where its rim crosses it:
    // with both ends inside the rim the ends' vertices make its contacts.
    if (c.kind == kCutterFlat && !(c.bulgeDepth != 0 && c.bulgeFactor != 0) && A.z != B.z &&
        !(skipBottom && n >= 2) && n > 0 && c.profileRadiusSquared[0] > dMax)
        return;
    const double t0 = -(bx * ex + by * ey) / g;
    const double Lx = bx + t0 * ex, Ly = by + t0 * ey;
    const double m = Lx * Lx + Ly * Ly;
    const double edgeDistance = t0 < 0 ? DB : (t0 > 1 ? DA : m);
    std::int32_t i = ProfileRowAtRadiusSquared(c, edgeDistance);
    if (skipBottom && i == 0 && n >= 2)
        i = 1;
    if (i >= n)
        return;
    // Every contact on the edge is at least as far from the axis as the edge
    // and at most as high as its upper end, and the profile only rises with
    // distance: the edge cannot raise a tip that already stands that high.
    // A bulge reaches under the profile, so its cutters take every edge.
    if (c.bulgeDepth == 0 &&
        !(A.z + kBoundSlack + kBoundSlackPerMm * (std::fabs(A.z) + std::fabs(TipZ)) >
          ProfileHeightAtRadiusSquared(c, edgeDistance) + TipZ))
        return;
    const double dz = A.z - B.z;
    const auto zAt = [&](double tau) { return dz == 0 ? B.z : (1 - tau) * B.z + tau * A.z; };
    const bool inside = t0 >= 0 && t0 <= 1;
    const auto pointAt = [&](double delta) {
        return Cxyz<double>{X + Lx + delta * ex, Y + Ly + delta * ey, zAt(t0 + delta)};
    };
    const double r = c.cornerRadius, beta = c.flatRadius;
    for (; i < n; ++i) {
        const CCutterProfileRow& row = c.profile[static_cast<std::size_t>(i)];
        const double rho2 = c.profileRadiusSquared[static_cast<std::size_t>(i)];
        if (i > 0) {
            const CCutterProfileRow& lo = c.profile[static_cast<std::size_t>(i - 1)];
            const double dr = row.radius - lo.radius, dh = row.height - lo.height;
            if (dr != 0) {
                if (dh != 0) {
                    const double E = (dr * dz / dh) * (dr * dz / dh);
                    const double G = g * g - E * g;
                    if (G > 0) {
                        const double delta = std::sqrt(E * m / G);
                        const double tau = t0 + delta;
                        const double radius2 = (E * m / G) * g + m;
                        if (tau >= 0 && tau <= 1 && lo.radius * lo.radius <= radius2 &&
                            radius2 <= rho2) {
                            const double rho = std::sqrt(radius2);
                            const double eta = lo.height + dh * (rho - lo.radius) / dr;
                            const Cxyz<double> at = pointAt(delta);
                            const double lambda = std::sqrt(dh * dh + dr * dr);
                            const double kappa = rho == 0 ? 0 : dh / (lambda * rho);
                            if (at.z - eta >= TipZ)
                                Raise(at.z - eta, at,
                                      {-kappa * (Lx + delta * ex), -kappa * (Ly + delta * ey),
                                       dr / lambda},
                                      i, false, false);
                        }
                    }
                } else if (dz == 0 && inside && m <= rho2) {
                    Raise(B.z - row.height, {X + Lx, Y + Ly, B.z}, {0, 0, 1}, i, false, false);
                }
            }
        } else {
            if (c.bulgeDepth != 0 && c.bulgeFactor != 0 &&
                (c.kind == kCutterFlat || m <= c.bulgeJoinRadius * c.bulgeJoinRadius)) {
                const double a = c.bulgeRadius, k = c.bulgeFactor;
                const double bz = dz / k;
                const double nu = (a * a - m) * bz * bz / ((bz * bz + g) * g);
                const double delta = Root(nu);
                const double tau = t0 + delta;
                const double q2 = c.bulgeJoinRadius * c.bulgeJoinRadius;
                if (tau >= 0 && tau <= 1 && q2 >= nu * g + m) {
                    const double J = Root(a * a - (nu * g + m));
                    const Cxyz<double> at = pointAt(delta);
                    Raise(at.z + k * J - c.bulgeOffset, at,
                          Normalised({-(Lx + delta * ex) / a, -(Ly + delta * ey) / a, J / (a * k)}),
                          0, false, true);
                }
            }
            if (c.kind == kCutterBall) {
                const double nu = (r * r - m) * dz * dz / ((dz * dz + g) * g);
                const double delta = Root(nu);
                const double tau = t0 + delta;
                if (tau >= 0 && tau <= 1) {
                    const double w = Root(r * r - (nu * g + m));
                    const Cxyz<double> at = pointAt(delta);
                    const double z = at.z - std::max(0.0, r - w);
                    const double cx = Lx + delta * ex, cy = Ly + delta * ey;
                    if (z >= TipZ)
                        Raise(z, at, {-cx / r, -cy / r, w / r}, 0, true, false);
                }
            } else if (c.kind == kCutterBullNose && dz != 0 &&
                       TorusPeakOffEdge(beta, r, t0, g, dz, DA, DB)) {
                // The end's own vertex makes the contact.
            } else if (c.kind == kCutterBullNose && dz != 0) {
                const double mu = beta / 2, v = dz * dz, omega = 1 / (v + g);
                const double D = ((beta * beta - m) * g + (beta * beta - r * r) * v) * omega;
                const double alpha = -2 * beta * r * r * v * omega;
                const double pq = D - 6 * mu * mu;
                const double qq = 8 * mu * mu * mu - 2 * D * mu + alpha;
                const double sq = -3 * mu * mu * mu * mu + mu * mu * D - mu * alpha -
                                  beta * beta * r * r * v * omega;
                const SDepressedQuarticRoots roots = SolveDepressedQuartic(pq, qq, sq);
                double zeta = 0;
                if (roots.s1 >= 0)
                    zeta = std::max(zeta, std::sqrt(roots.s1) + roots.h - mu);
                if (roots.s2 >= 0)
                    zeta = std::max(zeta, std::sqrt(roots.s2) - roots.h - mu);
                if (!std::isfinite(zeta))
                    zeta = 0;
                if (m > (beta + zeta) * (beta + zeta))
                    zeta = std::sqrt(m) - beta;
                else if (zeta > r)
                    zeta = r;
                const double nu = ((beta + zeta) * (beta + zeta) - m) / g;
                const double delta = Root(nu);
                const double tau = t0 + delta;
                if (tau >= 0 && tau <= 1) {
                    const double w = Root(r * r - zeta * zeta);
                    const double f = (1 - beta / (beta + zeta)) / r;
                    const double cx = Lx + delta * ex, cy = Ly + delta * ey;
                    const Cxyz<double> at = pointAt(delta);
                    const double z = at.z - std::max(0.0, r - w);
                    if (z >= TipZ)
                        Raise(z, at, {-f * cx, -f * cy, w / r}, 0, true, false);
                }
            } else if (dz == 0 && inside) {
                if (c.kind == kCutterBullNose && m > beta * beta) {
                    const double sm = std::sqrt(m);
                    const double w = Root(r * r - (sm - beta) * (sm - beta));
                    const double f = (1 - beta / sm) / r;
                    Raise(B.z - std::max(0.0, r - w), {X + Lx, Y + Ly, B.z},
                          {-f * Lx, -f * Ly, w / r}, 0, true, false);
                } else {
                    Raise(B.z, {X + Lx, Y + Ly, B.z}, {0, 0, 1}, 0, false, false);
                }
            }
        }
        if (rho2 > dMax)
            break;
        if (dz != 0 && (i > 0 || c.kind == kCutterFlat)) {
            const double delta = Root((rho2 - m) / g);
            const double tau = t0 + delta;
            if (tau >= 0 && tau <= 1) {
                const Cxyz<double> at = pointAt(delta);
                const double cx = Lx + delta * ex, cy = Ly + delta * ey;
                if (at.z - row.height >= TipZ)
                    Raise(at.z - row.height, at, Normalised({-cx, -cy, (cx * ex + cy * ey) / dz}),
                          i, true, false);
            }
        }
    }
}

void CToolDropPos::DropOnFacetPlane(const Cxyz<float>& p0, const Cxyz<float>& p1,
                                    const Cxyz<float>& p2, std::uint8_t skipBottom)
{
    const CCutter& c = *Cutter;
    const auto n = static_cast<std::int32_t>(c.profile.size());
    const Cxyz<double> a = Widened(p0), b = Widened(p1), d = Widened(p2);
    const Cxyz<double> u = b - a, v = d - a;
    Cxyz<double> N{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    if (!(N.z != 0) || !std::isfinite(N.x + N.y + N.z))
        return;
    if (N.z < 0)
        N = N * -1.0;
    const double s = c.bulgeDepth;
    // A cutter of one profile entry and no bulge touches a plane only at the
    // point of its bottom's circle on the uphill side, never farther from the
    // axis than its radius: a facet beyond that reach cannot hold the point,
    // so the facet's distance, which would only say so sooner, is not needed.
    const bool oneCircle = n == 1 && s == 0 && c.kind != kCutterOutline;
    // Whether the axis lies inside the facet in plan: a one-circle cutter
    // asks only over a horizontal facet.
    const auto axisInside = [&] { return InsidePlan(X, Y, p0, p1, p2); };
    double G = 0;
    double dMax = 0;
    std::int32_t i = 0;
    if (!oneCircle) {
        if (!axisInside()) {
            const Cxy<double> axis{X, Y};
            const Cxy<double> q0{a.x, a.y}, q1{b.x, b.y}, q2{d.x, d.y};
            G = std::min({PointSegmentDistanceSquared2D(axis, q0, q1),
                          PointSegmentDistanceSquared2D(axis, q1, q2),
                          PointSegmentDistanceSquared2D(axis, q2, q0)});
        }
        const auto d2Of = [&](const Cxyz<double>& p) {
            return (p.x - X) * (p.x - X) + (p.y - Y) * (p.y - Y);
        };
        dMax = std::max({d2Of(a), d2Of(b), d2Of(d)});
        i = ProfileRowAtRadiusSquared(c, G);
        if (skipBottom && i == 0 && n >= 2)
            i = 1;
    }
    if (i >= n)
        return;
    // The normal's length, taken only where a contact needs it: a flat
    // circle's contact point does not.
    const auto length = [&] { return std::sqrt(N.x * N.x + N.y * N.y + N.z * N.z); };
    // The contact's normal, made only for a contact that lifts the tip.
    const auto unit = [&] { return N * (1.0 / length()); };
    // The plane's height over a plan point.
    const auto planeZ = [&](double x, double y) {
        return a.z - (N.x * (x - a.x) + N.y * (y - a.y)) / N.z;
    };
    if (N.x == 0 && N.y == 0) {
        if (oneCircle ? !axisInside() : G > 0)
            return;
        Raise(a.z + s, {X, Y, a.z}, {0, 0, 1}, 0, false, s != 0);
        return;
    }
    // The normal's horizontal length places the circles and a corner's flat
    // part; a corner of no flat part with no circle beyond it needs none.
    const bool circlesOrFlat = n > 1 || c.kind == kCutterFlat || c.flatRadius != 0;
    const double horizontal = circlesOrFlat ? std::sqrt(N.x * N.x + N.y * N.y) : 0;
    if (s != 0 && i == 0 && c.bulgeFactor != 0) {
        const double t = c.bulgeJoinSlope;
        const double q = c.bulgeJoinRadius;
        if ((t == -1 || N.x * N.x + N.y * N.y <= (t * N.z) * (t * N.z)) &&
            (G <= q * q || c.kind == kCutterFlat)) {
            const double k = c.bulgeFactor, ar = c.bulgeRadius;
            const double Q =
                1 / std::sqrt((N.x / k) * (N.x / k) + (N.y / k) * (N.y / k) + N.z * N.z);
            const double ox = -ar * Q * N.x / k, oy = -ar * Q * N.y / k;
            if (InsidePlan(X + ox, Y + oy, p0, p1, p2)) {
                const double zp = planeZ(X + ox, Y + oy);
                const double z = zp + ar * k * Q * N.z - c.bulgeOffset;
                if (z >= TipZ)
                    Raise(z, {X + ox, Y + oy, zp}, unit(), 0, false, true);
            }
            if (c.kind == kCutterFlat && n == 1)
                return;
            i = 1;
        }
    }
    double nLength = 0;
    for (; i < n; ++i) {
        const CCutterProfileRow& row = c.profile[static_cast<std::size_t>(i)];
        double ox = 0, oy = 0, lift = row.height;
        bool inside;
        if (i > 0 || c.kind == kCutterFlat) {
            // Most circles miss the facet: asked first, scaled by the
            // horizontal length, the question waits for no division.
            inside = RimPointInsidePlan(X, Y, row.radius, N, horizontal, a, b, d);
            if (inside) {
                ox = -row.radius * N.x / horizontal;
                oy = -row.radius * N.y / horizontal;
            }
        } else {
            nLength = length();
            // The corner's point on the plane lies at -(r / |N| + f / h) N
            // from the axis in plan: scaled by |N| (and h when the corner
            // has a flat part f), the sides' turns wait for no division, and
            // most corners miss the facet.
            inside =
                c.flatRadius == 0
                    ? RimPointInsidePlan(X, Y, c.cornerRadius, N, nLength, a, b, d)
                    : RimPointInsidePlan(X, Y, c.cornerRadius * horizontal + c.flatRadius * nLength,
                                         N, nLength * horizontal, a, b, d);
            if (inside) {
                const double scale =
                    c.cornerRadius / nLength + (c.flatRadius == 0 ? 0 : c.flatRadius / horizontal);
                ox = -N.x * scale;
                oy = -N.y * scale;
                lift = c.cornerRadius * (1 - N.z / nLength);
            }
        }
        if (inside) {
            const double zp = planeZ(X + ox, Y + oy);
            if (zp - lift >= TipZ)
                Raise(zp - lift, {X + ox, Y + oy, zp}, nLength > 0 ? N * (1.0 / nLength) : unit(),
                      i, true, false);
        }
        if (i + 1 >= n || c.profileRadiusSquared[static_cast<std::size_t>(i + 1)] > dMax)
            break;
    }
}

bool CToolDropPos::DropOnSmoothPatch(const Cxyz<double> (&s)[3],
                                     const SCurvedEdgeControl (&controls)[3])
{
    const float offsets[3] = {controls[0].offset, controls[1].offset, controls[2].offset};
    const auto [b1, b2] = InvertCurvedFacet({X, Y}, s[0], s[1], s[2], offsets);
    const double margin = 0.10000000149011612;
    if (b1 == -1 || !(b1 >= -margin && b1 <= 1 + margin && b2 >= -margin && b2 <= 1 + margin))
        return false;
    const double b0 = 1 - b1 - b2;
    const double z = b0 * b0 * s[0].z + b1 * b1 * s[1].z + b2 * b2 * s[2].z +
                     2 * b0 * b1 * controls[0].height + 2 * b1 * b2 * controls[1].height +
                     2 * b2 * b0 * controls[2].height;
    if (z > TipZ) {
        Cxyz<double> normal = CurvedFacetNormal(b1, b2, s, controls);
        if (normal.z < 0)
            normal = normal * -1.0;
        const bool up = normal.x == 0 && normal.y == 0 && normal.z == 1;
        const Cxyz<double> o = Cutter->ContactOffsetFromNormal(normal);
        Raise(z, {X - o.x, Y - o.y, z - o.z + Cutter->cornerRadius}, normal, 0, !up, false);
    }
    return true;
}

void CToolDropPos::DropOnFacet(const SDropFacet& f, std::uint8_t skipBottom)
{
    // Only a smoothed drop reads the record's flags.
    const std::uint32_t w0 = Smoothing && !skipBottom ? FlagsOf(*f.e[0]) : 0;
    if (!(w0 & EdgeUpSmoothed)) {
        DropOnFacetPlane(*f.p[0], *f.p[1], *f.p[2], skipBottom);
        return;
    }
    const EvaTessArea& area = *f.e[0]->owner;
    const Cxyz<double> s[3] = {Smoothed(area, f.p[0]), Smoothed(area, f.p[1]),
                               Smoothed(area, f.p[2])};
    // Taken along the facet's own winding, all three sides have the facet on
    // e0's side; e1 and e2 in their record order would each need flipping.
    const bool left = FacetOnLeft(w0);
    const bool inside = StrictlyOnSide(X, Y, s[0], s[1], left) &&
                        StrictlyOnSide(X, Y, s[1], s[2], left) &&
                        StrictlyOnSide(X, Y, s[2], s[0], left);
    const bool p1First = f.p[1] < f.p[2];
    // The facet itself always holds the cutter up: a smoothed patch may
    // only raise it further. Where the patch dips under the facets (a
    // concave stretch, or a patch inverted near a smoothed corner) the
    // cutter would otherwise cut into the facets, or fall through them.
    DropOnFacetPlane(*f.p[0], *f.p[1], *f.p[2], 0);
    if (!inside)
        return;
    const SCurvedEdgeControl controls[3] = {ControlOf(*f.e[0], false), ControlOf(*f.e[1], !p1First),
                                            ControlOf(*f.e[2], true)};
    if (DropOnSmoothPatch(s, controls))
        return;
    CLogFilePtr(kLogWarning | kLogKernelCategory, &const_cast<EvaTessArea&>(area).GetDatabase())
        .AppendText("Bad shove quadric at ")
        .AppendDouble(X)
        .AppendText(", ")
        .AppendDouble(Y);
}

void CToolDropPos::DropOnEdgeRecord(const TessEdge& edge, std::uint32_t)
{
    DropOnEdgeEnds(*edge.lower, *edge.upper);
}

void CToolDropPos::DropOnEdgeEnds(const Cxyz<float>& lower, const Cxyz<float>& upper)
{
    // Smoothed or not, the edge and its ends hold the cutter up: a smoothed
    // patch only ever raises it above the facets (see DropOnFacet).
    DropOnEdge(lower, upper, 0);
    if (Smoothing) {
        DropOnVertex(lower, 1, 0);
        DropOnVertex(upper, 1, 0);
    }
}

void CToolDropPos::AddVertex(const Cxyz<float>& p, const Quaternion* rotation)
{
    DropOnVertex(RotateFacetPoint(p, rotation), 0, 0);
}

void CToolDropPos::AddEdge(const Cxyz<float>& p, const Cxyz<float>& q, const Quaternion* rotation)
{
    DropOnEdge(RotateFacetPoint(p, rotation), RotateFacetPoint(q, rotation), 0);
}

void CToolDropPos::AddFacet(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                            const Quaternion* rotation)
{
    DropOnFacetPlane(RotateFacetPoint(a, rotation), RotateFacetPoint(b, rotation),
                     RotateFacetPoint(c, rotation), 0);
}

void CToolDropPos::AddRecordEdge(const TessEdge& edge, std::uint32_t flags)
{
    DropOnEdgeRecord(edge, flags);
}

void CToolDropPos::AddRecordFacet(const SRecordFacet& facet)
{
    const SDropFacet f = FacetFromEdgeRecord(*facet.record);
    if (f.p[2] && f.e[2])
        DropOnFacet(f, 0);
}
