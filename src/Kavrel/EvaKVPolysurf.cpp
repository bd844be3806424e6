/*
 * Evaluates surfaces and one curve defined by a grid of nodes, blending node points and tangents
 * with cubic Hermite weights. The network constructor checks the entity's arrays and precomputes
 * unit tangents and scaled tangent lengths, which EvaluateNetwork then combines into a position
 * and two partial derivatives. The revolved and ruled surfaces build on that result while it is
 * still in the network's own coordinates, and the transformation is applied last, in the public
 * methods. The chain curve repeats the same scheme in one direction on its own copies of the
 * grid's first column.
 */
#include "Kavrel/EvaKVPolysurf.h"

#include <algorithm>
#include <cmath>

#include "Kavrel/EvaKVCurves.h"
#include "Kavrel/EvaKVSupport.h"
#include "Kavrel/KVEntities.h"

namespace {
// Tangent terms smaller than this vanish, and the blended unit tangents
// scaled by ten times it stand in for them: the single-precision values.
constexpr double kVanishingTangent = static_cast<double>(0.002f);
constexpr double kFallbackScale = static_cast<double>(0.002f) * 10;
// Within this of an inner column a ruled surface takes its v-derivative from
// both neighbouring rulings.
constexpr double kOnColumn = 1.9999999949504854e-05;
// Within this of its last row the revolved surface takes the frame of an
// axis point from the generator's smaller side.
constexpr double kFarEndMargin = 0.01;

// The cubic Hermite basis at t and its derivatives.
struct SHermite
{
    // h0 and h1 weigh the two end points and sum to 1; k0 and k1 weigh the two end tangents. At t
    // = 0 the nonzero terms are h0 = 1 and dk0 = 1, at t = 1 they are h1 = 1 and dk1 = 1, so a
    // span passes through its nodes and follows their tangents there.
    double h0, h1, k0, k1;      // values
    double dh0, dh1, dk0, dk1;  // derivatives
};

SHermite Hermite(double t)
{
    const double t2 = t * t;
    const double t3 = t2 * t;
    // The values must stay in the field order of SHermite. At t = 0.5 they are 0.5, 0.5, 0.125,
    // -0.125 and the derivatives -1.5, 1.5, -0.25, -0.25.
    return {2 * t3 - 3 * t2 + 1, 3 * t2 - 2 * t3, t3 - 2 * t2 + t,    t3 - t2,
            6 * t2 - 6 * t,      6 * t - 6 * t2,  3 * t2 - 4 * t + 1, 3 * t2 - 2 * t};
}

// Patch index and local parameter: trunc(x) kept inside 0..last.
std::pair<std::int32_t, double> Patch(double x, std::int32_t last)
{
    // The index is clamped but the remainder is not. With last = 3, x = 2.25 gives (2, 0.25), x =
    // 3 gives (3, 0), and x = -0.5 gives (0, -0.5). Callers here pass the last node's number, so
    // an index equal to last means a node with no span after it.
    const double index = KVPieceIndex(x, static_cast<double>(last));
    return {static_cast<std::int32_t>(index), x - index};
}
}  // namespace

