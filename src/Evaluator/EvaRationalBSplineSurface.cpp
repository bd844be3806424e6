#include "Evaluator/EvaRationalBSplineSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Evaluator/EvaRationalBSplineCurve.h"
#include "Evaluator/EvaluatorMessages.h"

namespace {
constexpr const char* kSurfaceSource = "evaluator\\EvaRationalBSplineSurface";
constexpr int kSizesLine = 120;
constexpr int kControlPointsLine = 140;
constexpr int kKnotsLine = 161;
constexpr int kWeightsLine = 222;
constexpr int kWeightGridLine = 251;
constexpr int kWeightCountLine = 210;
constexpr int kNotSetUpLine = 330;
constexpr int kRecordNumber = 0;

// The knot count K + M + 2 must fit too: every index of the knots is derived from it.
bool SizesAgree(std::int32_t k, std::int32_t m, std::int32_t n)
{
    const std::int64_t wideK = k;
    return m >= 0 && k >= m && n >= 1 && n == wideK - m + 1 && wideK + m + 2 <= INT32_MAX;
}

KnotVector UniformKnots(std::int32_t m, std::int32_t n)
{
    KnotVector knots;
    knots.start = -m;
    for (std::int32_t i = -m; i <= n + m; ++i)
        knots.knots.push_back(static_cast<double>(i));
    return knots;
}

bool GridHolds(const TArray<TArray<double>>& grid, std::int32_t rows, std::int32_t columns)
{
    if (grid.size() < static_cast<std::size_t>(rows))
        return false;
    for (std::int32_t i = 0; i < rows; ++i)
        if (grid[static_cast<std::size_t>(i)].size() < static_cast<std::size_t>(columns))
            return false;
    return true;
}

// (A' W - A W') / W^2, or A' where no basis reaches (W exactly 0).
Cxyz<double> QuotientDerivative(const Cxyz<double>& a, double w, const Cxyz<double>& da, double dw)
{
    if (w == 0)
        return da;
    return (da * w - a * dw) / (w * w);
}

std::int32_t AppendBreakpoints(TArray<double>& list, const KnotVector& knots, std::int32_t n,
                               double start, double end)
{
    // Cleared first: appending to what a caller left would skip knots below
    // its last value.
    list.clear();
    list.push_back(start);
    for (std::int32_t i = 1; i < n; ++i) {
        const double knot = knots.At(i);
        if (knot > list.back() && knot < end)
            list.push_back(knot);
    }
    list.push_back(end);
    return static_cast<std::int32_t>(list.size());
}
}  // namespace

EvaRationalBSplineSurface::EvaRationalBSplineSurface(CEntityDatabase& database,
                                                     const CEntityKey& key,
                                                     const CEntityKey& workPlaneKey,
                                                     std::int32_t depth,
                                                     const CEntityKey& placementKey)
    : EvaSurface(database, key, workPlaneKey, depth, placementKey)
{
}

EvaRationalBSplineSurface::~EvaRationalBSplineSurface() = default;

std::size_t EvaRationalBSplineSurface::PointCount() const
{
    return (static_cast<std::size_t>(m_k1) + 1) * (static_cast<std::size_t>(m_k2) + 1);
}

std::size_t EvaRationalBSplineSurface::PointIndex(std::int32_t i, std::int32_t j) const
{
    return static_cast<std::size_t>(i) * (static_cast<std::size_t>(m_k2) + 1) +
           static_cast<std::size_t>(j);
}

void EvaRationalBSplineSurface::SetSizes(std::int32_t k1, std::int32_t m1, std::int32_t n1,
                                         std::int32_t k2, std::int32_t m2, std::int32_t n2)
{
    // Every later array is sized from these: they must agree.
    if (!SizesAgree(k1, m1, n1) || !SizesAgree(k2, m2, n2))
        ThrowSourceLocationException(kSurfaceSource, kSizesLine, kMsgBadInputData);
    m_k1 = k1, m_m1 = m1, m_n1 = n1;
    m_k2 = k2, m_m2 = m2, m_n2 = n2;
    m_uBasis.Resize(m1);
    m_uDerivatives.Resize(m1);
    m_vBasis.Resize(m2);
    m_vDerivatives.Resize(m2);
    m_loU = m_hiU = m_loV = m_hiV = 0;
}

void EvaRationalBSplineSurface::SetControlPoints(const TArray<double>& x, const TArray<double>& y,
                                                 const TArray<double>& z)
{
    const std::size_t count = PointCount();
    if (x.size() < count || y.size() < count || z.size() < count)
        ThrowSourceLocationException(kSurfaceSource, kControlPointsLine, kMsgBadInputData);
    m_points.resize(count);
    for (std::size_t n = 0; n < count; ++n)
        m_points[n] = {x[n], y[n], z[n]};
}

