#include "Evaluator/EvaRationalBSplineCurve.h"

#include <cstdint>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Evaluator/EvaluatorMessages.h"
#include "Evaluator/PolynomialFlag.h"

namespace {
constexpr const char* kCurveSource = "evaluator\\EvaRationalBSplineCurve";
constexpr int kTooFewKnotsLine = 57;
constexpr int kSizesLine = 60;
constexpr int kControlPointsLine = 120;
constexpr int kKnotsLine = 208;
constexpr int kWeightsLine = 268;
constexpr int kWeightCountLine = 240;
constexpr int kNotSetUpLine = 330;

void LogError(const CEntityDatabase& database, const CString& text)
{
    CLogFilePtr(kLogError, &database).AppendString(text);
}
}  // namespace

bool ApplyWeightRule(TArray<double>& weights, std::size_t count, bool polynomial,
                     const EvaGeometryBase& owner, int messageId, const char* source, int line,
                     std::int32_t recordNumber)
{
    bool stays = polynomial;
    for (std::size_t i = 1; stays && i < count; ++i)
        if (weights[i] != weights[0]) {
            stays = !IsRationalWeightsSystem(owner.GetSourceSystem(), owner.GetSourceTranslator());
            break;
        }
    if (stays) {
        std::fill(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(count), 1.0);
        return true;
    }
    RequirePositiveWeights(weights, count, owner, messageId, source, line, recordNumber);
    return false;
}

void RequirePositiveWeights(const TArray<double>& weights, std::size_t count,
                            const EvaGeometryBase& owner, int messageId, const char* source,
                            int line, std::int32_t recordNumber)
{
    std::int32_t nonPositive = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (weights[i] <= 0)
            ++nonPositive;
    if (nonPositive == 0)
        return;
    LogError(owner.GetDatabase(), MessageText(messageId, recordNumber, nonPositive));
    ThrowSourceLocationException(source, line, kMsgBadInputData);
}

EvaRationalBSplineCurve::EvaRationalBSplineCurve(CEntityDatabase& database, const CEntityKey& key,
                                                 const CEntityKey& workPlaneKey, std::int32_t depth,
                                                 const CEntityKey& placementKey)
    : EvaCurve(database, key, workPlaneKey, depth, placementKey)
{
}

EvaRationalBSplineCurve::~EvaRationalBSplineCurve() = default;

void EvaRationalBSplineCurve::SetSizes(std::int32_t k, std::int32_t m, std::int32_t n)
{
    if (n == 0) {
        LogError(GetDatabase(), MessageText(kMsgCurveTooFewKnots, m_recordNumber));
        ThrowSourceLocationException(kCurveSource, kTooFewKnotsLine, kMsgBadInputData);
    }
    // Every later array is sized from these: they must agree, and the knot
    // count K + M + 2 that every knot index is derived from must fit.
    const std::int64_t wideK = k;
    if (m < 0 || k < m || n != wideK - m + 1 || wideK + m + 2 > INT32_MAX)
        ThrowSourceLocationException(kCurveSource, kSizesLine, kMsgBadInputData);
    m_k = k;
    m_m = m;
    m_n = n;
    m_basis.Resize(m);
    m_derivatives.Resize(m);
    m_lo = 0;
    m_hi = 0;
}

void EvaRationalBSplineCurve::SetControlPoints(const TArray<double>& x, const TArray<double>& y,
                                               const TArray<double>& z)
{
    const auto count = static_cast<std::size_t>(m_k) + 1;
    if (x.size() < count || y.size() < count || z.size() < count)
        ThrowSourceLocationException(kCurveSource, kControlPointsLine, kMsgBadInputData);
    m_points.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m_points[i] = {x[i], y[i], z[i]};
}

void EvaRationalBSplineCurve::SetControlPointList(const TArray<Cxyz<double>>& points)
{
    if (points.size() < static_cast<std::size_t>(m_k) + 1)
        ThrowSourceLocationException(kCurveSource, kControlPointsLine, kMsgBadInputData);
    m_points = points;
}

void EvaRationalBSplineCurve::SetKnots(const KnotVector& knots)
{
    // Too few knots, or indexed from elsewhere: no sequence to repair.
    if (!KnotsFit(knots, m_m, m_n))
        ThrowSourceLocationException(kCurveSource, kKnotsLine, kMsgBadInputData);
    if (!CopyKnotVector(m_knots, knots, m_m, m_n, &GetDatabase())) {
        LogError(GetDatabase(), MessageText(kMsgKnotSequenceDecreases, m_recordNumber));
        ThrowSourceLocationException(kCurveSource, kKnotsLine, kMsgBadInputData);
    }
}

void EvaRationalBSplineCurve::SetGeneratedKnots(const std::function<double(std::int32_t)>& knotOf)
{
    KnotVector knots;
    knots.start = -m_m;
    for (std::int32_t i = -m_m; i <= m_n + m_m; ++i)
        knots.knots.push_back(knotOf(i));
    SetKnots(knots);
}

void EvaRationalBSplineCurve::SetUniformKnots()
{
    SetGeneratedKnots([](std::int32_t i) { return static_cast<double>(i); });
}

void EvaRationalBSplineCurve::SetQuasiUniformKnots()
{
    const std::int32_t n = m_n;
    SetGeneratedKnots([n](std::int32_t i) { return static_cast<double>(std::clamp(i, 0, n)); });
}

