/*
 * Evaluates biarc, circle, line, point and p-curve entities. The curve constructors raise on
 * unusable data before they set the parameter range, so the later queries rely on at least two
 * nodes or points where they index them. A biarc query goes through SpanAt, which rebuilds the
 * shared m_span for the parameter asked, and then reads position, derivative or arc data from it.
 * A p-curve interpolates in (u, v) and passes the result to its surface evaluator, while the other
 * curves compute in space and apply their placement.
 */
#include "Kavrel/EvaKVCurves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Evaluator/EvaSurface.h"
#include "Evaluator/SubEvaluators.h"
#include "Geometry/ParameterList.h"
#include "Kavrel/EvaKVSupport.h"
#include "Kavrel/KVEntities.h"

namespace {
constexpr double kPi = std::numbers::pi;
// Nodes nearer than this make a straight span; also the smallest arc
// construction values the biarc takes for non-zero.
constexpr double kBiarcTolerance = 0.002;                       // mm
constexpr double kStraightSpanSquared = 4.0000003799796195e-6;  // 0.002 squared, as stored
// Slightly below 2 / pi, so that rounding up keeps whole quarter turns: a sweep of pi gives about
// 1.9999986 and counts 2, not 3.
constexpr double kQuarterTurnsPerRadian = 0.6366193198289964;   // 2 / pi
// A circle's normal this close to Z lies in a plane parallel to XY.
constexpr double kCircleAxisTolerance = 1.1920928955078125e-06;
// A full turn of the circle's parameter.
constexpr double kCircleTurn = 4.0;
// Ranges read from a file may be any float: past this many whole steps, or
// when an end is not finite or lies past where doubles step by 1, only the
// two ends are breakpoints, so a hostile range neither fills memory nor
// loops for ever.
constexpr double kMostUnitSteps = 100000;
constexpr double kLargestStepped = 4503599627370496.0;  // 2^52

// The sign of a radius carries the turning direction: 1 is counterclockwise, -1 clockwise. Zero
// counts as 1.
double Sense(double radius)
{
    return radius < 0 ? -1.0 : 1.0;
}

Cxyz<double> Planar(double x, double y)
{
    return {x, y, 0};
}

Cxyz<double> Direction(double angle)
{
    return {std::cos(angle), std::sin(angle), 0};
}

// Q + 2 r sin(tau psi) e(alpha + sense tau psi), and its derivative along
// tau, 2 r psi e(alpha + 2 sense tau psi).
std::pair<Cxyz<double>, Cxyz<double>> ArcPiece(double tau, const Cxyz<double>& q, double r,
                                               double sense, double alpha, double psi)
{
    // The chord from q to a point 2 tau psi further round has length 2 r sin(tau psi) and leaves
    // the tangent alpha by half that angle. Hence tau = 0.5 completes the sweep psi, and a
    // negative tau runs backwards from q. With q = (0, 0), r = 1, sense 1, alpha 0 and psi = pi /
    // 2, tau = 0.5 gives (1, 1), a quarter circle about (0, 1).
    const double turn = tau * psi;
    const Cxyz<double> position = q + Direction(alpha + sense * turn) * (2 * r * std::sin(turn));
    const Cxyz<double> derivative = Direction(alpha + 2 * sense * turn) * (2 * r * psi);
    return {position, derivative};
}

// A candidate of the second arc: its value, or 0 when the denominator or
// the value is too small.
double Candidate(double numerator, double denominator)
{
    if (std::fabs(denominator) < kBiarcTolerance)
        return 0;
    const double value = std::fabs(numerator / denominator);
    return value < kBiarcTolerance ? 0 : value;
}
}  // namespace

std::int64_t KVUnitStepBreakpoints(TArray<double>& list, double start, double end)
{
    RealVector steps;
    // The comparisons are negated so that NaN, which fails every one, also takes this branch. The
    // two ends must pass before their floors are subtracted.
    if (!(std::fabs(start) < kLargestStepped) || !(std::fabs(end) < kLargestStepped) ||
        std::fabs(std::floor(end) - std::floor(start)) > kMostUnitSteps) {
        list.assign({start, end});
        return 2;
    }
    AppendUnitSteps(steps, {start, end});
    list.assign(steps.begin(), steps.end());
    return static_cast<std::int64_t>(list.size());
}

