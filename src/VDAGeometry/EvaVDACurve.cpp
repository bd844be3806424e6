/*
 * Evaluates VDA-FS arcs, polynomial curves and curves on surfaces: points, derivatives,
 * breakpoints and arc data. Each constructor binds the database entity, and the two classes built
 * on segments check its lists there, so that later calls can index them without testing again. A
 * polynomial evaluation finds the span of t through a cached lookup, runs Horner on that span's
 * coefficients and divides a derivative by the span length. A curve on a surface settles its mode
 * in the constructor; from then on its position and derivative follow either the model-space curve
 * or the (u, v) polynomial sent through the surface evaluator.
 */
#include "VDAGeometry/EvaVDACurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Evaluator/SubEvaluators.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "VDA/VDAEntities.h"

namespace {
constexpr const char* kArcSource = "VDAGeometry\\EvaVDACircularArc";
constexpr const char* kCurveSource = "VDAGeometry\\EvaVDACurve";
constexpr const char* kConsSource = "VDAGeometry\\EvaVDACurveOnSurface";
constexpr double kDegree = std::numbers::pi / 180;
// The arc's radius and the tilt of its plane, against this.
constexpr double kArcTolerance = 1.1920928955078125e-06;

// sum a_j s^j and its derivative in s, by Horner.
double Polynomial(const std::vector<double>& a, std::int32_t order, double s)
{
    // The order is the number of coefficients, one more than the degree, and an order of 0 gives
    // 0. With a = {1, 2, 3} and s = 2 the value runs 3, 8, 17.
    double value = 0;
    for (std::int32_t j = order; j-- > 0;)
        value = value * s + a[static_cast<std::size_t>(j)];
    return value;
}

double PolynomialDerivative(const std::vector<double>& a, std::int32_t order, double s)
{
    double value = 0;
    // Stops before j = 0, as the constant term has no derivative; an order of 1 or less gives 0.
    // With a = {1, 2, 3} and s = 2 the value runs 6, 14.
    for (std::int32_t j = order; j-- > 1;)
        value = value * s + j * a[static_cast<std::size_t>(j)];
    return value;
}

// Segment lists that hold what the counts say; a record that failed half way
// does not.
bool SegmentsHold(std::int32_t count, const std::vector<std::int32_t>& orders,
                  const std::vector<double>& parameters,
                  std::initializer_list<const std::vector<std::vector<double>>*> lists)
{
    // The sign of count is tested first, because a negative one would turn into a huge size in the
    // casts that follow. A count of 0 passes as long as there is one parameter, so callers that
    // need a segment must test for that themselves. Passing also means that parameters.front() and
    // parameters[count] exist.
    if (count < 0 || orders.size() < static_cast<std::size_t>(count) ||
        parameters.size() < static_cast<std::size_t>(count) + 1 ||
        !VDABreakpointsInOrder(parameters, count))
        return false;
    for (const std::vector<std::vector<double>>* list : lists) {
        if (list->size() < static_cast<std::size_t>(count))
            return false;
        // Lists may be longer than count says; only the first count entries are looked at.
        for (std::int32_t i = 0; i < count; ++i)
            if (!HoldsOrder((*list)[static_cast<std::size_t>(i)],
                            orders[static_cast<std::size_t>(i)]))
                return false;
    }
    return true;
}

}  // namespace

// The one-degree margins keep out breakpoints that nearly coincide with an end. From 30 to 300 the
// list is 30, 90, 180, 270, 300; from 89.5 to 200 it is 89.5, 180, 200, as 90 lies within a degree
// of the start.
void AppendQuadrantDegrees(double start, double end, TArray<double>& list)
{
    // An arc of no extent still gets two entries, a start and an end.
    if (start == end) {
        list.push_back(start);
        list.push_back(end);
        return;
    }
    list.push_back(start);
    double candidate = 0;
    // Steps back by whole turns to a multiple of 360 at or below a negative start, so that the
    // loop after it can climb in quadrants. A start of -100 takes the candidate to -360, then up
    // to -90.
    if (start < 0)
        while (candidate > start)
            candidate -= 360;
    while (candidate <= start + 1)
        candidate += 90;
    for (; candidate < end - 1; candidate += 90)
        list.push_back(candidate);
    list.push_back(end);
}