void EvaRationalBSplineCurve::SetBezierKnots()
{
    // Segments of M + 1 points sharing their ends: each inner knot M times.
    TArray<double> values(static_cast<std::size_t>(2 * m_m + m_n + 1), 0.0);
    const auto at = [&](std::int32_t i) -> double& {
        return values[static_cast<std::size_t>(i + m_m)];
    };
    double c = 0;
    std::int32_t i = 1;
    while (i <= m_n) {
        c += 1;
        for (std::int32_t j = i; j < i + m_m && j <= m_n + m_m; ++j)
            at(j) = c;
        i += m_m > 0 ? m_m : 1;
    }
    for (; i <= m_n + m_m; ++i)
        at(i) = c;
    SetGeneratedKnots([&](std::int32_t index) { return at(index); });
}

void EvaRationalBSplineCurve::SetWeights(bool polynomial, const TArray<double>& weights)
{
    const auto count = static_cast<std::size_t>(m_k) + 1;
    if (weights.size() < count)
        ThrowSourceLocationException(kCurveSource, kWeightCountLine, kMsgBadInputData);
    m_weights = weights;
    m_polynomial = ApplyWeightRule(m_weights, count, polynomial, *this, kMsgCurveNonPositiveWeights,
                                   kCurveSource, kWeightsLine, m_recordNumber);
}

void EvaRationalBSplineCurve::SetUnitWeights()
{
    m_polynomial = true;
    m_weights.clear();
    m_weights.resize(static_cast<std::size_t>(m_k) + 1, 1.0);
}

void EvaRationalBSplineCurve::SetParameterRange(double v0, double v1)
{
    RequireSetUp();
    m_rangeStart =
        CorrectRangeStart(v0, m_knots.At(0), kMsgCurveInvalidStart, &GetDatabase(), m_recordNumber);
    m_rangeEnd =
        CorrectRangeEnd(v1, m_knots.At(m_n), kMsgCurveInvalidEnd, &GetDatabase(), m_recordNumber);
    SetRange(m_rangeStart, m_rangeEnd);
}

void EvaRationalBSplineCurve::SetDefault()
{
    SetSizes(0, 0, 1);
    SetControlPointList(TArray<Cxyz<double>>(1, Cxyz<double>{0, 0, 0}));
    closed = false;
    SetUniformKnots();
    SetUnitWeights();
    SetParameterRange(m_knots.At(0), m_knots.At(m_n));
}

void EvaRationalBSplineCurve::RequireSetUp() const
{
    const auto points = static_cast<std::size_t>(m_k) + 1;
    if (m_n < 1 || m_points.size() < points || m_weights.size() < points ||
        m_knots.knots.size() < static_cast<std::size_t>(2 * m_m + m_n + 1))
        ThrowSourceLocationException(kCurveSource, kNotSetUpLine, kMsgBadInputData);
}

std::int64_t EvaRationalBSplineCurve::GetBreakpoints(TArray<double>& list)
{
    RequireSetUp();
    list.clear();
    list.push_back(m_rangeStart);
    for (std::int32_t i = 1; i < m_n; ++i) {
        const double knot = m_knots.At(i);
        if (knot > list.back() && !(knot > m_rangeEnd))
            list.push_back(knot);
    }
    if (m_rangeEnd > list.back())
        list.push_back(m_rangeEnd);
    return static_cast<std::int64_t>(list.size());
}

Cxyz<double> EvaRationalBSplineCurve::RationalPoint(std::int32_t lo) const
{
    const TArray<double>& basis = m_basis[static_cast<std::size_t>(m_m)];
    Cxyz<double> a;
    double w = 0;
    for (std::int32_t m = 0; m <= m_m; ++m) {
        const auto i = static_cast<std::size_t>(lo + m);
        const double bw = basis[static_cast<std::size_t>(m)] * m_weights[i];
        a = a + m_points[i] * bw;
        w += bw;
    }
    if (m_polynomial || w == 0)
        return a;
    return a / w;
}

Cxyz<double> EvaRationalBSplineCurve::RationalDerivative(std::int32_t lo) const
{
    const TArray<double>& basis = m_basis[static_cast<std::size_t>(m_m)];
    const TArray<double>& derivative = m_derivatives[static_cast<std::size_t>(m_m)];
    Cxyz<double> a, da;
    double w = 0;
    double dw = 0;
    for (std::int32_t m = 0; m <= m_m; ++m) {
        const auto i = static_cast<std::size_t>(lo + m);
        const double bw = basis[static_cast<std::size_t>(m)] * m_weights[i];
        const double dbw = derivative[static_cast<std::size_t>(m)] * m_weights[i];
        a = a + m_points[i] * bw;
        da = da + m_points[i] * dbw;
        w += bw;
        dw += dbw;
    }
    // (A' W - A W') / W^2; a polynomial curve has W = 1. Where no basis
    // reaches (W exactly 0) there is nothing to divide.
    if (w == 0)
        return da;
    return (da * w - a * dw) / (w * w);
}

Cxyz<double> EvaRationalBSplineCurve::Position(double t)
{
    RequireSetUp();
    if (closed && t == m_rangeEnd)
        t = m_rangeStart;
    FindSpan(m_knots, m_n, t, m_lo, m_hi);
    ComputeBasisFunctions(m_basis, m_lo, t, m_knots, m_m);
    return TransformPoint(RationalPoint(m_lo));
}

Cxyz<double> EvaRationalBSplineCurve::Derivative(double t, std::int32_t)
{
    RequireSetUp();
    FindSpan(m_knots, m_n, t, m_lo, m_hi);
    ComputeBasisFunctions(m_basis, m_lo, t, m_knots, m_m);
    ComputeBasisDerivatives(m_derivatives, m_lo, t, m_knots, m_m, m_basis);
    return TransformVector(RationalDerivative(m_lo));
}

bool EvaRationalBSplineCurve::GetArcData(double, Cxyz<double>& centre, bool& clockwise,
                                         std::int32_t& count)
{
    return NoArcData(centre, clockwise, count);
}