// Finds the circle that ends at p1 and touches the first circle, and answers its radius and sense.
// Its centre lies on the line through p1 along the unit vector nu. Setting the distance between
// centres to r0 + rho or |r0 - rho| and squaring cancels rho squared, which leaves one division
// for each candidate, m and o.
std::pair<double, double> SolveKVSecondArc(const Cxyz<double>& c0, double r0, double sense0,
                                           const Cxyz<double>& p1, const Cxyz<double>& nu)
{
    const Cxyz<double> toEnd = p1 - c0;
    const double d = Length(toEnd);
    const double phi = std::atan2(nu.y, nu.x) - std::atan2(toEnd.y, toEnd.x);
    // Zero when p1 lies on the first circle: both candidates then vanish and the answer is none,
    // so the first arc stands alone.
    const double n = r0 * r0 - d * d;
    const double along = 2 * d * std::fabs(std::cos(phi));
    double m = Candidate(n, 2 * r0 + along);
    double o = Candidate(n, along - 2 * r0);
    const auto tangent = [&](const Cxyz<double>& centre, double rho) {
        const double apart = Length(centre - c0);
        return std::fabs(apart - (r0 + rho)) < kBiarcTolerance ||
               std::fabs(apart - std::fabs(r0 - rho)) < kBiarcTolerance;
    };
    // Bit 1 says that a centre at p1 - nu * rho touches the first circle, bit 2 one at p1 + nu *
    // rho. The result 3 means that both do, and 0 that neither does.
    const auto sides = [&](double rho) {
        return (tangent(p1 - nu * rho, rho) ? 1 : 0) + (tangent(p1 + nu * rho, rho) ? 2 : 0);
    };
    const int e = sides(m);
    const int f = sides(o);
    // A centre on the p1 + nu side makes the arc clockwise, sense -1; otherwise 1 is assumed.
    const double h = e == 2 ? -1.0 : 1.0;
    double g = f == 2 ? -1.0 : 1.0;
    // When m fits on both sides, it serves as both candidates, once with each sense.
    if (e == 3) {
        o = m;
        g = -1.0;
    }
    const double dm = Length(p1 + nu * m - c0);
    const auto ok = [r0](double rho) { return rho > 0 && r0 > 0; };
    // Radius 0 tells SetUpTwoArcs that there is no second arc.
    const std::pair<double, double> none{0.0, 1.0};
    if (f == 0) {
        if (dm > r0)
            return sense0 != h || !ok(m) ? std::pair{m, h} : none;
        if (dm == r0)
            return {m, h};
        return sense0 == h || !ok(m) ? std::pair{m, h} : none;
    }
    // Equal senses leave the kind of contact to decide. Take c0 = (0, 1), r0 = 1, p1 = (3, 1) and
    // nu = (1, 0): n = -8, so m = 8 / 8 = 1 and o = 8 / 4 = 2, both with sense 1. A first sense of
    // -1 takes m, two circles side by side; a first sense of 1 takes o, whose circle encloses the
    // first.
    if (h == g) {
        if (sense0 != h)
            return ok(m) ? std::pair{m, h} : none;
        return ok(m) ? std::pair{o, g} : none;
    }
    if (dm > r0) {
        if (sense0 != h)
            return ok(m) ? std::pair{m, h} : none;
        return ok(o) ? std::pair{o, g} : none;
    }
    if (sense0 == h)
        return ok(m) ? std::pair{m, h} : none;
    return ok(o) ? std::pair{o, g} : none;
}

// -- biarc --

