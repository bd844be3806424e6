/*
 * Evaluates the DETK curve entities as parametric curves: conics, lines, polylines, B-splines,
 * composite and trimmed curves. Constructors read the entity, keep what evaluation needs and set
 * the parameter range; the Position and Derivative methods then compute in the entity's own
 * coordinates and pass the result through TransformPoint or TransformVector. Composite, segment
 * and trimmed curves hold evaluators of the curves they refer to and delegate to them. The
 * B-spline classes share a base constructor that sets up a complete uniform curve, so whatever
 * replaces its knots afterwards has to call SetKnotRange again.
 */
#include "DETKGeometry/EvaDETKCurves.h"

#include <algorithm>
#include <cmath>

#include "Core/LogFile.h"
#include "Core/MathConstants.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/SubEvaluators.h"
#include "Templates/TypedDtbObjectPtr.h"

namespace {
// Radians in one degree, for the ellipse, whose parameter is in degrees: 90 * kDegree is pi / 2.
const double kDegree = TwoPi / 360;

TArray<double> Copy(const std::vector<double>& values)
{
    return TArray<double>(values.begin(), values.end());
}

// Replaces the list's contents with the two ends and returns the number of entries, for curves
// that report no inner breakpoints.
std::int64_t RangeEnds(TArray<double>& list, double start, double end)
{
    list.assign({start, end});
    return 2;
}
}  // namespace

// ---- conics ---------------------------------------------------------------

