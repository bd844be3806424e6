#pragma once
#include <cstdint>

#include "Evaluator/EvaUnParametricAxialSurface.h"

// A right circular cone or cylinder about an axis through Origin: u the angle
// in degrees from FrameX towards FrameY, v the signed distance along Axis
// from Origin, where the radius is BaseRadius and grows by RadiusSlope per
// unit of v (0 for a cylinder). Derivatives in u are per radian. The
// concrete evaluators fill the members and the ranges; it keeps no state
// between calls.
class EvaRightConicalSurfaceCommon : public EvaUnParametricAxialSurface
{
public:
    using EvaUnParametricAxialSurface::EvaUnParametricAxialSurface;

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    // The axis through the middles of opposite points 2.5 inside both V
    // ends, the diameters there (the first for both ends of a cylinder);
    // 1 or 3 for a cylinder, or a cone whose slope is below the angle
    // tolerance, 2 or 4 for a cone, which answers 0 when cones are not
    // wanted; 3 and 4 when U covers less than a full turn.
    std::int32_t DetectCylinderOrCone(const double& distanceTolerance, const double& angleTolerance,
                                      const bool& allowCone, SAxisSegment& axis,
                                      double& firstDiameter, double& secondDiameter,
                                      bool& straightIsU, bool& exact) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;
    // The angle about the axis, continued from previous through turns.
    double UOfPoint(const Cxyz<double>& previous, std::int32_t& turns,
                    const Cxyz<double>& p) override;
    // The height along the axis.
    double VOfPoint(const Cxyz<double>& previous, std::int32_t& turns,
                    const Cxyz<double>& p) override;

    Cxyz<double> Origin;
    Cxyz<double> Axis;  // unit
    double BaseRadius = 0;
    double RadiusSlope = 0;
    Cxyz<double> Reference;
    Cxyz<double> FrameX, FrameY;  // unit, perpendicular to Axis

protected:
    // A cylinder answers its first diameter for both ends.
    bool m_cylinder = false;
};