EvaKVBiarc::EvaKVBiarc(CEntityDatabase& database, const CEntityKey& key,
                       const CEntityKey& workPlaneKey, std::int32_t depth,
                       const CEntityKey& placementKey)
    : EvaCurve(database, key, workPlaneKey, depth, placementKey),
      m_biarc(KVEntityOf<KVBiarc>(*this, "Kavrel\\EvaKVBiarc", 32))
{
    // One node makes no span: refused like none.
    if (m_biarc.nodes.size() < 2)
        ThrowSourceLocationException("Kavrel\\EvaKVBiarc", 37, kMsgBadInputData);
    // Only an empty range is refused; one that runs downwards passes.
    if (m_biarc.rangeStart1 == m_biarc.rangeEnd1)
        ThrowSourceLocationException("Kavrel\\EvaKVBiarc", 41, kMsgBadInputData);
    SetRange(m_biarc.rangeStart1, m_biarc.rangeEnd1);
}

std::int64_t EvaKVBiarc::GetBreakpoints(TArray<double>& list)
{
    return KVUnitStepBreakpoints(list, GetStart(), GetEnd());
}

// Builds the one arc of radius r0 that joins the nodes; the node angles are not used. For (0, 0)
// to (1, 1) with radius 1 and sense 1, the half chord and the centre's distance from it are both
// 0.707, so the minor arc sweeps pi / 2 about (0, 1) and the major one 3 pi / 2 about (1, 0).
void EvaKVBiarc::SetUpSingleArc(bool major)
{
    SKVBiarcSpan& s = m_span;
    const Cxyz<double> chord = s.p1 - s.p0;
    const double c = Length(chord);
    const Cxyz<double> u = chord / (c == 0 ? 1.0 : c);
    // A chord longer than the diameter is treated as a half circle about its midpoint: h stops at
    // r0, so q and w are 0.
    const double h = std::min(s.r0, c / 2);
    const double q = s.r0 * s.r0 - h * h;
    double w = 0;
    double psi = kPi;
    if (q >= 0) {
        w = std::sqrt(q);
        psi = w > kBiarcTolerance ? std::fabs(2 * std::atan2(h, w)) : kPi;
    }
    // The centre lies on the side of the chord that the arc turns towards for a minor arc, and on
    // the other side for a major one.
    double f = -1;
    if (major) {
        psi = 2 * kPi - psi;
        f = 1;
    }
    s.kind = SKVBiarcSpan::kSingleArc;
    s.centre = (s.p0 + s.p1) / 2.0 + Cxyz<double>{u.y, -u.x, 0} * (w * f * s.sense0);
    const Cxyz<double> radial = s.p0 - s.centre;
    // The tangent at p0 is the radius turned a quarter turn in the arc's sense; ArcPiece needs it
    // as its starting direction.
    s.startAngle = std::atan2(s.sense0 * radial.x, -s.sense0 * radial.y);
    s.sweep = psi;
}