void EvaRationalBSplineSurface::SetControlPointGrid(const TArray<TArray<double>>& x,
                                                    const TArray<TArray<double>>& y,
                                                    const TArray<TArray<double>>& z)
{
    if (!GridHolds(x, m_k1 + 1, m_k2 + 1) || !GridHolds(y, m_k1 + 1, m_k2 + 1) ||
        !GridHolds(z, m_k1 + 1, m_k2 + 1))
        ThrowSourceLocationException(kSurfaceSource, kControlPointsLine, kMsgBadInputData);
    m_points.resize(PointCount());
    for (std::int32_t i = 0; i <= m_k1; ++i)
        for (std::int32_t j = 0; j <= m_k2; ++j) {
            const auto a = static_cast<std::size_t>(i);
            const auto b = static_cast<std::size_t>(j);
            m_points[PointIndex(i, j)] = {x[a][b], y[a][b], z[a][b]};
        }
}

void EvaRationalBSplineSurface::SetControlPointList(const TArray<Cxyz<double>>& points)
{
    if (points.size() < PointCount())
        ThrowSourceLocationException(kSurfaceSource, kControlPointsLine, kMsgBadInputData);
    m_points = points;
}

void EvaRationalBSplineSurface::SetKnots(const KnotVector& uKnots, const KnotVector& vKnots)
{
    // Too few knots, or indexed from elsewhere: no sequence to repair.
    if (!KnotsFit(uKnots, m_m1, m_n1) || !KnotsFit(vKnots, m_m2, m_n2))
        ThrowSourceLocationException(kSurfaceSource, kKnotsLine, kMsgBadInputData);
    if (!CopyKnotVector(m_uKnots, uKnots, m_m1, m_n1, &GetDatabase()) ||
        !CopyKnotVector(m_vKnots, vKnots, m_m2, m_n2, &GetDatabase())) {
        CLogFilePtr(kLogError, &GetDatabase())
            .AppendString(MessageText(kMsgKnotSequenceDecreases, kRecordNumber));
        ThrowSourceLocationException(kSurfaceSource, kKnotsLine, kMsgBadInputData);
    }
}

void EvaRationalBSplineSurface::SetUniformKnots()
{
    SetKnots(UniformKnots(m_m1, m_n1), UniformKnots(m_m2, m_n2));
}

void EvaRationalBSplineSurface::SetWeights(bool polynomial, const TArray<double>& weights)
{
    const std::size_t count = PointCount();
    if (weights.size() < count)
        ThrowSourceLocationException(kSurfaceSource, kWeightCountLine, kMsgBadInputData);
    m_weights = weights;
    m_polynomial = ApplyWeightRule(m_weights, count, polynomial, *this,
                                   kMsgSurfaceNonPositiveWeights, kSurfaceSource, kWeightsLine);
}