// m_network refers to the entity itself, which must outlive this object, and it must be
// initialised before m_rows and m_columns, which read it. Tangent directions and lengths are
// derived here once, so a later change to the entity's nodes would leave them stale.
EvaKVPolysurf::EvaKVPolysurf(CEntityDatabase& database, const CEntityKey& key,
                             const CEntityKey& workPlaneKey, std::int32_t depth,
                             const CEntityKey& placementKey, std::int32_t revolved)
    : EvaSurface(database, key, workPlaneKey, depth, placementKey),
      m_network(KVEntityOf<KVPolysurf>(*this, "Kavrel\\EvaKVPolysurf", 25)), m_revolved(revolved),
      m_rows(m_network.M), m_columns(m_network.N)
{
    const KVPolysurf& n = m_network;
    if (n.rangeStart1 == n.rangeEnd1 || n.rangeStart2 == n.rangeEnd2)
        ThrowSourceLocationException("Kavrel\\EvaKVPolysurf", 30, kMsgBadInputData);
    // Negative M or N is raised to 0 before the conversion to an unsigned size, so the count
    // cannot wrap before the test below refuses it. M = 2 and N = 3 give 3 * 4 = 12 nodes.
    const std::size_t count = static_cast<std::size_t>(std::max(n.M, 0) + 1) *
                              static_cast<std::size_t>(std::max(n.N, 0) + 1);
    if (n.M < 0 || n.N < 0 || n.positions.size() < count || n.uTangents.size() < count ||
        n.vTangents.size() < count || n.uEndFactors.size() < count ||
        n.uStartFactors.size() < count || n.vEndFactors.size() < count ||
        n.vStartFactors.size() < count)
        ThrowSourceLocationException("Kavrel\\EvaKVPolysurf", 34, kMsgBadInputData);
    (void)m_revolved;
    SetURange(n.rangeStart1, n.rangeEnd1);
    SetVRange(n.rangeStart2, n.rangeEnd2);
    // Direction and length are stored apart because EvaluateNetwork blends the lengths across a
    // patch and applies them to the unit vectors.
    m_uUnit.resize(count);
    m_vUnit.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        m_uUnit[i] = NormalizeVector(n.uTangents[i]);
        m_vUnit[i] = NormalizeVector(n.vTangents[i]);
    }
    // The zeros matter: the last row and last column have no patch of their own and fill just some
    // of these slots, and the far corner fills none, yet EvaluateNetwork reads all eight.
    for (int k = 0; k < 4; ++k) {
        m_a[k].assign(count, 0.0);
        m_b[k].assign(count, 0.0);
    }
    const auto& P = n.positions;
    const auto T = [&](std::size_t i) { return Length(n.uTangents[i]); };
    const auto S = [&](std::size_t i) { return Length(n.vTangents[i]); };
    const auto apart = [&](std::size_t i, std::size_t j) { return Length(P[i] - P[j]); };
    // u lengths along the edge from (g, i) to (g + 1, i), stored at l.
    const auto uEdge = [&](std::size_t l, std::int32_t g, std::int32_t i, int first) {
        const std::size_t from = At(g, i), to = At(g + 1, i);
        // An edge takes the end factor of the node it leaves and the start factor of the node it
        // reaches. A tangent of length 1, nodes 2 apart and a factor of 0.5 give 1. A node can
        // therefore have different lengths on its two sides while its direction is shared.
        m_a[first][l] = T(from) * apart(from, to) * n.uEndFactors[from];
        m_a[first + 1][l] = T(to) * apart(from, to) * n.uStartFactors[to];
    };
    // v lengths along the edge from (g, i) to (g, i + 1).
    const auto vEdge = [&](std::size_t l, std::int32_t g, std::int32_t i, int atStart, int atEnd) {
        const std::size_t from = At(g, i), to = At(g, i + 1);
        m_b[atStart][l] = S(from) * apart(from, to) * n.vEndFactors[from];
        m_b[atEnd][l] = S(to) * apart(from, to) * n.vStartFactors[to];
    };
    // Slot layout for the patch at l: a[0] and a[1] are the start and end lengths of the u edge on
    // column i, a[2] and a[3] those on column i + 1; b[0] and b[2] are the start and end of the v
    // edge on row g, b[1] and b[3] those on row g + 1. Neighbouring patches compute their common
    // edge from the same nodes, so their lengths agree there.
    for (std::int32_t g = 0; g < m_rows; ++g)
        for (std::int32_t i = 0; i < m_columns; ++i) {
            const std::size_t l = At(g, i);
            uEdge(l, g, i, 0);
            uEdge(l, g, i + 1, 2);
            vEdge(l, g, i, 0, 2);
            vEdge(l, g + 1, i, 1, 3);
        }
    // Edges of the last row go into the slots a patch uses for its own first row, so the same
    // blend formulas serve there; the last column below is treated likewise.
    for (std::int32_t i = 0; i < m_columns; ++i)
        vEdge(At(m_rows, i), m_rows, i, 0, 2);
    for (std::int32_t g = 0; g < m_rows; ++g)
        uEdge(At(g, m_columns), g, m_columns, 0);
}

EvaKVPolysurf::~EvaKVPolysurf() = default;

std::size_t EvaKVPolysurf::At(std::int32_t row, std::int32_t column) const
{
    // Nodes are stored row by row, N + 1 to a row: with N = 3, row 2 and column 1 is 1 + 2 * 4 =
    // 9. The operands are widened before the multiplication.
    return static_cast<std::size_t>(column) +
           static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns + 1);
}

