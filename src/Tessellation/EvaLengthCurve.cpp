#include "Tessellation/EvaLengthCurve.h"

#include "Geometry/GridC.h"
#include "Tessellation/TessSimpleCurve.h"

namespace {
// The evaluator stands one level below the tessellation plan that builds it.
constexpr std::int32_t kLengthCurveDepth = 2;
}  // namespace

EvaLengthCurve::EvaLengthCurve(CEntityDatabase& database, const CEntityKey& baseKey,
                               const CEvaluatorHolder& baseCurve, const CEntityKey& tessellationKey)
    : EvaCurve(database, baseKey, kNoEntity, kLengthCurveDepth, kNoEntity),
      m_tessellation(&database, tessellationKey)
{
    m_base.Assign(baseCurve);
    const CTessSimpleCurve& tessellation = *m_tessellation;
    const GridC* pass = tessellation.FirstPass();
    if (!pass || pass->count == 0)
        ThrowSourceLocationException(kMsgBadInputData);
    FGridC view(*pass);
    double total = 0;
    Cxyz<float> previous;
    for (std::uint64_t position = 0; position < view.count; ++position) {
        const std::uint64_t index = GetGridPoint(view, position).PointIndex();
        if (index >= tessellation.points.PointCount() ||
            index >= tessellation.curveParameters.size())
            ThrowSourceLocationException(kMsgBadInputData);
        const Cxyz<float> point = tessellation.points.Point(index);
        // The points are floats: each step is measured in single precision.
        if (position > 0)
            total += static_cast<double>(Length(point - previous));
        previous = point;
        m_lengths.push_back(total);
        m_parameters.push_back(tessellation.curveParameters[index]);
    }
    SetRange(0, total);
}

EvaLengthCurve::~EvaLengthCurve() = default;

double EvaLengthCurve::ParameterOfLength(double s)
{
    const auto n = static_cast<std::int32_t>(m_lengths.size());
    if (n == 1)
        return m_parameters[0];
    if (!(m_lengths[m_lo] <= s && s < m_lengths[m_hi])) {
        m_lo = 0;
        m_hi = n - 1;
        while (m_hi >= m_lo + 2) {
            const std::int32_t mid = (m_lo + m_hi) / 2;
            if (s >= m_lengths[mid])
                m_lo = mid;
            else
                m_hi = mid;
        }
    }
    const double span = m_lengths[m_hi] - m_lengths[m_lo];
    const double f = span == 0 ? 0 : (s - m_lengths[m_lo]) / span;
    return LerpParameter(m_parameters[m_lo], m_parameters[m_hi], f);
}

std::int64_t EvaLengthCurve::GetBreakpoints(TArray<double>& list)
{
    m_base->GetBreakpoints(list);
    std::size_t b = 0;
    for (std::size_t i = 1; i < m_lengths.size(); ++i) {
        const double p0 = m_parameters[i - 1];
        const double p1 = m_parameters[i];
        const double span = p1 - p0 == 0 ? 1 : p1 - p0;
        for (; b < list.size() && !(list[b] > p1); ++b)
            list[b] = LerpParameter(m_lengths[i - 1], m_lengths[i], (list[b] - p0) / span);
    }
    return static_cast<std::int64_t>(list.size());
}

Cxyz<double> EvaLengthCurve::Position(double s)
{
    return m_base->Position(ParameterOfLength(s));
}

Cxyz<double> EvaLengthCurve::Derivative(double s, std::int32_t side)
{
    return m_base->Derivative(ParameterOfLength(s), side);
}

bool EvaLengthCurve::GetArcData(double s, Cxyz<double>& centre, bool& clockwise,
                                std::int32_t& count)
{
    return m_base->GetArcData(ParameterOfLength(s), centre, clockwise, count);
}

std::unique_ptr<EvaBase> CreateLengthCurveEvaluator(CEntityDatabase& database,
                                                    const CEntityKey& baseKey,
                                                    const CEvaluatorHolder& baseCurve,
                                                    const CEntityKey& tessellationKey)
{
    return std::make_unique<EvaLengthCurve>(database, baseKey, baseCurve, tessellationKey);
}