void EvaRationalBSplineSurface::SetWeightGrid(const TArray<TArray<double>>& weights)
{
    if (!GridHolds(weights, m_k1 + 1, m_k2 + 1))
        ThrowSourceLocationException(kSurfaceSource, kWeightCountLine, kMsgBadInputData);
    TArray<double> flat(PointCount(), 0.0);
    for (std::int32_t i = 0; i <= m_k1; ++i)
        for (std::int32_t j = 0; j <= m_k2; ++j)
            flat[PointIndex(i, j)] =
                weights[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    RequirePositiveWeights(flat, flat.size(), *this, kMsgSurfaceNonPositiveWeights, kSurfaceSource,
                           kWeightGridLine);
    m_weights.swap(flat);
    m_polynomial = false;
}

void EvaRationalBSplineSurface::SetUnitWeights()
{
    m_polynomial = true;
    m_weights.clear();
    m_weights.resize(PointCount(), 1.0);
}

void EvaRationalBSplineSurface::SetParameterRange(double u0, double u1, double v0, double v1)
{
    RequireSetUp();
    const CEntityDatabase* log = &GetDatabase();
    m_u0 = CorrectRangeStart(u0, m_uKnots.At(0), kMsgSurfaceInvalidStartU, log);
    m_u1 = CorrectRangeEnd(u1, m_uKnots.At(m_n1), kMsgSurfaceInvalidEndU, log);
    m_v0 = CorrectRangeStart(v0, m_vKnots.At(0), kMsgSurfaceInvalidStartV, log);
    m_v1 = CorrectRangeEnd(v1, m_vKnots.At(m_n2), kMsgSurfaceInvalidEndV, log);
    SetURange(m_u0, m_u1);
    SetVRange(m_v0, m_v1);
}

void EvaRationalBSplineSurface::SetKnotRange()
{
    RequireSetUp();
    SetParameterRange(m_uKnots.At(0), m_uKnots.At(m_n1), m_vKnots.At(0), m_vKnots.At(m_n2));
}

void EvaRationalBSplineSurface::SetDefault()
{
    SetSizes(0, 0, 1, 0, 0, 1);
    SetControlPointList(TArray<Cxyz<double>>(1, Cxyz<double>{0, 0, 0}));
    SetUniformKnots();
    SetUnitWeights();
    SetKnotRange();
}

void EvaRationalBSplineSurface::RequireSetUp() const
{
    const std::size_t count = PointCount();
    if (m_n1 < 1 || m_n2 < 1 || m_points.size() < count || m_weights.size() < count ||
        m_uKnots.knots.size() < static_cast<std::size_t>(2 * m_m1 + m_n1 + 1) ||
        m_vKnots.knots.size() < static_cast<std::size_t>(2 * m_m2 + m_n2 + 1))
        ThrowSourceLocationException(kSurfaceSource, kNotSetUpLine, kMsgBadInputData);
}

std::int32_t EvaRationalBSplineSurface::GetBreakpointsU(TArray<double>& list)
{
    RequireSetUp();
    return AppendBreakpoints(list, m_uKnots, m_n1, m_u0, m_u1);
}

std::int32_t EvaRationalBSplineSurface::GetBreakpointsV(TArray<double>& list)
{
    RequireSetUp();
    return AppendBreakpoints(list, m_vKnots, m_n2, m_v0, m_v1);
}

void EvaRationalBSplineSurface::Evaluate(double u, double v, bool derivatives)
{
    RequireSetUp();
    FindSpan(m_uKnots, m_n1, u, m_loU, m_hiU);
    FindSpan(m_vKnots, m_n2, v, m_loV, m_hiV);
    ComputeBasisFunctions(m_uBasis, m_loU, u, m_uKnots, m_m1);
    ComputeBasisFunctions(m_vBasis, m_loV, v, m_vKnots, m_m2);
    if (!derivatives)
        return;
    ComputeBasisDerivatives(m_uDerivatives, m_loU, u, m_uKnots, m_m1, m_uBasis);
    ComputeBasisDerivatives(m_vDerivatives, m_loV, v, m_vKnots, m_m2, m_vBasis);
}

void EvaRationalBSplineSurface::Sums(const TArray<double>& uBasis, const TArray<double>& vBasis,
                                     Cxyz<double>& a, double& w) const
{
    a = {0, 0, 0};
    w = 0;
    for (std::int32_t i = 0; i <= m_m1; ++i)
        for (std::int32_t j = 0; j <= m_m2; ++j) {
            const std::size_t n = PointIndex(m_loU + i, m_loV + j);
            const double bw = uBasis[static_cast<std::size_t>(i)] *
                              vBasis[static_cast<std::size_t>(j)] * m_weights[n];
            a = a + m_points[n] * bw;
            w += bw;
        }
}

Cxyz<double> EvaRationalBSplineSurface::Position(double u, double v)
{
    Evaluate(u, v, false);
    Cxyz<double> a;
    double w = 0;
    Sums(m_uBasis[static_cast<std::size_t>(m_m1)], m_vBasis[static_cast<std::size_t>(m_m2)], a, w);
    if (m_polynomial || w == 0)
        return TransformPoint(a);
    return TransformPoint(a / w);
}

bool EvaRationalBSplineSurface::ControlPointBeyond(double limit)
{
    // A NaN is not beyond: evaluating near it gives up as any such point does.
    const auto beyond = [limit](double x) { return std::fabs(x) > limit; };
    for (const Cxyz<double>& point : m_points) {
        const Cxyz<double> p = TransformToOutput(TransformPoint(point));
        if (beyond(p.x) || beyond(p.y) || beyond(p.z))
            return true;
    }
    return false;
}

Cxyz<double> EvaRationalBSplineSurface::DerivativeU(double u, double v)
{
    Evaluate(u, v, true);
    Cxyz<double> a, da;
    double w = 0, dw = 0;
    const TArray<double>& vBasis = m_vBasis[static_cast<std::size_t>(m_m2)];
    Sums(m_uBasis[static_cast<std::size_t>(m_m1)], vBasis, a, w);
    Sums(m_uDerivatives[static_cast<std::size_t>(m_m1)], vBasis, da, dw);
    return TransformVector(QuotientDerivative(a, w, da, dw));
}

Cxyz<double> EvaRationalBSplineSurface::DerivativeV(double u, double v)
{
    Evaluate(u, v, true);
    Cxyz<double> a, da;
    double w = 0, dw = 0;
    const TArray<double>& uBasis = m_uBasis[static_cast<std::size_t>(m_m1)];
    Sums(uBasis, m_vBasis[static_cast<std::size_t>(m_m2)], a, w);
    Sums(uBasis, m_vDerivatives[static_cast<std::size_t>(m_m2)], da, dw);
    return TransformVector(QuotientDerivative(a, w, da, dw));
}