// Joins the nodes by two touching arcs: the first leaves p0 at angle0 with the stored radius, the
// second arrives at p1 at angle1 with a radius solved for here. Each arc is kept by its outer end,
// so the sweeps are measured from p0 and from p1 to the junction.
void EvaKVBiarc::SetUpTwoArcs()
{
    SKVBiarcSpan& s = m_span;
    const Cxyz<double> c0 =
        s.p0 + Cxyz<double>{-std::sin(s.angle0), std::cos(s.angle0), 0} * (s.sense0 * s.r0);
    const Cxyz<double> nu{std::sin(s.angle1), -std::cos(s.angle1), 0};
    // Replaces the radius and sense that SpanAt took from the second node.
    std::tie(s.r1, s.sense1) = SolveKVSecondArc(c0, s.r0, s.sense0, s.p1, nu);
    // The junction lies on the line of centres, towards c1, except when the first circle is the
    // smaller one inside the second; it is then on the far side. With c0 = (0, 1), r0 = 1, c1 =
    // (1, 1), r1 = 2 and equal senses, the junction is (-1, 1).
    const double eta = s.sense0 != s.sense1 || s.r0 >= s.r1 ? 1.0 : -1.0;
    const Cxyz<double> c1 =
        s.p1 + Cxyz<double>{-std::sin(s.angle1), std::cos(s.angle1), 0} * (s.sense1 * s.r1);
    Cxyz<double> junction = c0 + NormalizeVector(c1 - c0) * (eta * s.r0);
    // Without a second circle, the first arc runs to the point where its direction is angle1.
    if (s.r1 == 0)
        junction = c0 + nu * (s.sense0 * s.r0);
    double psi1 = 0;
    if (s.r1 != 0) {
        const double a = Length(s.p1 - junction) / 2;
        const double q = std::sqrt(std::fabs(s.r1 * s.r1 - a * a));
        psi1 = q > kBiarcTolerance ? std::fabs(2 * std::atan2(a, q)) : kPi;
        // The half-chord formula yields at most pi. A chord that points against the tangent
        // belongs to an arc of more than half a turn, so the rest of the circle is taken.
        if (Dot(NormalizeVector(s.p1 - junction), Direction(s.angle1)) < 0)
            psi1 = 2 * kPi - psi1;
    }
    double psi0 = kPi;
    {
        const double a = Length(junction - s.p0) / 2;
        const double q = s.r0 * s.r0 - a * a;
        // When the centre is practically on the chord, or q is negative through rounding, the
        // sweep stays a half turn.
        if (q >= 0 && std::sqrt(q) > kBiarcTolerance) {
            psi0 = std::fabs(2 * std::atan2(a, std::sqrt(q)));
            if (Dot(NormalizeVector(junction - s.p0), Direction(s.angle0)) < 0)
                psi0 = 2 * kPi - psi0;
        }
    }
    s.centre = c0;
    s.centre1 = c1;
    s.sweep = psi0;
    s.sweep1 = psi1;
    s.startAngle = s.angle0;
    // A vanished second arc leaves the first alone over the whole span.
    s.kind = psi1 == 0 ? SKVBiarcSpan::kSingleArc : SKVBiarcSpan::kTwoArcs;
}

// Selects the span under x and recomputes m_span from its two nodes. The reference returned is to
// that one member, so the next call overwrites what it shows.
const SKVBiarcSpan& EvaKVBiarc::SpanAt(double x)
{
    const std::vector<KVBiarcNode>& nodes = m_biarc.nodes;
    const auto last = static_cast<double>(nodes.size() - 2);
    // Parameters below the first node stay on the first span.
    const double index = KVPieceIndex(x, last);
    const auto s = static_cast<std::size_t>(index);
    const KVBiarcNode& a = nodes[s];
    const KVBiarcNode& b = nodes[s + 1];
    m_span = {};
    // The local parameter runs from 0 to 1 on a span: with three nodes, x = 1.25 is span 1 at
    // 0.25, and x = 2 is the same span at 1.
    m_span.t = x - index;
    m_span.p0 = Planar(a.x, a.y);
    m_span.p1 = Planar(b.x, b.y);
    m_span.r0 = std::fabs(a.radius);
    m_span.sense0 = Sense(a.radius);
    m_span.angle0 = a.angle;
    m_span.r1 = std::fabs(b.radius);
    m_span.sense1 = Sense(b.radius);
    m_span.angle1 = b.angle;
    // Tested before the arc cases, which divide by chord lengths and need a radius.
    if (m_span.r0 == 0 || LengthSquared(m_span.p1 - m_span.p0) < kStraightSpanSquared)
        m_span.kind = SKVBiarcSpan::kStraight;
    else if (a.kind == 1 || a.kind == 2)
        SetUpSingleArc(a.kind == 2);
    else
        SetUpTwoArcs();
    return m_span;
}