std::int32_t EvaKVPolysurf::GetBreakpointsU(TArray<double>& list)
{
    // The helper lists just the two ends once the range spans more than 100,000 whole steps, so
    // its count fits the narrower return type.
    return static_cast<std::int32_t>(KVUnitStepBreakpoints(list, GetUStart(), GetUEnd()));
}

std::int32_t EvaKVPolysurf::GetBreakpointsV(TArray<double>& list)
{
    return static_cast<std::int32_t>(KVUnitStepBreakpoints(list, GetVStart(), GetVEnd()));
}

SKVNetworkPoint EvaKVPolysurf::EvaluateNetwork(double u, double v) const
{
    const auto& P = m_network.positions;
    const auto [c, t] = Patch(u, m_rows);
    const auto [d, s] = Patch(v, m_columns);
    const std::size_t l = At(c, d);
    const SHermite H = Hermite(t);
    const SHermite F = Hermite(s);
    SKVNetworkPoint r{};
    // The corner has to be tested before the two edge cases, since the last-column case reads row
    // c + 1 and the last-row case reads column d + 1. Its derivatives are the plain unit tangents,
    // without a length.
    if (c == m_rows && d == m_columns) {
        r.position = P[l];
        r.du = m_uUnit[l];
        r.dv = m_vUnit[l];
        return r;
    }
    // Tangent lengths blended along the other direction, with derivatives.
    const double alpha0 = F.h0 * m_a[0][l] + F.h1 * m_a[2][l];
    const double alpha1 = F.h0 * m_a[1][l] + F.h1 * m_a[3][l];
    const double dAlpha0 = F.dh0 * m_a[0][l] + F.dh1 * m_a[2][l];
    const double dAlpha1 = F.dh0 * m_a[1][l] + F.dh1 * m_a[3][l];
    const double beta0 = H.h0 * m_b[0][l] + H.h1 * m_b[1][l];
    const double beta1 = H.h0 * m_b[2][l] + H.h1 * m_b[3][l];
    const double dBeta0 = H.dh0 * m_b[0][l] + H.dh1 * m_b[1][l];
    const double dBeta1 = H.dh0 * m_b[2][l] + H.dh1 * m_b[3][l];
    // At a node dh0 and dh1 are zero, so with near-zero tangent lengths the derivative would
    // collapse and lose its direction. Both weighted lengths must be small before the fallback, a
    // vector of about 0.02 times the blended units, takes over.
    const bool uVanishes = std::fabs(H.dk0 * alpha0) < kVanishingTangent &&
                           std::fabs(H.dk1 * alpha1) < kVanishingTangent;
    const bool vVanishes = std::fabs(F.dk0 * beta0) < kVanishingTangent &&
                           std::fabs(F.dk1 * beta1) < kVanishingTangent;
    if (d == m_columns) {
        // The last column: a Hermite curve along u.
        const std::size_t p0 = At(c, d), p1 = At(c + 1, d);
        const Cxyz<double>& U0 = m_uUnit[p0];
        const Cxyz<double>& U1 = m_uUnit[p1];
        r.position = P[p0] * H.h0 + P[p1] * H.h1 + U0 * (H.k0 * alpha0) + U1 * (H.k1 * alpha1);
        const Cxyz<double> uTerms = uVanishes ? (U0 * (1 - t) + U1 * t) * kFallbackScale
                                              : U0 * (H.dk0 * alpha0) + U1 * (H.dk1 * alpha1);
        const Cxyz<double> vBlend = m_vUnit[p0] * H.h0 + m_vUnit[p1] * H.h1;
        // F.k0 is 0 when v equals N exactly, so the last term acts only for v past the grid.
        r.du = P[p0] * H.dh0 + P[p1] * H.dh1 + uTerms + vBlend * (F.k0 * dBeta0);
        r.dv = vBlend;
        return r;
    }
    if (c == m_rows) {
        // The last row: a Hermite curve along v.
        const std::size_t p0 = At(c, d), p1 = At(c, d + 1);
        const Cxyz<double>& V0 = m_vUnit[p0];
        const Cxyz<double>& V1 = m_vUnit[p1];
        r.position = P[p0] * F.h0 + P[p1] * F.h1 + V0 * (F.k0 * beta0) + V1 * (F.k1 * beta1);
        const Cxyz<double> vTerms = vVanishes ? (V0 * (1 - s) + V1 * s) * kFallbackScale
                                              : V0 * (F.dk0 * beta0) + V1 * (F.dk1 * beta1);
        const Cxyz<double> uBlend = m_uUnit[p0] * F.h0 + m_uUnit[p1] * F.h1;
        r.du = uBlend;
        // Mirrors the last-column case with u and v exchanged: H.k0 is 0 when u equals M, which
        // removes the last term.
        r.dv = P[p0] * F.dh0 + P[p1] * F.dh1 + vTerms + uBlend * (H.k0 * dAlpha0);
        return r;
    }
    // An inner patch; node (c + i, d + j).
    const double Hi[2] = {H.h0, H.h1}, Ki[2] = {H.k0, H.k1};
    const double dHi[2] = {H.dh0, H.dh1}, dKi[2] = {H.dk0, H.dk1};
    const double Fj[2] = {F.h0, F.h1}, Ej[2] = {F.k0, F.k1};
    const double dFj[2] = {F.dh0, F.dh1}, dEj[2] = {F.dk0, F.dk1};
    const double alpha[2] = {alpha0, alpha1}, dAlpha[2] = {dAlpha0, dAlpha1};
    const double beta[2] = {beta0, beta1}, dBeta[2] = {dBeta0, dBeta1};
    Cxyz<double> uTangentTerms{}, vTangentTerms{};
    Cxyz<double> uFallback{}, vFallback{};
    // Sums the four corners, i choosing the row and j the column. The point weights Hi[i] * Fj[j]
    // add up to 1; at t = s = 0.5 each is 0.25.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const std::size_t k = At(c + i, d + j);
            const Cxyz<double>& U = m_uUnit[k];
            const Cxyz<double>& V = m_vUnit[k];
            r.position = r.position + P[k] * (Hi[i] * Fj[j]) + U * (Ki[i] * Fj[j] * alpha[i]) +
                         V * (Hi[i] * Ej[j] * beta[j]);
            // beta varies with t, so the product rule gives the V part two terms, while alpha does
            // not and its U part has one. That U part is summed separately because the fallback
            // may replace it.
            r.du = r.du + P[k] * (dHi[i] * Fj[j]) + V * (dHi[i] * Ej[j] * beta[j]) +
                   V * (Hi[i] * Ej[j] * dBeta[j]);
            uTangentTerms = uTangentTerms + U * (dKi[i] * Fj[j] * alpha[i]);
            // The same rule along v: here alpha varies with s and brings in dAlpha, and the V part
            // is the one kept apart.
            r.dv = r.dv + P[k] * (Hi[i] * dFj[j]) + U * (Ki[i] * dFj[j] * alpha[i]) +
                   U * (Ki[i] * Fj[j] * dAlpha[i]);
            vTangentTerms = vTangentTerms + V * (Hi[i] * dEj[j] * beta[j]);
            uFallback = uFallback + U * (Fj[j] * (i == 0 ? 1 - t : t));
            vFallback = vFallback + V * (Hi[i] * (j == 0 ? 1 - s : s));
        }
    // Just the tangent terms are exchanged; point differences and cross terms stay in the
    // derivative either way.
    r.du = r.du + (uVanishes ? uFallback * kFallbackScale : uTangentTerms);
    r.dv = r.dv + (vVanishes ? vFallback * kFallbackScale : vTangentTerms);
    return r;
}