EvaDETKConic::EvaDETKConic(CEntityDatabase& database, const CEntityKey& key,
                           const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaCurve(database, key, workPlaneKey, depth, kNoEntity)
{
    const auto& conic = DETKEntityAs<CDETKConic>(*this, "DETKGeometry\\EvaDETKConic", 24);
    // The frame stays in the entity's own coordinates; the derived conics evaluate in it and
    // transform only the finished point or vector.
    m_frame = ReadDETKFrame(database, conic.position, true);
}

std::int64_t EvaDETKConic::GetBreakpoints(TArray<double>& list)
{
    return RangeEnds(list, GetStart(), GetEnd());
}

// The answer for conics without a circular arc; EvaDETKCircle overrides it.
bool EvaDETKConic::GetArcData(double, Cxyz<double>& centre, bool& clockwise, std::int32_t& count)
{
    return NoArcData(centre, clockwise, count);
}

// The period is taken from the range end, which holds because the circle and the ellipse, the two
// callers, start at 0. On the ellipse -90 becomes 270, and 360 itself becomes 0 because the end is
// excluded.
double EvaDETKConic::Wrapped(double angle) const
{
    const double start = GetStart(), end = GetEnd();
    // An end of 0 or less would give the loops no usable period, and an infinite angle would never
    // leave them. The negated test also catches an end that is not a number.
    if (!(end > 0) || !std::isfinite(angle))
        return start;
    while (angle < start)
        angle += end;
    while (angle >= end)
        angle -= end;
    return angle;
}

// The base is constructed before m_radius, so *this can already be passed to DETKEntityAs in the
// initializer list.
EvaDETKCircle::EvaDETKCircle(CEntityDatabase& database, const CEntityKey& key,
                             const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaDETKConic(database, key, workPlaneKey, depth),
      m_radius(DETKEntityAs<CDETKCircle>(*this, "DETKGeometry\\EvaDETKCircle", 23).radius)
{
    SetRange(0, TwoPi);
}

Cxyz<double> EvaDETKCircle::Position(double t)
{
    return TransformPoint(m_frame.origin +
                          (m_frame.x * std::cos(t) + m_frame.y * std::sin(t)) * m_radius);
}

// The side is ignored, as a circle has the same tangent from both sides of every parameter.
Cxyz<double> EvaDETKCircle::Derivative(double t, std::int32_t)
{
    return TransformVector((m_frame.x * -std::sin(t) + m_frame.y * std::cos(t)) * m_radius);
}

bool EvaDETKCircle::GetArcData(double, Cxyz<double>& centre, bool& clockwise, std::int32_t& count)
{
    centre = m_frame.origin;
    // Position turns from the frame's x towards its y, which is counterclockwise seen against x
    // cross y. TransformArcData then receives the centre and this flag by reference and can adjust
    // both.
    clockwise = false;
    count = 1;
    return TransformArcData(true, centre, clockwise);
}

// Inverse of Position before its transformation, so p has to be in the coordinates of the frame. A
// point off the circle gets the angle of its direction from the centre. Straight down the negative
// y axis atan2 gives -pi / 2, which Wrapped turns into 3 pi / 2.
double EvaDETKCircle::ParameterOfPoint(const Cxyz<double>& p)
{
    const Cxyz<double> d = p - m_frame.origin;
    return Wrapped(std::atan2(Dot(d, m_frame.y), Dot(d, m_frame.x)));
}

EvaDETKEllipse::EvaDETKEllipse(CEntityDatabase& database, const CEntityKey& key,
                               const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaDETKConic(database, key, workPlaneKey, depth)
{
    const auto& ellipse = DETKEntityAs<CDETKEllipse>(*this, "DETKGeometry\\EvaDETKEllipse", 22);
    m_a = ellipse.semiAxis1;
    m_b = ellipse.semiAxis2;
    SetRange(0, 360);
}

// The parameter is the eccentric angle, not the polar one. With semi-axes 2 and 1, t = 45 gives
// about (1.41, 0.71) in the frame, a point seen from the centre at about 26.6 degrees.
Cxyz<double> EvaDETKEllipse::Position(double t)
{
    const double a = t * kDegree;
    return TransformPoint(m_frame.origin + m_frame.x * (m_a * std::cos(a)) +
                          m_frame.y * (m_b * std::sin(a)));
}

// The trailing kDegree is the chain rule factor for a parameter in degrees; without it the vector
// would be about 57 times too long.
Cxyz<double> EvaDETKEllipse::Derivative(double t, std::int32_t)
{
    const double a = t * kDegree;
    return TransformVector((m_frame.x * (-m_a * std::sin(a)) + m_frame.y * (m_b * std::cos(a))) *
                           kDegree);
}

// Recovers the eccentric angle from y / b and x / a. Both are multiplied by a * b, so that no
// division by a semi-axis is needed. With a = 2 and b = 1 the point (0, 1) gives atan2(2, 0),
// which is 90 degrees.
double EvaDETKEllipse::ParameterOfPoint(const Cxyz<double>& p)
{
    const Cxyz<double> d = p - m_frame.origin;
    return Wrapped(std::atan2(m_a * Dot(d, m_frame.y), m_b * Dot(d, m_frame.x)) / kDegree);
}

EvaDETKHyperbola::EvaDETKHyperbola(CEntityDatabase& database, const CEntityKey& key,
                                   const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaDETKConic(database, key, workPlaneKey, depth)
{
    const auto& hyperbola =
        DETKEntityAs<CDETKHyperbola>(*this, "DETKGeometry\\EvaDETKHyperbola", 22);
    m_a = hyperbola.semiAxis;
    m_b = hyperbola.semiImagAxis;
    SetRange(0, 1);
}

// At t = 0 the point is the vertex at m_a on the frame's x axis. As cosh never changes sign, only
// the branch on that side is reached.
Cxyz<double> EvaDETKHyperbola::Position(double t)
{
    return TransformPoint(m_frame.origin + m_frame.x * (m_a * std::cosh(t)) +
                          m_frame.y * (m_b * std::sinh(t)));
}

Cxyz<double> EvaDETKHyperbola::Derivative(double t, std::int32_t)
{
    return TransformVector(m_frame.x * (m_a * std::sinh(t)) + m_frame.y * (m_b * std::cosh(t)));
}

// Solves y = b sinh(t) for t. The x coordinate is not looked at and the result is not limited to
// the range, so a point beyond either end yields a parameter outside [0, 1].
double EvaDETKHyperbola::ParameterOfPoint(const Cxyz<double>& p)
{
    // With m_b at 0 the curve has no extent along y to solve for.
    if (m_b == 0)
        return GetStart();
    return std::asinh(Dot(p - m_frame.origin, m_frame.y) / m_b);
}

EvaDETKParabola::EvaDETKParabola(CEntityDatabase& database, const CEntityKey& key,
                                 const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaDETKConic(database, key, workPlaneKey, depth),
      m_f(DETKEntityAs<CDETKParabola>(*this, "DETKGeometry\\EvaDETKParabola", 21).focalDist)
{
    SetRange(0, 1);
}

// In the frame x = f t^2 and y = 2 f t, so that y^2 = 4 f x. With f = 2 and t = 3 the point is
// (18, 12).
Cxyz<double> EvaDETKParabola::Position(double t)
{
    return TransformPoint(m_frame.origin + (m_frame.x * (t * t) + m_frame.y * (2 * t)) * m_f);
}

Cxyz<double> EvaDETKParabola::Derivative(double t, std::int32_t)
{
    return TransformVector((m_frame.x * t + m_frame.y) * (2 * m_f));
}

// Inverts y = 2 f t alone, as y is different for each t while x is the same for t and -t. For f =
// 2 and y = 12 the result is 3. A focal distance of 0 leaves nothing to solve, hence the early
// return.
double EvaDETKParabola::ParameterOfPoint(const Cxyz<double>& p)
{
    if (m_f == 0)
        return GetStart();
    return Dot(p - m_frame.origin, m_frame.y) / (2 * m_f);
}

// ---- line and polyline ----------------------------------------------------

EvaDETKLine::EvaDETKLine(CEntityDatabase& database, const CEntityKey& key,
                         const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaCurve(database, key, workPlaneKey, depth, kNoEntity)
{
    const auto& line = DETKEntityAs<CDETKLine>(*this, "DETKGeometry\\EvaDETKLine", 21);
    m_point = line.pnt;
    m_direction = line.dirOrientation;
    // The direction is not normalised here, so t is a distance along the line only when the
    // direction has unit length.
    SetRange(0, line.dirMagnitude);
}

std::int64_t EvaDETKLine::GetBreakpoints(TArray<double>& list)
{
    return RangeEnds(list, GetStart(), GetEnd());
}

Cxyz<double> EvaDETKLine::Position(double t)
{
    return TransformPoint(m_point + m_direction * t);
}

Cxyz<double> EvaDETKLine::Derivative(double, std::int32_t)
{
    return TransformVector(m_direction);
}

bool EvaDETKLine::GetArcData(double, Cxyz<double>& centre, bool& clockwise, std::int32_t& count)
{
    return NoArcData(centre, clockwise, count);
}

EvaDETKPolyline::EvaDETKPolyline(CEntityDatabase& database, const CEntityKey& key,
                                 const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaCurve(database, key, workPlaneKey, depth, kNoEntity)
{
    constexpr const char* kSource = "DETKGeometry\\EvaDETKPolyline";
    const auto& polyline = DETKEntityAs<CDETKPolyline>(*this, kSource, 21);
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const std::size_t n = static_cast<std::size_t>(std::max(polyline.pointCount, 0));
    // The coordinate lists must hold every point the count names.
    if (n < 2 || polyline.pointsX.size() < n || polyline.pointsY.size() < n ||
        polyline.pointsZ.size() < n)
        ThrowSourceLocationException(kSource, 26, kMsgBadInputData);
    for (std::size_t i = 0; i < n; ++i)
        m_points.push_back({polyline.pointsX[i], polyline.pointsY[i], polyline.pointsZ[i]});
    // n points bound n - 1 segments, each one parameter unit long.
    SetRange(0, static_cast<double>(n - 1));
}

std::int64_t EvaDETKPolyline::GetBreakpoints(TArray<double>& list)
{
    return RangeEnds(list, GetStart(), GetEnd());
}

// The whole part of t picks the segment and the rest is the fraction along it. The index stops at
// the last segment, so that k + 1 stays inside the list: with four points t = 3 uses segment 2 at
// fraction 1, which is the last point. The fraction is not clamped, so a t outside the range
// extends the end segment in a straight line.
Cxyz<double> EvaDETKPolyline::Position(double t)
{
    // The constructor guarantees two points, without which this unsigned subtraction would wrap
    // around.
    const double last = static_cast<double>(m_points.size() - 2);
    const double i = std::clamp(std::floor(t), 0.0, last);
    const auto k = static_cast<std::size_t>(i);
    return TransformPoint(m_points[k] + (m_points[k + 1] - m_points[k]) * (t - i));
}

// The tangent jumps at a vertex, so the side decides there. With side -1 at t = 2 the segment from
// point 1 to point 2 is used, otherwise the one from point 2 to point 3. The first vertex has no
// segment before it and keeps segment 0.
Cxyz<double> EvaDETKPolyline::Derivative(double t, std::int32_t side)
{
    double i = std::floor(t);
    if (side == -1 && t == i && i >= 1)
        i -= 1;
    const auto k =
        static_cast<std::size_t>(std::clamp(i, 0.0, static_cast<double>(m_points.size() - 2)));
    return TransformVector(m_points[k + 1] - m_points[k]);
}

bool EvaDETKPolyline::GetArcData(double, Cxyz<double>& centre, bool& clockwise, std::int32_t& count)
{
    return NoArcData(centre, clockwise, count);
}

// ---- B-spline family ------------------------------------------------------

namespace {
constexpr const char* kBSplineSource = "DETKGeometry\\EvaDETKBSplineCurve";
}  // namespace

EvaDETKBSplineCurve::EvaDETKBSplineCurve(CEntityDatabase& database, const CEntityKey& key,
                                         const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaRationalBSplineCurve(database, key, workPlaneKey, depth, kNoEntity)
{
    const auto& curve = DETKEntityAs<CDETKBSplineCurve>(*this, kBSplineSource, 21);
    m_n = curve.controlPointCount;
    m_p = curve.degree;
    // The sizes are the highest control point index, the degree and the number of knot spans: six
    // points of degree 3 give 5, 3 and 3.
    SetSizes(m_n - 1, m_p, m_n - m_p);
    SetControlPoints(Copy(curve.controlPointsX), Copy(curve.controlPointsY),
                     Copy(curve.controlPointsZ));
    SetUniformKnots();
    closed = curve.closedCurve == 1;
    SetUnitWeights();
    SetKnotRange();
}

// Evaluation is valid from knot 0 to knot n - p, in a numbering that begins at -p. Four control
// points of degree 3 have eight knots, numbered -3 to 4, so the range runs from knot 0 to knot 1.
void EvaDETKBSplineCurve::SetKnotRange()
{
    SetParameterRange(GetKnots().At(0), GetKnots().At(m_n - m_p));
}

void EvaDETKBSplineCurve::SetKnotsFrom(const std::vector<double>& values,
                                       const std::vector<std::int32_t>& multiplicities)
{
    // Knots that do not fill the curve would be read beyond their end.
    if (!KnotsExpandTo(multiplicities, values.size(), std::int64_t{m_n} + m_p + 1))
        ThrowSourceLocationException(kBSplineSource, 60, kMsgBadInputData);
    // The offset -m_p makes the degree's worth of leading knots negative, as SetKnotRange expects.
    SetKnots(KnotVector{ExpandKnots(values, multiplicities), -m_p});
    SetKnotRange();
}

EvaDETKBSplineCurveWithKnots::EvaDETKBSplineCurveWithKnots(CEntityDatabase& database,
                                                           const CEntityKey& key,
                                                           const CEntityKey& workPlaneKey,
                                                           std::int32_t depth)
    : EvaDETKBSplineCurve(database, key, workPlaneKey, depth)
{
    const auto& curve = DETKEntityAs<CDETKBSplineCurveWithKnots>(
        *this, "DETKGeometry\\EvaDETKBSplineCurveWithKnots", 20);
    SetKnotsFrom(curve.knots, curve.knotMultiplicities);
}

EvaDETKRationalBSplineCurveWithKnots::EvaDETKRationalBSplineCurveWithKnots(
    CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
    std::int32_t depth)
    : EvaDETKBSplineCurve(database, key, workPlaneKey, depth)
{
    const auto& curve = DETKEntityAs<CDETKRationalBSplineCurveWithKnots>(
        *this, "DETKGeometry\\EvaDETKRationalBSplineCurveWithKnots", 22);
    SetKnotsFrom(curve.knots, curve.knotMultiplicities);
    // Takes the place of the unit weights that the base constructor set.
    SetWeights(false, Copy(curve.weightsData));
}

EvaDETKBezierCurve::EvaDETKBezierCurve(CEntityDatabase& database, const CEntityKey& key,
                                       const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaDETKBSplineCurve(database, key, workPlaneKey, depth)
{
    // Called for its class check alone; the control points were already read by the base
    // constructor.
    DETKEntityAs<CDETKBezierCurve>(*this);
    SetBezierKnots();
    SetKnotRange();
}

EvaDETKQuasiUniformCurve::EvaDETKQuasiUniformCurve(CEntityDatabase& database, const CEntityKey& key,
                                                   const CEntityKey& workPlaneKey,
                                                   std::int32_t depth)
    : EvaDETKBSplineCurve(database, key, workPlaneKey, depth)
{
    DETKEntityAs<CDETKQuasiUniformCurve>(*this);
    SetQuasiUniformKnots();
    // The base constructor took the range from the uniform knots, so it has to be read again from
    // the new ones.
    SetKnotRange();
}

// ---- composite curve and its segments -------------------------------------

EvaDETKCompositeCurve::EvaDETKCompositeCurve(CEntityDatabase& database, const CEntityKey& key,
                                             const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaCurve(database, key, workPlaneKey, depth, kNoEntity)
{
    constexpr const char* kSource = "DETKGeometry\\EvaDETKCompositeCurve";
    const auto& composite = DETKEntityAs<CDETKCompositeCurve>(*this, kSource, 26);
    if (composite.segments.empty())
        ThrowSourceLocationException(kSource, 31, kMsgBadInputData);
    if (composite.nSegments != static_cast<std::int32_t>(composite.segments.size()))
        CLogFilePtr(kLogWarning, &database)
            .AppendText("Composite curve segment count ")
            .AppendText(std::to_string(composite.nSegments).c_str())
            .AppendText(" differs from its ")
            .AppendText(std::to_string(composite.segments.size()).c_str())
            .AppendText(" segments; the segments are used");
    TArray<EvaluatorHolder<EvaCurve>> segments;
    std::vector<bool> backwards;
    for (const CEntityKey segment : composite.segments) {
        segments.push_back(CreateCurveEvaluatorHolder(database, segment, GetDepth()));
        bool reversed = false;
        // Only a segment entity carries a sense flag; a curve listed directly runs forwards.
        if (database.GetEntityStore().GetEntityType(segment) == kTypeDETKCompositeCurveSegment) {
            CTypedDtbObjectPtrR<CDETKCompositeCurveSegment> entity;
            entity.Attach(&database, segment);
            reversed = entity->sameSense == 0;
        }
        // The two lists are matched by position, so every segment adds one entry to each.
        backwards.push_back(reversed);
    }
    m_chain.Build(std::move(segments), std::move(backwards));
    // The length of the chain is known only after Build.
    SetRange(0, m_chain.End());
}

std::int64_t EvaDETKCompositeCurve::GetBreakpoints(TArray<double>& list)
{
    return m_chain.GetBreakpoints(list);
}

Cxyz<double> EvaDETKCompositeCurve::Position(double t)
{
    return TransformPoint(m_chain.Position(t));
}

Cxyz<double> EvaDETKCompositeCurve::Derivative(double t, std::int32_t side)
{
    return TransformVector(m_chain.Derivative(t, side));
}

bool EvaDETKCompositeCurve::GetArcData(double t, Cxyz<double>& centre, bool& clockwise,
                                       std::int32_t& count)
{
    // The chain delivers arc data as its segments report it; the composite's own transformation is
    // applied on top, as in Position.
    const bool arc = m_chain.GetArcData(t, centre, clockwise, count);
    return TransformArcData(arc, centre, clockwise);
}

EvaDETKCompositeCurveSegment::EvaDETKCompositeCurveSegment(CEntityDatabase& database,
                                                           const CEntityKey& key,
                                                           const CEntityKey& workPlaneKey,
                                                           std::int32_t depth)
    : EvaCurve(database, key, workPlaneKey, depth, kNoEntity)
{
    const auto& segment = DETKEntityAs<CDETKCompositeCurveSegment>(
        *this, "DETKGeometry\\EvaDETKCompositeCurveSegment", 23);
    m_parent = CreateCurveEvaluatorHolder(database, segment.parentCurve, GetDepth());
    // The range and direction are the parent's. The segment's sense flag is not applied here but
    // by the composite curve, which would otherwise turn the segment twice.
    SetRange(m_parent->GetStart(), m_parent->GetEnd());
}

std::int64_t EvaDETKCompositeCurveSegment::GetBreakpoints(TArray<double>& list)
{
    return m_parent->GetBreakpoints(list);
}

Cxyz<double> EvaDETKCompositeCurveSegment::Position(double t)
{
    return TransformPoint(m_parent->Position(t));
}

Cxyz<double> EvaDETKCompositeCurveSegment::Derivative(double t, std::int32_t side)
{
    return TransformVector(m_parent->Derivative(t, side));
}

bool EvaDETKCompositeCurveSegment::GetArcData(double t, Cxyz<double>& centre, bool& clockwise,
                                              std::int32_t& count)
{
    const bool arc = m_parent->GetArcData(t, centre, clockwise, count);
    return TransformArcData(arc, centre, clockwise);
}

// ---- trimmed curve --------------------------------------------------------

EvaDETKTrimmedCurve::EvaDETKTrimmedCurve(CEntityDatabase& database, const CEntityKey& key,
                                         const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaCurve(database, key, workPlaneKey, depth, kNoEntity)
{
    const auto& trimmed =
        DETKEntityAs<CDETKTrimmedCurve>(*this, "DETKGeometry\\EvaDETKTrimmedCurve", 22);
    m_basis = CreateCurveEvaluatorHolder(database, trimmed.basisCurve, GetDepth());
    EvaCurve& basis = *m_basis.Get();
    // A point trim is turned into a parameter of the basis, so that the rest of the constructor
    // deals with parameters alone.
    const auto trim = [&](const SDETKTrimmingValue& value) {
        return value.isPoint ? ClosestParameter(basis, value.point) : value.parameter;
    };
    const double t1 = trim(trimmed.trim1);
    double t2 = trim(trimmed.trim2);
    const double length = basis.GetEnd() - basis.GetStart();
    const bool closed = basis.IsClosed();
    // Against the basis only where the trims allow it: an open basis cannot
    // be run backwards from a lower trim to a higher one.
    m_backwards = !trimmed.senseAgreement && (t1 > t2 || closed);
    if (m_backwards) {
        // Running backwards needs t2 below t1. On a closed basis over [0, 360] with trims 10 and
        // 350, t2 becomes -10 and the range is [-10, 10], a run of 20 down through the seam. The
        // negated parameters make the range ascend although the basis parameter falls.
        if (t1 <= t2)
            t2 -= length;
        SetRange(-t1, -t2);
    } else {
        // On a basis over [0, 360] trims 350 and 10 give the range [350, 370], across the seam.
        // Equal trims on a closed basis give the full turn.
        if (t1 >= t2)
            t2 += length;
        SetRange(t1, t2);
    }
}

// Undoes the constructor's shift and sign. With the ranges above, t = 365 running forwards is
// basis parameter 5, and t = 5 running backwards is -5, which wraps to 355. One basis length is
// added or taken off at most, which is enough while both trims lie within the basis range.
double EvaDETKTrimmedCurve::BasisParameter(double t) const
{
    const double length = m_basis->GetEnd() - m_basis->GetStart();
    if (m_backwards) {
        const double b = -t;
        return b < m_basis->GetStart() ? b + length : b;
    }
    return t > m_basis->GetEnd() ? t - length : t;
}

std::int64_t EvaDETKTrimmedCurve::GetBreakpoints(TArray<double>& list)
{
    return RangeEnds(list, GetStart(), GetEnd());
}

Cxyz<double> EvaDETKTrimmedCurve::Position(double t)
{
    return TransformPoint(m_basis->Position(BasisParameter(t)));
}

Cxyz<double> EvaDETKTrimmedCurve::Derivative(double t, std::int32_t side)
{
    // Running backwards, the point just before t lies just after it on the basis, so the side is
    // swapped; the factor -1 comes from the negated parameter.
    if (m_backwards)
        return TransformVector(m_basis->Derivative(BasisParameter(t), side == -1 ? 0 : -1) * -1.0);
    return TransformVector(m_basis->Derivative(BasisParameter(t), side));
}

bool EvaDETKTrimmedCurve::GetArcData(double, Cxyz<double>& centre, bool& clockwise,
                                     std::int32_t& count)
{
    return NoArcData(centre, clockwise, count);
}