std::pair<Cxyz<double>, Cxyz<double>> EvaKVBiarc::EvaluateSpan(double x)
{
    const SKVBiarcSpan& s = SpanAt(x);
    switch (s.kind) {
    case SKVBiarcSpan::kStraight:
        return {s.p0 + (s.p1 - s.p0) * s.t, s.p1 - s.p0};
    case SKVBiarcSpan::kSingleArc: {
        // The arc is traced at half speed: tau = t / 2.
        auto [position, derivative] =
            ArcPiece(s.t / 2, s.p0, s.r0, s.sense0, s.startAngle, s.sweep);
        return {position, derivative / 2.0};
    }
    case SKVBiarcSpan::kTwoArcs:
        // The first arc takes the lower half of the span. The second is traced from p1 with t - 1
        // running from -0.5 up to 0, so it ends exactly on the node. The speed can jump at 0.5,
        // since each arc covers its own length in the same half.
        if (s.t <= 0.5)
            return ArcPiece(s.t, s.p0, s.r0, s.sense0, s.angle0, s.sweep);
        return ArcPiece(s.t - 1, s.p1, s.r1, s.sense1, s.angle1, s.sweep1);
    }
    return {};
}

Cxyz<double> EvaKVBiarc::Position(double t)
{
    return TransformPoint(EvaluateSpan(t).first);
}

Cxyz<double> EvaKVBiarc::Derivative(double t, std::int32_t)
{
    return TransformVector(EvaluateSpan(t).second);
}

bool EvaKVBiarc::GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count)
{
    const SKVBiarcSpan& s = SpanAt(t);
    switch (s.kind) {
    case SKVBiarcSpan::kStraight:
        return NoArcData(centre, clockwise, count);
    case SKVBiarcSpan::kSingleArc:
        centre = s.centre;
        clockwise = s.sense0 < 0;
        // A sweep of the file's NaN counts one arc.
        count = s.t == 0 && std::isfinite(s.sweep)
                    ? static_cast<std::int32_t>(std::ceil(s.sweep * kQuarterTurnsPerRadian))
                    : 1;
        break;
    case SKVBiarcSpan::kTwoArcs:
        // Only the start of the span reports the first arc; any other parameter reports the
        // second.
        if (s.t == 0) {
            centre = s.centre;
            clockwise = s.sense0 < 0;
            count = 2;
        } else {
            centre = s.centre1;
            clockwise = s.sense1 < 0;
            count = 1;
        }
        break;
    }
    return TransformArcData(true, centre, clockwise);
}

// -- circle --

EvaKVCircle::EvaKVCircle(CEntityDatabase& database, const CEntityKey& key,
                         const CEntityKey& workPlaneKey, std::int32_t depth,
                         const CEntityKey& placementKey)
    : EvaCurve(database, key, workPlaneKey, depth, placementKey)
{
    const auto& circle = KVEntityOf<KVCircle>(*this, "Kavrel\\EvaKVCircle", 24);
    // Tested before the wrap below, so a full circle must be stored with different ends, such as 0
    // and 4.
    if (circle.rangeStart2 == circle.rangeEnd2)
        ThrowSourceLocationException("Kavrel\\EvaKVCircle", 29, kMsgBadInputData);
    // An end below the start has passed the parameter's origin: 3 to 1 becomes 3 to 5, half a
    // turn.
    const double end =
        circle.rangeEnd2 < circle.rangeStart2 ? circle.rangeEnd2 + kCircleTurn : circle.rangeEnd2;
    SetRange(circle.rangeStart2, end);
    m_rotator.SetAxis(circle.A, circle.D);
    m_radius = circle.C - circle.B;
    m_normal = circle.B - circle.A;
    m_centre = circle.A;
}

std::int64_t EvaKVCircle::GetBreakpoints(TArray<double>& list)
{
    return KVUnitStepBreakpoints(list, GetStart(), GetEnd());
}

Cxyz<double> EvaKVCircle::Position(double t)
{
    return TransformPoint(m_rotator.RotateOffset(t, m_centre, m_radius));
}

Cxyz<double> EvaKVCircle::Derivative(double t, std::int32_t)
{
    return TransformVector(
        m_rotator.RotateOffsetWithDerivatives(t, m_centre, m_radius, false, m_normal).derivative);
}