Cxyz<double> EvaKVPolysurf::DerivativeU(double u, double v)
{
    return TransformVector(EvaluateNetwork(u, v).du);
}

Cxyz<double> EvaKVPolysurf::DerivativeV(double u, double v)
{
    return TransformVector(EvaluateNetwork(u, v).dv);
}

Cxyz<double> EvaKVPolysurf::Position(double u, double v)
{
    return TransformPoint(EvaluateNetwork(u, v).position);
}

// -- revolved network --

EvaKVRevsurf::EvaKVRevsurf(CEntityDatabase& database, const CEntityKey& key,
                           const CEntityKey& workPlaneKey, std::int32_t depth,
                           const CEntityKey& placementKey)
    : EvaKVPolysurf(database, key, workPlaneKey, depth, placementKey, 1)
{
    const auto& surface = KVEntityOf<KVRevsurf>(*this, "Kavrel\\EvaKVRevsurf", 22);
    if (surface.rangeStart1 == surface.rangeEnd1 || surface.rangeStart2 == surface.rangeEnd2)
        ThrowSourceLocationException("Kavrel\\EvaKVRevsurf", 27, kMsgBadInputData);
    // The axis has to be in place before any evaluation, since each public method rotates through
    // m_rotator.
    m_rotator.SetAxis(surface.axisPoint, surface.axisDirection);
}

