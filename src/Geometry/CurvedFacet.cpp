#include "Geometry/CurvedFacet.h"

#include <algorithm>
#include <cmath>

#include "Core/PolynomialSolvers.h"

namespace {
using Point = Cxyz<double>;

// The control stays clear of the edge's ends, and one this near the
// midpoint is taken as the midpoint (single precision, as stored).
constexpr double kControlLowest = 0.07f;
constexpr double kControlHighest = 0.93f;
constexpr double kControlNearMiddle = 0.021f;
// Below this |q| the tangent planes meet nowhere useful along the edge.
constexpr double kParallelPlanes = 1e-12;
// A tangent plane this near vertical lifts nothing: its height is unbounded.
constexpr double kVerticalPlane = 1e-9;
// Ten times the double epsilon: shorter plan edges are not limited.
constexpr double kShortestPlan2 = 2.220446049250313e-15;  // mm^2
// Candidates of the quartic factors whose squared half-width is this far
// below 0 are still tried, as a double root.
constexpr double kNegativeHalfWidth = -0.01;
// A pair whose patch point misses the point in plan by more than this (mm)
// does not place it.
constexpr double kPlanMiss = 0.002;
// Added to the score of a pair outside the facet.
constexpr double kOutsidePenalty = 10;

// A quadratic in a as three coefficients, constant first.
struct SQuadratic
{
    double c0 = 0, c1 = 0, c2 = 0;
};

// f(a, b) = A a^2 + B a b + C b^2 + D a + E b + F, one plan coordinate of the
// patch less the point's.
struct SConic
{
    double a2, ab, b2, a, b, f;

    // Coefficients of the equation as a quadratic in b for a given a.
    double B2() const { return b2; }
    double B1(double x) const { return ab * x + b; }
    double B0(double x) const { return (a2 * x + a) * x + f; }
    double At(double x, double y) const { return B2() * y * y + B1(x) * y + B0(x); }
    double Da(double x, double y) const { return 2 * a2 * x + ab * y + a; }
    double Db(double x, double y) const { return ab * x + 2 * b2 * y + b; }
};

// A polynomial in a of degree 4 at most, constant first.
struct SPolynomial
{
    double c[5] = {0, 0, 0, 0, 0};
};

// The product, whose degree must stay within 4.
SPolynomial Times(const SPolynomial& p, const SPolynomial& q)
{
    SPolynomial r;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; i + j < 5; ++j)
            r.c[i + j] += p.c[i] * q.c[j];
    return r;
}

SPolynomial Combine(double x, const SPolynomial& p, double y, const SPolynomial& q)
{
    SPolynomial r;
    for (int i = 0; i < 5; ++i)
        r.c[i] = x * p.c[i] + y * q.c[i];
    return r;
}

// The resultant's leading terms cancel exactly for some patches (the
// controls of the two edges from P0 pulled to opposite ends, say), leaving
// a coefficient of rounding noise, 1e-16 of the others: solved as a quartic
// it would put every root far off the facet, and the point nowhere. A term
// so small moves no root within reach of the facet measurably, and the
// Newton steps of the inversion polish what it moves.
constexpr double kRoundingTerm = 1e-12;
void DropRoundingTerms(SPolynomial& p)
{
    double largest = 0;
    for (const double c : p.c)
        largest = std::max(largest, std::abs(c));
    for (int i = 4; i > 0 && std::abs(p.c[i]) <= kRoundingTerm * largest; --i)
        p.c[i] = 0;
}

class CPatchInversion
{
public:
    CPatchInversion(const SConic& x, const SConic& y, double a0, double b0)
        : m_x(x), m_y(y), m_a0(a0), m_b0(b0)
    {
    }

    void TryPatchParameterRoot(double a)
    {
        const double p2 = m_x.B2(), p1 = m_x.B1(a), p0 = m_x.B0(a);
        const double q2 = m_y.B2(), q1 = m_y.B1(a), q0 = m_y.B0(a);
        // q2 f1 - p2 f2 has no b^2 term. Its b is not the only candidate:
        // where the two equations are nearly proportional in b (a double
        // root of the resultant) it is rounding noise, and both roots of the
        // second equation may place the point. Placing decides between them.
        const double linear = q2 * p1 - p2 * q1;
        if (linear != 0)
            KeepBestPatchParameter(a, -(q2 * p0 - p2 * q0) / linear);
        // Either equation may leave b free at this a (a patch whose plan
        // y, say, runs with a alone: two corners level in y and the
        // controls of the other two edges pulled the same way): the other
        // one then places it.
        KeepRootsOf(a, q2, q1, q0);
        KeepRootsOf(a, p2, p1, p0);
    }

    // The roots b of c2 b^2 + c1 b + c0 at a.
    void KeepRootsOf(double a, double c2, double c1, double c0)
    {
        if (c2 != 0) {
            const double disc = c1 * c1 - 4 * c2 * c0;
            if (disc >= 0) {
                const double root = std::sqrt(disc);
                KeepBestPatchParameter(a, (-c1 + root) / (2 * c2));
                KeepBestPatchParameter(a, (-c1 - root) / (2 * c2));
            }
        } else if (c1 != 0) {
            KeepBestPatchParameter(a, -c0 / c1);
        }
    }