bool EvaKVCircle::GetArcData(double, Cxyz<double>& centre, bool& clockwise, std::int32_t& count)
{
    const double z = NormalizeVector(m_normal).z;
    centre = m_centre;
    // Written as a negation so that a NaN normal gives true here; the comparison at the end then
    // answers false.
    clockwise = !(z > 0);
    count = 1;
    // The normal may tilt from Z by about 0.0015 radians, since 1 - cos(0.0015) is about 1.1e-6.
    // The outputs are filled even when the answer is false.
    return std::fabs(std::fabs(z) - 1) <= kCircleAxisTolerance;
}

// -- line --

EvaKVLine::EvaKVLine(CEntityDatabase& database, const CEntityKey& key,
                     const CEntityKey& workPlaneKey, std::int32_t depth,
                     const CEntityKey& placementKey)
    : EvaCurve(database, key, workPlaneKey, depth, placementKey)
{
    const auto& line = KVEntityOf<KVLine>(*this, "Kavrel\\EvaKVLine", 24);
    if (line.rangeStart1 == line.rangeEnd1)
        ThrowSourceLocationException("Kavrel\\EvaKVLine", 29, kMsgBadInputData);
    if (line.A == line.B && line.B == line.C)
        ThrowSourceLocationException("Kavrel\\EvaKVLine", 33, kMsgBadInputData);
    SetRange(line.rangeStart1, line.rangeEnd1);
    m_start = line.A;
    // Not normalised, so parameter 1 lands on line.B and the derivative's length is the distance
    // from line.A to it.
    m_direction = line.B - line.A;
}

std::int64_t EvaKVLine::GetBreakpoints(TArray<double>& list)
{
    // A straight line needs no breakpoints between its ends.
    list.assign({GetStart(), GetEnd()});
    return 2;
}

Cxyz<double> EvaKVLine::Position(double t)
{
    return TransformPoint(m_start + m_direction * t);
}

Cxyz<double> EvaKVLine::Derivative(double, std::int32_t)
{
    return TransformVector(m_direction);
}

bool EvaKVLine::GetArcData(double, Cxyz<double>& centre, bool& clockwise, std::int32_t& count)
{
    return NoArcData(centre, clockwise, count);
}

// -- point --

EvaKVPoint::EvaKVPoint(CEntityDatabase& database, const CEntityKey& key,
                       const CEntityKey& workPlaneKey, std::int32_t depth,
                       const CEntityKey& placementKey)
    : EvaPoint(database, key, workPlaneKey, depth, placementKey)
{
    point = KVEntityOf<KVPoint>(*this, "Kavrel\\EvaKVPoint", 20).point;
}

// -- p-curve --

EvaKVPCurve::EvaKVPCurve(CEntityDatabase& database, const CEntityKey& key,
                         const CEntityKey& workPlaneKey, std::int32_t depth,
                         const CEntityKey& placementKey, const CEvaluatorHolder& surface)
    : EvaPCurve(database, key, workPlaneKey, depth, placementKey),
      m_points(KVEntityOf<KVPCurve>(*this, "Kavrel\\EvaKVPCurve", 26).points)
{
    // The cast relies on KVEntityOf in the initialiser list having already taken the entity as a
    // KVPCurve.
    const auto& curve = static_cast<const KVPCurve&>(*GetEntity());
    if (m_points.size() < 2)
        ThrowSourceLocationException("Kavrel\\EvaKVPCurve", 31, kMsgBadInputData);
    if (curve.surfaceKey == kNoEntity)
        ThrowSourceLocationException("Kavrel\\EvaKVPCurve", 35, kMsgBadInputData);
    if (surface) {
        // A surface handed in must be the one the curve names, because its (u, v) points mean
        // nothing on another. Without one, the curve creates its own evaluator.
        if (surface.Get()->GetEntityKey() != curve.surfaceKey)
            ThrowSourceLocationException("Kavrel\\EvaKVPCurve", 45, kMsgEntityWrongTypeInEvaluator);
        SetSurface(surface);
    } else {
        SetSurface(CreateSurfaceEvaluatorHolder(database, curve.surfaceKey, GetDepth()));
    }
    SetRepresentation(kParameterSpace);
    // Each segment spans one unit, so four points give the range 0 to 3.
    SetRange(0, static_cast<double>(m_points.size() - 1));
    // The derivative keeps its (u, v) out of the windows about the surface's
    // breakpoints; a surface nobody has prepared yet gets them here.
    if (GetSurface()->GetUWindows().empty())
        GetSurface()->BuildParameterWindows();
}