EvaVDACircularArc::EvaVDACircularArc(CEntityDatabase& database, const CEntityKey& key,
                                     const CEntityKey& workPlaneKey, std::int32_t depth,
                                     const CEntityKey& placementKey)
    : EvaCurve(database, key, workPlaneKey, depth, placementKey),
      m_arc(EvaluatedEntityAs<VDACircularArc>(*this, kArcSource, 26))
{
    SetRange(m_arc.startAngle, m_arc.endAngle);
}

std::int64_t EvaVDACircularArc::GetBreakpoints(TArray<double>& list)
{
    list.clear();
    AppendQuadrantDegrees(m_arc.startAngle, m_arc.endAngle, list);
    return static_cast<std::int64_t>(list.size());
}

Cxyz<double> EvaVDACircularArc::Position(double t)
{
    // The parameter is in degrees, while std::cos and std::sin take radians.
    const double theta = t * kDegree;
    return TransformPoint(m_arc.centre + m_arc.axis1 * (m_arc.radius * std::cos(theta)) +
                          m_arc.axis2 * (m_arc.radius * std::sin(theta)));
}

Cxyz<double> EvaVDACircularArc::Derivative(double t, std::int32_t)
{
    // Per degree: the parameter is in degrees.
    const double theta = t * kDegree;
    return TransformVector((m_arc.axis2 * std::cos(theta) - m_arc.axis1 * std::sin(theta)) *
                           (m_arc.radius * kDegree));
}

bool EvaVDACircularArc::GetArcData(double, Cxyz<double>& centre, bool& clockwise,
                                   std::int32_t& count)
{
    const Cxyz<double>& a = m_arc.axis1;
    const Cxyz<double>& b = m_arc.axis2;
    centre = m_arc.centre;
    // The z component of axis1 x axis2 gives the sense of rotation as seen from +Z. Axes (1, 0, 0)
    // and (0, -1, 0) give -1, so that arc is clockwise; a z of exactly 0 also counts as clockwise.
    clockwise = !(a.x * b.y - a.y * b.x > 0);
    count = 1;
    // The x and y components of the same cross product vanish when the plane is parallel to XY.
    // The centre, sense and count are set whether or not this holds; TransformArcData is told the
    // outcome.
    const bool isArc = m_arc.radius > kArcTolerance &&
                       std::abs(a.y * b.z - a.z * b.y) < kArcTolerance &&
                       std::abs(a.x * b.z - a.z * b.x) < kArcTolerance;
    return TransformArcData(isArc, centre, clockwise);
}

EvaVDACurve::EvaVDACurve(CEntityDatabase& database, const CEntityKey& key,
                         const CEntityKey& workPlaneKey, std::int32_t depth,
                         const CEntityKey& placementKey)
    : EvaCurve(database, key, workPlaneKey, depth, placementKey),
      m_curve(EvaluatedEntityAs<VDACurve>(*this, kCurveSource, 26))
{
    // This must come before SetRange, which reads the first parameter and the one at index count.
    // A curve with no segments is let through here, and the evaluation methods answer for it.
    if (!SegmentsHold(m_curve.count, m_curve.orders, m_curve.parameters,
                      {&m_curve.x, &m_curve.y, &m_curve.z}))
        ThrowSourceLocationException(kCurveSource, 31, kMsgBadInputData);
    // The end is taken at index count and not with back(), since the parameter list may hold more
    // than count + 1 entries.
    SetRange(m_curve.parameters.front(),
             m_curve.parameters[static_cast<std::size_t>(m_curve.count)]);
}

std::int64_t EvaVDACurve::GetBreakpoints(TArray<double>& list)
{
    CopyVDABreakpoints(m_curve.parameters, m_curve.count, list);
    return static_cast<std::int64_t>(list.size());
}

Cxyz<double> EvaVDACurve::Local(const SVDASpan& span) const
{
    // Without segments there are no coefficients to index, so the curve is the local origin, which
    // Position still transforms.
    if (m_curve.count == 0)
        return {0, 0, 0};
    const auto i = static_cast<std::size_t>(span.index);
    const std::int32_t k = m_curve.orders[i];
    return {Polynomial(m_curve.x[i], k, span.t), Polynomial(m_curve.y[i], k, span.t),
            Polynomial(m_curve.z[i], k, span.t)};
}