EvaKVRevsurf::~EvaKVRevsurf() = default;

KVAxisRotator::SRotated EvaKVRevsurf::Evaluate(double u, double v)
{
    // At v = 0 the weights of the second column and of the v tangents are zero, so the generator's
    // position and du depend on the first column alone. The surface's own v serves purely as the
    // turn.
    const SKVNetworkPoint generator = EvaluateNetwork(u, 0);
    // With M = 3 this holds from u = 2.99 onwards.
    const bool atFarEnd = u >= Network().M - kFarEndMargin;
    return m_rotator.RotatePointWithDerivatives(v, generator.position, atFarEnd, generator.du);
}

Cxyz<double> EvaKVRevsurf::DerivativeU(double u, double v)
{
    return TransformVector(Evaluate(u, v).generator);
}

Cxyz<double> EvaKVRevsurf::DerivativeV(double u, double v)
{
    return TransformVector(Evaluate(u, v).derivative);
}

Cxyz<double> EvaKVRevsurf::Position(double u, double v)
{
    // A position needs no frame, so the plain rotation is enough, without du or the far-end flag.
    return TransformPoint(m_rotator.RotatePoint(v, EvaluateNetwork(u, 0).position));
}

// -- ruled network --

SKVNetworkPoint EvaKVRulsurf::EvaluateRuled(double u, double v) const
{
    const std::int32_t columns = Network().N;
    // A single column has no rulings: it is that column's curve.
    if (columns == 0)
        return EvaluateNetwork(u, 0);
    // k is the nearest column, and the test admits inner columns alone, so k - 1 and k + 1 both
    // exist. With N = 3, v = 2.00001 is treated as lying on column 2, while v = 3 goes on to the
    // ruling below.
    const double k = std::floor(v + 0.5);
    if (std::fabs(k - v) < kOnColumn && k > 0 && k < columns) {
        SKVNetworkPoint r = EvaluateNetwork(u, v);
        const Cxyz<double> after = EvaluateNetwork(u, k + 1).position;
        const Cxyz<double> before = EvaluateNetwork(u, k - 1).position;
        const double g = Length(r.position - before);
        const double h = Length(after - r.position);
        // Averages the unit directions of the two rulings. If a neighbouring column coincides
        // here, its length 0 is replaced by 1, so that ruling adds a zero vector and the other
        // alone sets the direction.
        const Cxyz<double> mean = (after - r.position) * (0.5 / (h == 0 ? 1.0 : h)) +
                                  (r.position - before) * (0.5 / (g == 0 ? 1.0 : g));
        // The length is the mean of the two ruling lengths: 2 and 4 give 3.
        r.dv = NormalizeVector(mean) * ((g + h) / 2);
        return r;
    }
    // Clamping to N - 1 keeps q on the grid. With N = 3, v = 2.25 gives p = 2 and sigma = 0.25,
    // and v = 3 gives p = 2 and sigma = 1, which is exactly the last column. Outside the grid
    // sigma leaves 0..1 and the end ruling is extended in a straight line.
    const double p = KVPieceIndex(std::floor(v), static_cast<double>(columns - 1));
    const double q = p + 1;
    const double sigma = v - p;
    const SKVNetworkPoint a = EvaluateNetwork(u, p);
    const SKVNetworkPoint b = EvaluateNetwork(u, q);
    // dv is the whole vector from one column curve to the next, constant along a ruling and zero
    // where the two curves meet.
    return {b.position * sigma + a.position * (1 - sigma), b.du * sigma + a.du * (1 - sigma),
            b.position - a.position};
}

Cxyz<double> EvaKVRulsurf::DerivativeU(double u, double v)
{
    return TransformVector(EvaluateRuled(u, v).du);
}

Cxyz<double> EvaKVRulsurf::DerivativeV(double u, double v)
{
    return TransformVector(EvaluateRuled(u, v).dv);
}

Cxyz<double> EvaKVRulsurf::Position(double u, double v)
{
    return TransformPoint(EvaluateRuled(u, v).position);
}

// -- tabulated chain --