    // A root of the second equation alone need not solve the first: a pair
    // that places the point wins over any that does not, wherever it lies.
    void KeepBestPatchParameter(double a, double b)
    {
        if (!std::isfinite(a) || !std::isfinite(b))
            return;
        double score = (a - m_a0) * (a - m_a0) + (b - m_b0) * (b - m_b0);
        if (a < 0 || b < 0 || 1 - a - b < 0)
            score += kOutsidePenalty;
        const bool places = Miss(a, b) <= kPlanMiss;
        if (m_found && (m_places != places ? m_places : !(score < m_score)))
            return;
        m_found = true;
        m_places = places;
        m_score = score;
        m_best = {a, b};
    }

    // The closed-form quartic roots keep only half their digits near a
    // double root (a point near a corner or an edge): Newton steps on the two
    // plan equations restore them, kept only while the miss shrinks.
    std::pair<double, double> Best() const
    {
        if (!m_found)
            return {-1, -1};
        auto [a, b] = m_best;
        double miss = Miss(a, b);
        for (int i = 0; i < kPolishSteps && miss > 0; ++i) {
            const double fx = m_x.At(a, b), fy = m_y.At(a, b);
            const double j11 = m_x.Da(a, b), j12 = m_x.Db(a, b);
            const double j21 = m_y.Da(a, b), j22 = m_y.Db(a, b);
            const double det = j11 * j22 - j12 * j21;
            if (det == 0 || !std::isfinite(det))
                break;
            const double na = a - (fx * j22 - fy * j12) / det;
            const double nb = b - (j11 * fy - j21 * fx) / det;
            const double next = Miss(na, nb);
            if (!(next < miss))
                break;
            a = na, b = nb, miss = next;
        }
        // Another place of the patch would give its height for the point's.
        if (!(miss <= kPlanMiss))
            return {-1, -1};
        return {a, b};
    }

private:
    static constexpr int kPolishSteps = 4;

    double Miss(double a, double b) const { return std::hypot(m_x.At(a, b), m_y.At(a, b)); }

    SConic m_x, m_y;
    double m_a0, m_b0;
    bool m_found = false;
    bool m_places = false;
    double m_score = 0;
    std::pair<double, double> m_best{-1, -1};
};

Point Mix(const Point& from, const Point& to, double v)
{
    return from + v * (to - from);
}
}  // namespace

std::pair<double, double> CurvedEdgeControl(double limit, const Point& a, const Point& na,
                                            const Point& b, const Point& nb)
{
    const Point e = b - a;
    const double u = Dot(e, nb);
    const double w = Dot(e, na);
    const double q = na.z * u - nb.z * w;
    // v: where the two tangent planes cross above the edge.
    double v = 0.5;
    if (std::abs(q) > kParallelPlanes) {
        const double ratio = na.z * u / q;
        if (ratio > 0 && ratio < 1) {
            v = std::clamp(ratio, kControlLowest, kControlHighest);
            if (std::abs(v - 0.5) < kControlNearMiddle)
                v = 0.5;
        }
    }
    // Each tangent plane's height above the straight edge at v.
    const bool fromA = std::abs(na.z) > kVerticalPlane;
    const bool fromB = std::abs(nb.z) > kVerticalPlane;
    const double c1 = fromA ? -v * w / na.z : 0;
    const double c2 = fromB ? (1 - v) * u / nb.z : 0;
    double c = fromA ? c1 : c2;
    if (fromA && fromB && c1 != c2)
        c = (c1 + c2) / 2;
    const double plan2 = e.x * e.x + e.y * e.y;
    if (plan2 >= kShortestPlan2) {
        const double k = std::sqrt(plan2 / (e.z * e.z + plan2));
        if (limit < std::abs(k * c / 2))
            c = std::copysign(2 * limit / k, c);
    }
    const double straight = a.z == b.z ? a.z : (1 - v) * a.z + v * b.z;
    return {v, straight + c};
}

Point CurvedEdgeControlPoint(const Point& from, const Point& to, const SCurvedEdgeControl& control)
{
    const Point plan = Mix(from, to, 0.5 + control.offset);
    return {plan.x, plan.y, control.height};
}

Point CurvedFacetPoint(double a, double b, const Point& p0, const Point& p1, const Point& p2,
                       const Point& m01, const Point& m12, const Point& m20)
{
    const double c = 1 - a - b;
    return c * c * p0 + a * a * p1 + b * b * p2 + 2 * a * c * m01 + 2 * a * b * m12 +
           2 * b * c * m20;
}