Cxyz<double> EvaVDACurve::LocalDerivative(const SVDASpan& span) const
{
    // A span of zero length would divide by zero below; its derivative is taken as the zero
    // vector.
    if (m_curve.count == 0 || span.length == 0)
        return {0, 0, 0};
    const auto i = static_cast<std::size_t>(span.index);
    const std::int32_t k = m_curve.orders[i];
    // Per unit of the curve's parameter: t runs 1 / L as fast.
    return Cxyz<double>{PolynomialDerivative(m_curve.x[i], k, span.t),
                        PolynomialDerivative(m_curve.y[i], k, span.t),
                        PolynomialDerivative(m_curve.z[i], k, span.t)} /
           span.length;
}

Cxyz<double> EvaVDACurve::Position(double t)
{
    return TransformPoint(Local(FindVDASpan(m_curve.parameters, m_curve.count, t, m_cache)));
}

Cxyz<double> EvaVDACurve::Derivative(double t, std::int32_t side)
{
    // At a breakpoint two segments meet and may differ in derivative; side goes into the lookup to
    // choose between them.
    return TransformVector(
        LocalDerivative(FindVDASpanSided(m_curve.parameters, m_curve.count, t, side, m_cache)));
}

bool EvaVDACurve::GetArcData(double, Cxyz<double>& centre, bool& clockwise, std::int32_t& count)
{
    return NoArcData(centre, clockwise, count);
}

EvaVDACurveOnSurface::EvaVDACurveOnSurface(CEntityDatabase& database, const CEntityKey& key,
                                           const CEntityKey& workPlaneKey, std::int32_t depth,
                                           const CEntityKey& placementKey,
                                           const CEvaluatorHolder& surface, std::int32_t preference)
    : EvaPCurve(database, key, workPlaneKey, depth, placementKey),
      m_cons(EvaluatedEntityAs<VDACurveOnSurface>(*this, kConsSource, 36))
{
    // SegmentsHold accepts a count of 0, which is not allowed here, so it is refused beforehand.
    // The numbers 41 and 42 tell the two failures apart.
    if (m_cons.count < 1)
        ThrowSourceLocationException(kConsSource, 41, kMsgBadInputData);
    if (!SegmentsHold(m_cons.count, m_cons.orders, m_cons.parameters, {&m_cons.u, &m_cons.v}))
        ThrowSourceLocationException(kConsSource, 42, kMsgBadInputData);
    if (surface) {
        // A surface handed in must be the very entity that this curve names, otherwise its (u, v)
        // would be evaluated on another surface.
        if (surface.Get()->GetEntityKey() != m_cons.surfaceKey)
            ThrowSourceLocationException(kConsSource, 49, kMsgEntityWrongTypeInEvaluator);
        SetSurface(surface);
    } else {
        SetSurface(CreateSurfaceEvaluatorHolder(database, m_cons.surfaceKey, GetDepth()));
    }
    const double first = m_cons.parameters.front();
    const double last = m_cons.parameters[static_cast<std::size_t>(m_cons.count)];
    if (preference > 1 && m_cons.curveKey != kNoEntity) {
        m_curve = CreateCurveEvaluatorHolder(database, m_cons.curveKey, GetDepth());
        SetRepresentation(kModelSpace);
        // The range must ascend, so a descending pair is swapped and its direction kept in
        // m_reversed. With s1 = 5 and s2 = 2 the range is [2, 5], run backwards. If the parameters
        // span [0, 4], the 5 lies beyond them and m_rangeExceeded is set; nothing is thrown.
        m_reversed = m_cons.s2 < m_cons.s1;
        const double low = std::min(m_cons.s1, m_cons.s2);
        const double high = std::max(m_cons.s1, m_cons.s2);
        SetRange(low, high);
        m_rangeExceeded = first > low || high > last;
    } else {
        SetRepresentation(kParameterSpace);
        SetRange(first, last);
        // The derivative keeps its (u, v) out of the windows about the
        // surface's breakpoints; a surface nobody prepared gets them here.
        if (GetSurface()->GetUWindows().empty())
            GetSurface()->BuildParameterWindows();
    }
}

// Maps t linearly from this range to the model-space curve's own. With the range [2, 5], t = 3 is
// a third of the way along; reversed, that becomes two thirds, and t = 2 lands on the curve's end.
// A range of zero length uses the fraction 0 and avoids the division.
double EvaVDACurveOnSurface::CurveParameter(double t) const
{
    const double r0 = GetStart();
    const double r1 = GetEnd();
    double b = r1 != r0 ? (t - r0) / (r1 - r0) : 0;
    if (m_reversed)
        b = 1 - b;
    return LerpParameter(m_curve->GetStart(), m_curve->GetEnd(), b);
}