EvaKVTabcyl::EvaKVTabcyl(CEntityDatabase& database, const CEntityKey& key,
                         const CEntityKey& workPlaneKey, std::int32_t depth,
                         const CEntityKey& placementKey)
    : EvaCurve(database, key, workPlaneKey, depth, placementKey)
{
    const auto& chain = KVEntityOf<KVTabcyl>(*this, "Kavrel\\EvaKVTabcyl", 24);
    if (chain.rangeStart1 == chain.rangeEnd1)
        ThrowSourceLocationException("Kavrel\\EvaKVTabcyl", 29, kMsgBadInputData);
    // The stride between chain nodes: with N = 2 the first column sits at indices 0, 3 and 6.
    const std::size_t columns = static_cast<std::size_t>(std::max(chain.N, 0)) + 1;
    const std::size_t nodes = static_cast<std::size_t>(std::max(chain.M, 0)) + 1;
    if (chain.M < 0 || chain.N < 0 || chain.positions.size() < nodes * columns ||
        chain.uTangents.size() < nodes * columns || chain.uEndFactors.size() < nodes * columns ||
        chain.uStartFactors.size() < nodes * columns)
        ThrowSourceLocationException("Kavrel\\EvaKVTabcyl", 33, kMsgBadInputData);
    SetRange(chain.rangeStart1, chain.rangeEnd1);
    for (std::size_t i = 0; i < nodes; ++i) {
        // Points and units are copied, so evaluation does not go back to the entity.
        m_points.push_back(chain.positions[i * columns]);
        m_units.push_back(NormalizeVector(chain.uTangents[i * columns]));
    }
    // Span i runs from node i to i + 1, with m_c its length at the start and m_d at the end, one
    // entry fewer than there are nodes. With M = 0 both stay empty and the chain is a single
    // point.
    for (std::size_t i = 0; i + 1 < nodes; ++i) {
        const double apart = Length(m_points[i] - m_points[i + 1]);
        m_c.push_back(Length(chain.uTangents[i * columns]) * apart *
                      chain.uEndFactors[i * columns]);
        m_d.push_back(Length(chain.uTangents[(i + 1) * columns]) * apart *
                      chain.uStartFactors[(i + 1) * columns]);
    }
}

EvaKVTabcyl::~EvaKVTabcyl() = default;

std::pair<Cxyz<double>, Cxyz<double>> EvaKVTabcyl::EvaluateChain(double x) const
{
    const auto last = static_cast<std::int32_t>(m_points.size() - 1);
    const auto [i, t] = Patch(x, last);
    // This return guards the reads of m_c[k] and node k + 1 below. Any x past the end also gives
    // the last node, with its unit tangent as derivative, whereas x below 0 extends the first
    // span's cubic.
    if (i == last)
        return {m_points.back(), m_units.back()};
    const auto k = static_cast<std::size_t>(i);
    const SHermite H = Hermite(t);
    const double c = m_c[k], d = m_d[k];
    const Cxyz<double>& P0 = m_points[k];
    const Cxyz<double>& P1 = m_points[k + 1];
    const Cxyz<double>& U0 = m_units[k];
    const Cxyz<double>& U1 = m_units[k + 1];
    const Cxyz<double> position = P0 * H.h0 + U0 * (H.k0 * c) + P1 * H.h1 + U1 * (H.k1 * d);
    // The same collapse test and substitute as in EvaluateNetwork.
    const bool vanishes =
        std::fabs(c * H.dk0) < kVanishingTangent && std::fabs(d * H.dk1) < kVanishingTangent;
    const Cxyz<double> tangentTerms =
        vanishes ? (U0 * (1 - t) + U1 * t) * kFallbackScale : U0 * (H.dk0 * c) + U1 * (H.dk1 * d);
    return {position, P0 * H.dh0 + P1 * H.dh1 + tangentTerms};
}

std::int64_t EvaKVTabcyl::GetBreakpoints(TArray<double>& list)
{
    return KVUnitStepBreakpoints(list, GetStart(), GetEnd());
}

Cxyz<double> EvaKVTabcyl::Position(double t)
{
    return TransformPoint(EvaluateChain(t).first);
}

// The side is ignored: at an inner node the result belongs to the span that starts there. The span
// before it shares the direction but may have another length.
Cxyz<double> EvaKVTabcyl::Derivative(double t, std::int32_t)
{
    return TransformVector(EvaluateChain(t).second);
}

bool EvaKVTabcyl::GetArcData(double, Cxyz<double>& centre, bool& clockwise, std::int32_t& count)
{
    // Spans are cubics, so the answer does not depend on the parameter.
    return NoArcData(centre, clockwise, count);
}