Point CurvedFacetNormal(double a, double b, const Point (&p)[3],
                        const SCurvedEdgeControl (&controls)[3])
{
    const Point m01 = CurvedEdgeControlPoint(p[0], p[1], controls[0]);
    const Point m12 = CurvedEdgeControlPoint(p[1], p[2], controls[1]);
    const Point m20 = CurvedEdgeControlPoint(p[2], p[0], controls[2]);
    const double c = 1 - a - b;
    const Point da = 2 * a * p[1] - 2 * c * p[0] + 2 * (c - a) * m01 + 2 * b * m12 - 2 * b * m20;
    const Point db = 2 * b * p[2] - 2 * c * p[0] - 2 * a * m01 + 2 * a * m12 + 2 * (c - b) * m20;
    const Point n = Cross(da, db);
    const double length = Length(n);
    return length > 0 ? n / length : n;
}

std::pair<double, double> PlanarBarycentric(const Cxy<double>& point, const Point& p0,
                                            const Point& p1, const Point& p2)
{
    const double e1x = p1.x - p0.x, e1y = p1.y - p0.y;
    const double e2x = p2.x - p0.x, e2y = p2.y - p0.y;
    const double dx = point.x - p0.x, dy = point.y - p0.y;
    const double area = e1x * e2y - e1y * e2x;
    // No plan area: no point of the plan lies inside in a measurable way, and
    // undivided numerators could pass for parameters of the facet.
    if (area == 0 || !std::isfinite(area))
        return {-1, -1};
    return {(dx * e2y - dy * e2x) / area, (e1x * dy - e1y * dx) / area};
}

std::pair<double, double> InvertCurvedFacet(const Cxy<double>& point, const Point& p0,
                                            const Point& p1, const Point& p2,
                                            const float (&offsets)[3])
{
    const std::pair<double, double> planar = PlanarBarycentric(point, p0, p1, p2);
    if ((offsets[0] == 0 && offsets[1] == 0 && offsets[2] == 0) || planar.first == -1)
        return planar;
    // The plan position of the patch, as P0 + (a) + (b) + (a^2) + (ab) + (b^2).
    const Point m01 = Mix(p0, p1, 0.5 + offsets[0]);
    const Point m12 = Mix(p1, p2, 0.5 + offsets[1]);
    const Point m20 = Mix(p2, p0, 0.5 + offsets[2]);
    const Point ca = 2.0 * (m01 - p0);
    const Point cb = 2.0 * (m20 - p0);
    // p0 + p1 - 2 m01 and p0 + p2 - 2 m20, written so that a straight edge
    // (offset 0) leaves no square term at all rather than rounding noise.
    const Point caa = -2.0 * static_cast<double>(offsets[0]) * (p1 - p0);
    const Point cab = 2.0 * (p0 - m01 + m12 - m20);
    const Point cbb = -2.0 * static_cast<double>(offsets[2]) * (p0 - p2);
    const SConic fx{caa.x, cab.x, cbb.x, ca.x, cb.x, p0.x - point.x};
    const SConic fy{caa.y, cab.y, cbb.y, ca.y, cb.y, p0.y - point.y};

    // The resultant in b of the two conics p2 b^2 + P1 b + P0 and
    // q2 b^2 + Q1 b + Q0, a quartic in a:
    // (p2 Q0 - q2 P0)^2 - (p2 Q1 - q2 P1)(P1 Q0 - Q1 P0).
    const double x2 = fx.b2, y2 = fy.b2;
    const SPolynomial bigP1{{fx.b, fx.ab}}, bigQ1{{fy.b, fy.ab}};
    const SPolynomial bigP0{{fx.f, fx.a, fx.a2}}, bigQ0{{fy.f, fy.a, fy.a2}};
    const SPolynomial r = Combine(x2, bigQ0, -y2, bigP0);
    const SPolynomial s = Combine(x2, bigQ1, -y2, bigP1);
    const SPolynomial u = Combine(1, Times(bigP1, bigQ0), -1, Times(bigQ1, bigP0));
    // With the edge P2 -> P0 straight both equations are linear in b, and the
    // quadratics' resultant vanishes whatever a is: the linear equations'
    // own resultant, P1 Q0 - Q1 P0, is the one whose roots place the point.
    const bool linearInB = x2 == 0 && y2 == 0;
    SPolynomial resultant = linearInB ? u : Combine(1, Times(r, r), -1, Times(s, u));
    DropRoundingTerms(resultant);
    const SQuarticRoots roots = SolveQuartic(resultant.c[4], resultant.c[3], resultant.c[2],
                                             resultant.c[1], resultant.c[0]);

    CPatchInversion inversion(fx, fy, planar.first, planar.second);
    const SRootPair pairs[2] = {roots.first, roots.second};
    for (int i = 0; i < 2; ++i) {
        if (pairs[i].discriminant < kNegativeHalfWidth)
            continue;
        const double half = std::sqrt(std::max(pairs[i].discriminant, 0.0));
        inversion.TryPatchParameterRoot(pairs[i].centre + half);
        if (i == 1 || half != 0)
            inversion.TryPatchParameterRoot(pairs[i].centre - half);
    }
    return inversion.Best();
}
