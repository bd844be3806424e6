// The sampling test by which a surface is recognised as a cylinder or a cone.
#include <cmath>
#include <optional>

#include "Evaluator/EvaSurface.h"
#include "Geometry/PointFunctions.h"
#include "Geometry/Segment3D.h"

namespace {
// A fraction of a range with the weights of its two ends, stored as the
// program has always had them so that every sample lands on the same bits.
struct SFraction
{
    double start, end;
};

// The sample fractions; odd values keep the samples off breakpoints and seams.
constexpr SFraction kF0347{0.653, 0.347};
constexpr SFraction kF0388{0.612, 0.388};
constexpr SFraction kF0391{0.609, 0.391};
constexpr SFraction kF0412{0.5880000000000001, 0.412};
constexpr SFraction kF0427{0.573, 0.427};
constexpr SFraction kF0432{0.5680000000000001, 0.432};
constexpr SFraction kF0487{0.513, 0.487};
constexpr SFraction kF0529{0.471, 0.529};
constexpr SFraction kF0591{0.40900000000000003, 0.591};
constexpr SFraction kF0631{0.369, 0.631};
constexpr SFraction kF0639{0.361, 0.639};
constexpr SFraction kF0657{0.34299999999999997, 0.657};
constexpr SFraction kF0683{0.31699999999999995, 0.683};
constexpr SFraction kF0685{0.31499999999999995, 0.685};
constexpr SFraction kF0751{0.249, 0.751};
constexpr SFraction kAtStart{1, 0};
constexpr SFraction kAtEnd{0, 1};

// Three circle points closer than this (squared, mm^2) are one apex.
constexpr double kApexSquared = 1e-12;
// Circle centres must lie farther apart than this along the axis.
constexpr double kMinAxisSeparation = 1e-6;  // mm

double At(double start, double end, const SFraction& f)
{
    if (start == end)
        return start;
    if (f.start == 1 && f.end == 0)
        return start;
    if (f.start == 0 && f.end == 1)
        return end;
    return start * f.start + end * f.end;
}

// A zero vector has no direction and is parallel to nothing: at a cone's
// apex the samples around it coincide, and that direction must not pass for
// a straight one.
bool Parallel(const Cxyz<double>& p, const Cxyz<double>& q, double bound)
{
    if (LengthSquared(p) == 0 || LengthSquared(q) == 0)
        return false;
    return LengthSquared(Cross(UnitVector(p), UnitVector(q))) <= bound;
}

Cxyz<double> FootOnLine(const Cxyz<double>& p, const Cxyz<double>& origin, const Cxyz<double>& unit)
{
    return origin + unit * Dot(p - origin, unit);
}

double DistanceToSegment(const Cxyz<double>& p, const SAxisSegment& axis)
{
    return std::sqrt(
        ClosestPointOnSegmentClamped(MakeSegment3D(axis.start, axis.end), p).distanceSquared);
}

// The circle through three points, or its apex when all three coincide.
std::optional<SCircle3D> CircleOrApex(const Cxyz<double>& a, const Cxyz<double>& b,
                                      const Cxyz<double>& c, bool apexAllowed)
{
    if (apexAllowed && LengthSquared(a - b) < kApexSquared && LengthSquared(a - c) < kApexSquared)
        return SCircle3D{a, 0, {0, 0, 0}};
    return CircleThroughThreePoints(a, b, c);
}
}  // namespace

