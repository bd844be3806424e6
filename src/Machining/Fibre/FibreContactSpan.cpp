#include "Machining/Fibre/FibreContactSpan.h"

#include <algorithm>
#include <cmath>

#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/Tools/Cutter.h"

namespace {
using Point = Cxyz<double>;

bool Finite(const Point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Unit length, or the vector itself when it has none.
Point Unit(const Point& v)
{
    const double length = Length(v);
    return length > 0 ? v / length : v;
}

// The first row whose height is above z; the row count when none is.
std::int32_t FirstRowAbove(const CutterProfile& rows, double z)
{
    const auto it =
        std::upper_bound(rows.begin(), rows.end(), z,
                         [](double h, const CCutterProfileRow& row) { return h < row.height; });
    return static_cast<std::int32_t>(it - rows.begin());
}

// The band from row k - 1 to row k: its lower row, height and radius change
// (band n, the top cylinder, rises by 1 without widening).
struct SBand
{
    double h0, rho0, dh, drho;
    bool top;
};

SBand BandOf(const CutterProfile& rows, std::int32_t k)
{
    const auto n = static_cast<std::int32_t>(rows.size());
    const CCutterProfileRow& low = rows[k - 1];
    if (k == n)
        return {low.height, low.radius, 1, 0, true};
    return {low.height, low.radius, rows[k].height - low.height, rows[k].radius - low.radius,
            false};
}

double BandRadiusAt(const SBand& band, double z)
{
    if (band.drho == 0)
        return band.rho0;
    return band.rho0 + (z - band.h0) / band.dh * band.drho;
}
}  // namespace

void SFibreContactSpan::OfferLo(double t, const Point& point, const Point& normal,
                                std::int32_t index, bool corner)
{
    if (loFound && !(t < lo))
        return;
    lo = t;
    loFound = true;
    loPoint = point;
    loNormal = normal;
    loIndex = index;
    loCorner = corner;
}

void SFibreContactSpan::OfferHi(double t, const Point& point, const Point& normal,
                                std::int32_t index, bool corner)
{
    if (hiFound && !(t > hi))
        return;
    hi = t;
    hiFound = true;
    hiPoint = point;
    hiNormal = normal;
    hiIndex = index;
    hiCorner = corner;
}

bool SFibreContactSpan::AddFacet(const Point& a, const Point& b, const Point& c)
{
    const CutterProfile& rows = cutter.profile;
    if (rows.empty() || !Finite(a) || !Finite(b) || !Finite(c))
        return false;
    const double zmax = std::max({a.z, b.z, c.z});
    const double zmin = std::min({a.z, b.z, c.z});
    if (zmax <= 0)
        return false;
    const auto n = static_cast<std::int32_t>(rows.size());
    const bool ball = cutter.kind == kCutterBall;
    std::int32_t k = FirstRowAbove(rows, zmax);
    for (; k > 0; --k) {
        if (k < n && zmin > rows[k].height)
            break;
        if (k == n || rows[k - 1].height != rows[k].height) {
            VertexBand(a, k);
            VertexBand(b, k);
            VertexBand(c, k);
            EdgeBand(a, b, k);
            EdgeBand(b, c, k);
            EdgeBand(c, a, k);
        }
        // The ball's equator circle lies inside the sphere tested below.
        if (!(k == 1 && ball) && zmin <= rows[k - 1].height) {
            EdgeCircle(a, b, k - 1);
            EdgeCircle(b, c, k - 1);
            EdgeCircle(c, a, k - 1);
            FacetCircle(a, b, c, k - 1);
        }
    }
    if (k == 0 && ball && zmin <= cutter.cornerRadius) {
        VertexSphere(a);
        VertexSphere(b);
        VertexSphere(c);
        EdgeSphere(a, b);
        EdgeSphere(b, c);
        EdgeSphere(c, a);
        FacetSphere(a, b, c);
    }
    return loFound && hiFound;
}

bool SFibreContactSpan::AddEdge(const Point& a, const Point& b)
{
    const CutterProfile& rows = cutter.profile;
    if (rows.empty() || !Finite(a) || !Finite(b))
        return false;
    const double zmax = std::max(a.z, b.z);
    const double zmin = std::min(a.z, b.z);
    const auto n = static_cast<std::int32_t>(rows.size());
    const bool ball = cutter.kind == kCutterBall;
    std::int32_t k = FirstRowAbove(rows, zmax);
    for (; k > 0; --k) {
        if (k < n && zmin > rows[k].height)
            break;
        VertexBand(a, k);
        VertexBand(b, k);
        EdgeBand(a, b, k);
        if (!(k == 1 && ball) && zmin <= rows[k - 1].height)
            EdgeCircle(a, b, k - 1);
    }
    if (k == 0 && zmin <= cutter.cornerRadius) {
        if (ball) {
            VertexSphere(a);
            VertexSphere(b);
            EdgeSphere(a, b);
        } else if (a.z == b.z) {
            if (cutter.kind == kCutterFlat) {
                // The flat bottom is the foot of the first band.
                VertexBand(a, 1);
                VertexBand(b, 1);
                EdgeBand(a, b, 1);
            } else {
                VertexTorus(a);
                VertexTorus(b);
                EdgeTorus(a, b);
            }
        }
    }
    return loFound && hiFound;
}

void SFibreContactSpan::VertexBand(const Point& v, std::int32_t k)
{
    const CutterProfile& rows = cutter.profile;
    const auto n = static_cast<std::int32_t>(rows.size());
    if (k < 1 || k > n)
        return;
    const SBand band = BandOf(rows, k);
    if (!(band.h0 <= v.z && (band.top || v.z <= rows[k].height)) || band.dh == 0)
        return;
    const double rho = BandRadiusAt(band, v.z);
    if (rho * rho < v.y * v.y)
        return;
    const double f = std::sqrt(rho * rho - v.y * v.y);
    const double length = std::hypot(band.drho, band.dh);
    // At a cone's apex every direction is a normal: take the axis.
    if (rho == 0) {
        OfferLo(v.x, {0, v.y, v.z}, {0, 0, 1}, k, false);
        OfferHi(v.x, {0, v.y, v.z}, {0, 0, 1}, k, false);
        return;
    }
    const double c = band.dh / (length * rho);
    const double nz = band.drho / length;
    OfferLo(v.x - f, {f, v.y, v.z}, {-c * f, -c * v.y, nz}, k, false);
    OfferHi(v.x + f, {-f, v.y, v.z}, {c * f, -c * v.y, nz}, k, false);
}

void SFibreContactSpan::VertexSphere(const Point& v)
{
    const double r = cutter.cornerRadius;
    if (!(r > 0 && 0 <= v.z && v.z <= r))
        return;
    const double a2 = r * r - (r - v.z) * (r - v.z) - v.y * v.y;
    if (a2 < 0)
        return;
    const double a = std::sqrt(a2);
    OfferLo(v.x - a, {a, v.y, v.z}, Point{-a, -v.y, r - v.z} / r, 0, true);
    OfferHi(v.x + a, {-a, v.y, v.z}, Point{a, -v.y, r - v.z} / r, 0, true);
}

void SFibreContactSpan::VertexTorus(const Point& v)
{
    const double r = cutter.cornerRadius;
    const double flat = cutter.radius - r;
    if (!(r > 0 && 0 <= v.z && v.z <= r && std::abs(v.y) <= cutter.radius))
        return;
    const double rho = flat + std::sqrt((2 * r - v.z) * v.z);
    const double g2 = rho * rho - v.y * v.y;
    if (g2 < 0 || rho <= 0)
        return;
    const double g = std::sqrt(g2);
    const double d = (1 - flat / rho) / r;
    const double nz = 1 - v.z / r;
    OfferLo(v.x - g, {g, v.y, v.z}, {-d * g, -d * v.y, nz}, 0, true);
    OfferHi(v.x + g, {-g, v.y, v.z}, {d * g, -d * v.y, nz}, 0, true);
}

void SFibreContactSpan::EdgeBand(const Point& a, const Point& b, std::int32_t k)
{
    const CutterProfile& rows = cutter.profile;
    const auto n = static_cast<std::int32_t>(rows.size());
    if (k < 1 || k > n)
        return;
    const SBand band = BandOf(rows, k);
    const double zlo = std::min(a.z, b.z);
    const double zhi = std::max(a.z, b.z);
    const Point e = b - a;
    if ((!band.top && zlo > rows[k].height) || band.h0 > zhi || band.dh == 0)
        return;
    const double length = std::hypot(band.drho, band.dh);
    // The contact with the axis at t and the edge point of parameter s.
    const auto offer = [&](double t, double s, bool low) {
        if (!(s >= 0 && s <= 1))
            return;
        const double eta = a.z + s * e.z;
        if (!(band.h0 <= eta && (band.top || eta < rows[k].height)))
            return;
        const Point at = a + s * e;
        const double rho = BandRadiusAt(band, eta);
        if (rho <= 0)
            return;  // the apex: the vertex and circle tests see it
        const Point normal =
            Point{(t - at.x) * band.dh, -at.y * band.dh, rho * band.drho} / (length * rho);
        const Point point{at.x - t, at.y, at.z};
        if (low)
            OfferLo(t, point, normal, k, false);
        else
            OfferHi(t, point, normal, k, false);
    };
    if (e.y == 0) {
        // An edge in the vertical plane along the fibre, y off the axis,
        // meets the cone where t = x(s) -+ sqrt(rho(s)^2 - y^2). With rho
        // linear in s that root is concave, so the least entry (the greatest
        // exit) may lie inside the edge, where x' = +-rho rho' / sqrt(rho^2
        // - y^2), at rho = |x' y| / sqrt(x'^2 - rho'^2), when the edge leans
        // along the fibre more than the cone widens along it. The ends are
        // the vertex and circle tests'; on a cylinder or a level edge no
        // point between them is nearer.
        const double slope = band.drho / band.dh;
        const double rhoA = band.rho0 + (a.z - band.h0) * slope;
        const double o = e.z * slope;
        const double lean = e.x * e.x - o * o;
        if (o == 0 || !(lean > 0))
            return;
        const double rho = std::abs(e.x * a.y) / std::sqrt(lean);
        const double s = (rho - rhoA) / o;
        const double reach = std::sqrt(std::max(rho * rho - a.y * a.y, 0.0));
        const double x = a.x + s * e.x;
        const bool low = (o > 0) == (e.x > 0);
        offer(low ? x - reach : x + reach, s, low);
        return;
    }
    // The axis point (t, 0) is as far in plan from the edge point of
    // parameter s as the band's radius at that point's height, and that
    // distance less the radius is stationary in s there: eliminating s
    // leaves D t^2 + 2 E t + Bq = 0.
    const bool cylinder = band.drho == 0;
    const double plan2 = e.x * e.x + e.y * e.y;
    double u = 0, v = 0, w = 0, rhoA = 0, o = 0;
    if (cylinder) {
        u = plan2;
        v = -e.x;
        w = a.x * e.x + a.y * e.y;
    } else {
        const double slope = band.drho / band.dh;
        rhoA = band.rho0 + (a.z - band.h0) * slope;
        o = e.z * slope;
        u = plan2 * band.dh - e.z * band.drho * o;
        v = -e.x * band.dh;
        w = (a.x * e.x + a.y * e.y) * band.dh - e.z * band.drho * rhoA;
    }
    if (u == 0)
        return;
    const double m = a.y * u - w * e.y;
    const double p = a.x * u - w * e.x;
    const double c = e.x * v + u;
    double bq = m * m + p * p;
    double d = (v * e.y) * (v * e.y) + c * c;
    double ee = -(m * v * e.y + p * c);
    if (cylinder) {
        bq -= (u * band.rho0) * (u * band.rho0);
    } else {
        const double f = u * rhoA - w * o;
        const double g = -v * o;
        bq -= f * f;
        d -= g * g;
        ee -= f * g;
    }
    const double disc = ee * ee - bq * d;
    if (!(disc > 0) || d == 0)
        return;
    const double root = std::sqrt(disc);
    const auto contact = [&](double t, bool low) { offer(t, -(t * v + w) / u, low); };
    // With D < 0 (an edge steep against the cone) the first root is the
    // larger one, and it is still the entry.
    contact((-ee - root) / d, true);
    contact((-ee + root) / d, false);
}

void SFibreContactSpan::EdgeCircle(const Point& a, const Point& b, std::int32_t k)
{
    const CutterProfile& rows = cutter.profile;
    if (k < 0 || k >= static_cast<std::int32_t>(rows.size()))
        return;
    const double h = rows[k].height;
    const double rho = rows[k].radius;
    if ((a.z > h) == (b.z > h))
        return;
    const Point e = b - a;
    const double f = (h - a.z) / e.z;
    const double ox = a.x + f * e.x;
    const double oy = a.y + f * e.y;
    if (!(rho * rho - oy * oy > 0))
        return;
    const double m = std::sqrt(rho * rho - oy * oy);
    OfferLo(ox - m, {m, oy, h}, Unit({-m, -oy, (m * e.x + oy * e.y) / e.z}), k, true);
    OfferHi(ox + m, {-m, oy, h}, Unit({m, -oy, (oy * e.y - m * e.x) / e.z}), k, true);
}

void SFibreContactSpan::EdgeSphere(const Point& a, const Point& b)
{
    const double r = cutter.cornerRadius;
    if (!(r > 0 && std::min(a.z, b.z) <= r && std::max(a.z, b.z) >= 0))
        return;
    // |q - ((q . e) / |e|^2) e| = r for q = A - (t, 0, r):
    // (ey^2 + ez^2) t^2 + 2 (ex (q0 . e) - q0x |e|^2) t
    //   + |e|^2 |q0|^2 - (q0 . e)^2 - r^2 |e|^2 = 0.
    const Point e = b - a;
    const Point q0{a.x, a.y, a.z - r};
    const double ee = LengthSquared(e);
    const double qe = Dot(q0, e);
    const double a2 = e.y * e.y + e.z * e.z;
    if (a2 == 0 || ee == 0)
        return;
    const double b1 = e.x * qe - q0.x * ee;
    const double c0 = ee * LengthSquared(q0) - qe * qe - r * r * ee;
    const double disc = b1 * b1 - a2 * c0;
    if (!(disc > 0))
        return;
    const double root = std::sqrt(disc);
    const auto contact = [&](double t, bool low) {
        const double s = (t * e.x - qe) / ee;
        if (!(s >= 0 && s <= 1))
            return;
        const Point foot = a + s * e;
        const Point normal = (Point{t, 0, r} - foot) / r;
        const Point point{foot.x - t, foot.y, foot.z};
        if (low)
            OfferLo(t, point, normal, 0, true);
        else
            OfferHi(t, point, normal, 0, true);
    };
    contact((-b1 - root) / a2, true);
    contact((-b1 + root) / a2, false);
}

template <class Normal>
void SFibreContactSpan::SweptCircleSegment(const Cxy<double>& p, const Cxy<double>& q, double z,
                                           double radius, std::int32_t index, Normal normalAt)
{
    // The axis point (t, 0) at plan distance radius from the line p-q:
    // (t - px) ey + py ex = +-radius |e|.
    const Cxy<double> e{q.x - p.x, q.y - p.y};
    if (e.y == 0)
        return;
    const double plan = std::hypot(e.x, e.y);
    const double centre = p.x - p.y * e.x / e.y;
    const double half = radius * plan / std::abs(e.y);
    const auto contact = [&](double t, bool low) {
        const double s = ((t - p.x) * e.x - p.y * e.y) / (plan * plan);
        if (!(s >= 0 && s <= 1))
            return;
        const Point point{p.x + s * e.x - t, p.y + s * e.y, z};
        if (low)
            OfferLo(t, point, normalAt(true), index, true);
        else
            OfferHi(t, point, normalAt(false), index, true);
    };
    contact(centre - half, true);
    contact(centre + half, false);
}

void SFibreContactSpan::EdgeTorus(const Point& a, const Point& b)
{
    const double r = cutter.cornerRadius;
    const double z = a.z;
    if (!(r > 0 && 0 <= z && z <= r) || b.y == a.y)
        return;
    const double lift = std::sqrt((2 * r - z) * z);
    const double rho = cutter.radius - r + lift;
    const double ex = b.x - a.x;
    const double ey = b.y - a.y;
    const double plan = std::hypot(ex, ey);
    const double side = ey <= 0 ? 1 : -1;
    const double scale = side * lift / (r * plan);
    const Point lowNormal{ey * scale, -ex * scale, 1 - z / r};
    const Point highNormal{-ey * scale, ex * scale, 1 - z / r};
    SweptCircleSegment({a.x, a.y}, {b.x, b.y}, z, rho, 0,
                       [&](bool low) { return low ? lowNormal : highNormal; });
}

void SFibreContactSpan::FacetCircle(const Point& a, const Point& b, const Point& c, std::int32_t k)
{
    const CutterProfile& rows = cutter.profile;
    if (k < 0 || k >= static_cast<std::int32_t>(rows.size()))
        return;
    const double h = rows[k].height;
    Cxy<double> crossings[2]{};
    int found = 0;
    const auto addLevelCrossing = [&](const Point& p, const Point& q) {
        if (found == 2 || (h >= p.z) == (h >= q.z))
            return;
        const double f = (h - p.z) / (q.z - p.z);
        crossings[found++] = {p.x + f * (q.x - p.x), p.y + f * (q.y - p.y)};
    };
    addLevelCrossing(a, b);
    addLevelCrossing(a, c);
    addLevelCrossing(b, c);
    if (found != 2)
        return;
    const Point cross = Cross(b - a, c - a);
    const double length = Length(cross);
    if (length == 0)
        return;
    const Point normal = cross / length;
    // Turned so that the entry's normal points back along the fibre and the
    // exit's forward; a facet square to the fibre takes the reversed normal
    // at both.
    const Point lowNormal = normal.x < 0 ? normal : -normal;
    const Point highNormal = normal.x > 0 ? normal : -normal;
    SweptCircleSegment(crossings[0], crossings[1], h, rows[k].radius, k,
                       [&](bool low) { return low ? lowNormal : highNormal; });
}

void SFibreContactSpan::FacetSphere(const Point& a, const Point& b, const Point& c)
{
    const double r = cutter.cornerRadius;
    if (!(r > 0))
        return;
    Point n = Cross(b - a, c - a);
    const double length = Length(n);
    if (length == 0)
        return;
    n = n / length;
    if (n.z < 0)
        n = -n;
    if (n.z == 0 || n.x == 0)
        return;
    // The ball touches the plane at p = centre - r n; its across and height
    // coordinates do not depend on t.
    const double py = -r * n.y;
    const double pz = r - r * n.z;
    const double d1y = b.y - a.y, d1z = b.z - a.z;
    const double d2y = c.y - a.y, d2z = c.z - a.z;
    const double det = d1y * d2z - d1z * d2y;
    if (det == 0)
        return;
    const double qy = py - a.y, qz = pz - a.z;
    const double beta = (qy * d2z - qz * d2y) / det;
    const double gamma = (d1y * qz - d1z * qy) / det;
    if (!(beta > 0 && gamma > 0 && beta + gamma < 1))
        return;
    const double px = a.x + beta * (b.x - a.x) + gamma * (c.x - a.x);
    const double t = px + r * n.x;
    const Point point{-r * n.x, py, pz};
    if (n.x >= 0)
        OfferHi(t, point, n, 0, true);
    else
        OfferLo(t, point, n, 0, true);
}

SFibreInterval MakeFibreInterval(const SFibreContactSpan& span,
                                 const std::pair<float, float>& range, const Cxy<float>& acrossAxis,
                                 const Cxy<float>& alongAxis)
{
    const auto world = [&](const Cxyz<double>& v) {
        return Cxyz<double>{alongAxis.x * v.x + acrossAxis.x * v.y,
                            alongAxis.y * v.x + acrossAxis.y * v.y, v.z};
    };
    SFibreInterval interval;
    // Clamped before narrowing, so that no parameter overflows a float; an
    // end beyond the range is cut below anyway.
    const double below = static_cast<double>(range.first) - 1;
    const double above = static_cast<double>(range.second) + 1;
    interval.low = static_cast<float>(std::clamp(span.lo, below, above));
    interval.high = static_cast<float>(std::clamp(span.hi, below, above));
    if (interval.low < range.first) {
        interval.low = range.first;
        interval.lowContact.code = kNoContactCode;
    } else {
        EncodeContactPoint(interval.lowContact, world(span.loPoint), world(span.loNormal),
                           span.loIndex, span.loCorner, span.cutter);
    }
    if (range.second < interval.high) {
        interval.high = range.second;
        interval.highContact.code = kNoContactCode;
    } else {
        EncodeContactPoint(interval.highContact, world(span.hiPoint), world(span.hiNormal),
                           span.hiIndex, span.hiCorner, span.cutter);
    }
    return interval;
}
