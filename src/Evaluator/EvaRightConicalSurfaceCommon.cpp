/*
 * Evaluates a right circular cone or cylinder from a frame and a radius that is linear in v, and
 * answers whether it counts as a cylinder or a cone. Positions and derivatives are built in the
 * frame and then transformed, while UOfPoint and VOfPoint measure a point against the
 * untransformed frame. Detection samples Position itself, so its axis and diameters already
 * include the transforms. The frame, the radius members and both ranges must be filled before any
 * of this is called.
 */
#include "Evaluator/EvaRightConicalSurfaceCommon.h"

#include <cmath>

#include "Core/MathConstants.h"

namespace {
// The axis ends are taken this far inside the V range, which the trims'
// range rule widens by as much beyond the trimmed part.
constexpr double kAxisEndInset = 2.5;  // mm
constexpr double kHalfTurn = 180.0;    // degrees

double Radians(double degrees)
{
    return degrees * (Pi / kHalfTurn);
}
}  // namespace

std::int32_t EvaRightConicalSurfaceCommon::GetBreakpointsU(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetUStart(), GetUEnd());
}

std::int32_t EvaRightConicalSurfaceCommon::GetBreakpointsV(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetVStart(), GetVEnd());
}

Cxyz<double> EvaRightConicalSurfaceCommon::Position(double u, double v)
{
    return TransformPoint(Origin + Axis * v +
                          AngleDirection(FrameX, FrameY, u) * (BaseRadius + v * RadiusSlope));
}

// The tangent is scaled by the local radius, so it vanishes at the apex: BaseRadius 10 and
// RadiusSlope 0.5 give a zero vector at v = -20.
Cxyz<double> EvaRightConicalSurfaceCommon::DerivativeU(double u, double v)
{
    return TransformVector(AngleTangent(FrameX, FrameY, u) * (BaseRadius + v * RadiusSlope));
}

Cxyz<double> EvaRightConicalSurfaceCommon::DerivativeV(double u, double)
{
    return TransformVector(AngleDirection(FrameX, FrameY, u) * RadiusSlope + Axis);
}

double EvaRightConicalSurfaceCommon::UOfPoint(const Cxyz<double>& previous, std::int32_t& turns,
                                              const Cxyz<double>& p)
{
    return UnwrapAngle(FrameCoordinates(previous, Origin, FrameX, FrameY), turns,
                       FrameCoordinates(p, Origin, FrameX, FrameY));
}

double EvaRightConicalSurfaceCommon::VOfPoint(const Cxyz<double>&, std::int32_t&,
                                              const Cxyz<double>& p)
{
    return Dot(p - Origin, Axis);
}

std::int32_t EvaRightConicalSurfaceCommon::DetectCylinderOrCone(
    const double&, const double& angleTolerance, const bool& allowCone, SAxisSegment& axis,
    double& firstDiameter, double& secondDiameter, bool& straightIsU, bool& exact)
{
    straightIsU = false;
    exact = true;
    const double nearV = GetVStart() + kAxisEndInset;
    const double farV = GetVEnd() - kAxisEndInset;
    // Points half a turn apart average to the axis point and lie one diameter apart. With
    // BaseRadius 10, RadiusSlope 0.5, V from 0 to 25 and no scaling, the samples sit at v = 2.5
    // and 22.5 and the diameters are 22.5 and 42.5.
    const Cxyz<double> a0 = TransformToOutput(Position(0, nearV));
    const Cxyz<double> a1 = TransformToOutput(Position(kHalfTurn, nearV));
    const Cxyz<double> b0 = TransformToOutput(Position(0, farV));
    const Cxyz<double> b1 = TransformToOutput(Position(kHalfTurn, farV));
    axis = {(a0 + a1) * 0.5, (b0 + b1) * 0.5};
    firstDiameter = Length(a1 - a0);
    secondDiameter = m_cylinder ? firstDiameter : Length(b1 - b0);
    const bool full = Radians(GetUEnd() - GetUStart()) >= TwoPi - angleTolerance;
    // The comparison is strict, so a slope equal to the tolerance is still a cone. A cone accepted
    // here keeps its two measured diameters, since only m_cylinder copies the first.
    const bool cylinderLike = m_cylinder || angleTolerance > std::abs(RadiusSlope);
    if (!cylinderLike && !allowCone)
        return 0;
    if (cylinderLike)
        return full ? 1 : 3;
    return full ? 2 : 4;
}