std::int32_t EvaSurface::DetectCylinderOrCone(const double& distanceTolerance,
                                              const double& angleTolerance, const bool& allowCone,
                                              SAxisSegment& axis, double& firstDiameter,
                                              double& secondDiameter, bool& straightIsU,
                                              bool& exact)
{
    exact = false;
    {
        TArray<double> u;
        TArray<double> v;
        if (GetBreakpointsU(u) == 1 || GetBreakpointsV(v) == 1)
            return 0;
    }
    const double e = distanceTolerance;
    const double t = angleTolerance;
    const double t2 = t * t;
    const auto s = [&](const SFraction& fu, const SFraction& fv) {
        return Position(At(m_uStart, m_uEnd, fu), At(m_vStart, m_vEnd, fv));
    };
    const Cxyz<double> pa = s(kAtStart, kAtStart);
    if (Parallel(s(kF0412, kAtStart) - pa, s(kF0685, kAtStart) - pa, t2)) {
        straightIsU = true;
    } else {
        straightIsU = false;
        if (!Parallel(s(kAtStart, kF0391) - pa, s(kAtStart, kF0639) - pa, t2))
            return 0;
    }
    const Cxyz<double> q1 = s(kF0432, kF0347);
    const Cxyz<double> q2 = s(kF0432, kF0683);
    const Cxyz<double> q3 = s(kF0751, kF0347);
    const Cxyz<double> q4 = s(kF0751, kF0683);
    const Cxyz<double> ruling1 = straightIsU ? q3 - q1 : q2 - q1;
    const Cxyz<double> ruling2 = straightIsU ? q4 - q2 : q4 - q3;
    const Cxyz<double> d1 = UnitVector(ruling1);

    if (Parallel(ruling1, ruling2, t2)) {
        const Cxyz<double> r = s(kF0591, kF0427);
        const auto circle =
            CircleThroughThreePoints(r, FootOnLine(r, q1, d1), FootOnLine(r, q4, d1));
        if (!circle || !(circle->radius > 0))
            return 0;
        const Cxyz<double> r2 = straightIsU ? s(kF0591, kF0388) : s(kF0631, kF0427);
        if (std::abs(Dot(r2 - r, d1)) >= e)
            return 0;
        if (std::abs(Length(r2 - FootOnLine(r2, circle->centre, d1)) - circle->radius) >= e)
            return 0;
        const Cxyz<double> pe = straightIsU ? s(kAtEnd, kAtStart) : s(kAtStart, kAtEnd);
        axis = {TransformToOutput(FootOnLine(pa, circle->centre, d1)),
                TransformToOutput(FootOnLine(pe, circle->centre, d1))};
        firstDiameter = secondDiameter = 2 * DistanceToSegment(TransformToOutput(pa), axis);
        return 1;
    }

    if (!allowCone)
        return 0;
    // f along the straight direction, g around.
    const auto g = [&](const SFraction& f, const SFraction& around) {
        return straightIsU ? s(f, around) : s(around, f);
    };
    const Cxyz<double> k2 = g(kAtStart, kF0529);
    const auto circleA = CircleOrApex(g(kAtStart, kF0388), k2, g(kAtStart, kF0657), true);
    if (!circleA)
        return 0;
    const Cxyz<double> l2 = g(kAtEnd, kF0529);
    const auto circleB = CircleOrApex(g(kAtEnd, kF0388), l2, g(kAtEnd, kF0657), true);
    if (!circleB)
        return 0;
    const Cxyz<double>& nA = circleA->normal;
    const auto coaxial = [&](const SCircle3D& other) {
        return LengthSquared(Cross(nA, other.normal)) <= t &&
               LengthSquared(Cross(UnitVector(circleA->centre - other.centre), nA)) <= t;
    };
    if (circleB->radius != 0 && !coaxial(*circleB))
        return 0;
    const auto circleM =
        CircleThroughThreePoints(g(kF0487, kF0388), g(kF0487, kF0529), g(kF0487, kF0657));
    if (!circleM || !coaxial(*circleM))
        return 0;
    const double hAB = Length(circleA->centre - circleB->centre);
    const double hAM = Length(circleA->centre - circleM->centre);
    if (!(hAB > kMinAxisSeparation && hAM > kMinAxisSeparation))
        return 0;
    // The half-angle must be the same along the axis.
    if (std::abs(std::atan((circleA->radius - circleB->radius) / hAB) -
                 std::atan((circleA->radius - circleM->radius) / hAM)) >= t)
        return 0;
    axis = {TransformToOutput(circleA->centre), TransformToOutput(circleB->centre)};
    firstDiameter = 2 * DistanceToSegment(TransformToOutput(k2), axis);
    secondDiameter = 2 * DistanceToSegment(TransformToOutput(l2), axis);
    const std::int32_t result = std::abs(firstDiameter - secondDiameter) < e ? 1 : 2;
    if (secondDiameter > firstDiameter) {
        std::swap(firstDiameter, secondDiameter);
        std::swap(axis.start, axis.end);
    }
    return result;
}