EvaKVPCurve::~EvaKVPCurve() = default;

std::int64_t EvaKVPCurve::GetBreakpoints(TArray<double>& list)
{
    return KVUnitStepBreakpoints(list, GetStart(), GetEnd());
}

Cxyz<double> EvaKVPCurve::ParameterSpacePosition(double t)
{
    const auto last = static_cast<double>(m_points.size() - 2);
    // Truncation sends only parameters of -1 and below here; -0.5 truncates to zero and extends
    // the first segment backwards.
    if (std::trunc(t) < 0)
        return {m_points.front().first, m_points.front().second, 0};
    const double index = KVPieceIndex(t, last);
    const auto i = static_cast<std::size_t>(index);
    const auto& [u0, v0] = m_points[i];
    const auto& [u1, v1] = m_points[i + 1];
    // Coincident points are returned as stored, since the blend below could alter their last
    // digit.
    if (u0 == u1 && v0 == v1)
        return {u0, v0, 0};
    const double d = t - index;
    // Between (0, 0) and (2, 4), d = 0.25 gives (0.5, 1).
    return {(1 - d) * u0 + d * u1, (1 - d) * v0 + d * v1, 0};
}

Cxyz<double> EvaKVPCurve::ParameterSpaceDerivative(double t, std::int32_t side)
{
    double index = std::trunc(t);
    // At a shared point, side -1 asks for the segment that ends there: t = 2 then uses points 1
    // and 2 instead of 2 and 3. At t = 0 there is no earlier segment.
    if (t == index && side == -1 && index > 0)
        index -= 1;
    // Parameters below the first point use the first segment.
    index = KVPieceIndex(index, static_cast<double>(m_points.size() - 2));
    const auto i = static_cast<std::size_t>(index);
    // A segment is one parameter unit long, so the difference of its ends is already the
    // derivative.
    return {m_points[i + 1].first - m_points[i].first, m_points[i + 1].second - m_points[i].second,
            0};
}

std::pair<double, double> EvaKVPCurve::OnSurface(double t)
{
    const Cxyz<double> uv = ParameterSpacePosition(t);
    const EvaSurface& surface = *GetSurface();
    // The bounds are ordered first because a surface range may run downwards and std::clamp
    // requires low not above high.
    return {std::clamp(uv.x, std::min(surface.GetUStart(), surface.GetUEnd()),
                       std::max(surface.GetUStart(), surface.GetUEnd())),
            std::clamp(uv.y, std::min(surface.GetVStart(), surface.GetVEnd()),
                       std::max(surface.GetVStart(), surface.GetVEnd()))};
}

Cxyz<double> EvaKVPCurve::Position(double t)
{
    const auto [u, v] = OnSurface(t);
    return GetSurface()->Position(u, v);
}

Cxyz<double> EvaKVPCurve::Derivative(double t, std::int32_t side)
{
    auto [u, v] = OnSurface(t);
    const Cxyz<double> d = ParameterSpaceDerivative(t, side);
    EvaSurface& surface = *GetSurface();
    // AdjustParameter may move u and v, so it must run before the surface derivatives are taken;
    // when it fails, the derivative is zero.
    if (!surface.AdjustParameter(u, v))
        return {0, 0, 0};
    // Chain rule: the surface's partial derivatives weighted by the rates of u and v along the
    // segment.
    return surface.DerivativeU(u, v) * d.x + surface.DerivativeV(u, v) * d.y;
}

bool EvaKVPCurve::GetArcData(double, Cxyz<double>& centre, bool& clockwise, std::int32_t& count)
{
    return NoArcData(centre, clockwise, count);
}