std::int64_t EvaVDACurveOnSurface::GetBreakpoints(TArray<double>& list)
{
    if (GetRepresentation() != kModelSpace) {
        CopyVDABreakpoints(m_cons.parameters, m_cons.count, list);
        return static_cast<std::int64_t>(list.size());
    }
    m_curve->GetBreakpoints(list);
    const double r0 = GetStart();
    const double r1 = GetEnd();
    if (list.empty() || (list.front() == r0 && list.back() == r1))
        return static_cast<std::int64_t>(list.size());
    const double c0 = m_curve->GetStart();
    const double c1 = m_curve->GetEnd();
    const double divisor = c1 != c0 ? c1 - c0 : 1;
    // Carries the interior breakpoints over to this range, the inverse of CurveParameter. With the
    // curve over [0, 1] and a reversed range [2, 5], 0.25 becomes 4.25 and 0.5 becomes 3.5.
    for (std::size_t k = 1; k + 1 < list.size(); ++k) {
        const double d = (list[k] - c0) / divisor;
        list[k] = r0 == r1 ? r0 : r0 + (m_reversed ? 1 - d : d) * (r1 - r0);
    }
    // The ends are assigned instead of computed, so they equal the range exactly, without
    // rounding.
    list.front() = r0;
    if (list.size() > 1)
        list.back() = r1;
    // Reversal leaves the interior values descending, so they are sorted; the ends are already in
    // place.
    if (list.size() > 2)
        std::sort(list.begin() + 1, list.end() - 1);
    return static_cast<std::int64_t>(list.size());
}

Cxyz<double> EvaVDACurveOnSurface::ParameterSpacePosition(double t)
{
    const SVDASpan span = FindVDASpan(m_cons.parameters, m_cons.count, t, m_cache);
    return m_cons.SegmentPosition(span.t, span.index);
}

Cxyz<double> EvaVDACurveOnSurface::ParameterSpaceDerivative(double t, std::int32_t side)
{
    // Reads the (u, v) polynomial in either mode; t is not remapped for model space.
    const SVDASpan span = FindVDASpanSided(m_cons.parameters, m_cons.count, t, side, m_cache);
    if (span.length == 0)
        return {0, 0, 0};
    const auto i = static_cast<std::size_t>(span.index);
    const std::int32_t k = m_cons.orders[i];
    return {PolynomialDerivative(m_cons.u[i], k, span.t) / span.length,
            PolynomialDerivative(m_cons.v[i], k, span.t) / span.length, 0};
}

Cxyz<double> EvaVDACurveOnSurface::Position(double t)
{
    if (GetRepresentation() == kModelSpace)
        return TransformPoint(m_curve->Position(CurveParameter(t)));
    EvaSurface& surface = *GetSurface();
    return TransformPoint(ClampedSurfacePoint(surface, ParameterSpacePosition(t)));
}

Cxyz<double> EvaVDACurveOnSurface::Derivative(double t, std::int32_t side)
{
    // Chain rule: the curve's derivative is scaled by the rate at which its parameter moves with
    // t. For a curve over [0, 1] and a range [2, 5] that is 1/3, or -1/3 when reversed.
    if (GetRepresentation() == kModelSpace) {
        const double r0 = GetStart();
        const double r1 = GetEnd();
        double k = r1 != r0 ? (m_curve->GetEnd() - m_curve->GetStart()) / (r1 - r0) : 0;
        if (m_reversed)
            k = -k;
        // Running backwards, the approach from below in t is the approach from above on the curve,
        // so the side is swapped: -1 becomes 1, and any other value becomes -1.
        const std::int32_t curveSide = m_reversed ? (side == -1 ? 1 : -1) : side;
        return TransformVector(m_curve->Derivative(CurveParameter(t), curveSide) * k);
    }
    EvaSurface& surface = *GetSurface();
    const Cxyz<double> uv = ParameterSpacePosition(t);
    const Cxyz<double> duv = ParameterSpaceDerivative(t, side);
    // If the surface yields no derivative here, the result is the zero vector and not an error.
    return TransformVector(ClampedSurfaceDerivative(surface, uv, duv).value_or(Cxyz<double>{}));
}

bool EvaVDACurveOnSurface::GetArcData(double, Cxyz<double>& centre, bool& clockwise,
                                      std::int32_t& count)
{
    // Holds in both modes, even when the model-space curve is itself an arc.
    return NoArcData(centre, clockwise, count);
}
