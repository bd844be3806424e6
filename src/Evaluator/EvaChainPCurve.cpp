/*
 * Turns a curve given in (u, v) into one in space: the surface comes from OnSurface, (u, v) is
 * clamped into its ranges, the result goes through the transformation chain, and a missing surface
 * derivative becomes the zero vector.
 */
#include "Evaluator/EvaChainPCurve.h"

#include "Evaluator/EvaSurface.h"

Cxyz<double> EvaOnSurfacePCurve::Position(double t)
{
    EvaSurface& surface = OnSurface();
    return TransformPoint(ClampedSurfacePoint(surface, ParameterSpacePosition(t)));
}

Cxyz<double> EvaOnSurfacePCurve::Derivative(double t, std::int32_t side)
{
    EvaSurface& surface = OnSurface();
    const Cxyz<double> uv = ParameterSpacePosition(t);
    const Cxyz<double> duv = ParameterSpaceDerivative(t, side);
    const std::optional<Cxyz<double>> d = ClampedSurfaceDerivative(surface, uv, duv);
    return d ? TransformVector(*d) : Cxyz<double>{0, 0, 0};
}

bool EvaOnSurfacePCurve::GetArcData(double, Cxyz<double>& centre, bool& clockwise,
                                    std::int32_t& count)
{
    return NoArcData(centre, clockwise, count);
}
