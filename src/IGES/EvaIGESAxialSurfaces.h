#pragma once
#include <cstdint>

#include "Evaluator/EvaRightConicalSurfaceCommon.h"
#include "Evaluator/EvaUnParametricAxialSurface.h"
#include "IGES/IGESSimpleCurves.h"

// The evaluators of the IGES cylinder (192), cone (194), spherical surface
// (196) and torus (198). None of these carries a parameterisation of its
// own: each takes a frame about its axis (the reference direction in form
// 1) and sizes its ranges from the model-space trims that lie on it. Angles
// are degrees, derivatives per radian. Built, they keep no state between
// calls.
//
// Construction refuses, with an error line naming the record and "Bad input
// data.", a zero axis and a radius that leaves no surface (a cylinder's or
// sphere's radius of 0, a torus's minor radius of 0, a cone of radius and
// semi-angle 0 or of a semi-angle of 90 degrees or more); a reference
// direction parallel to the axis is replaced, with a warning, by the one a
// form-0 entity takes. A location that is no point raises 5715, a missing
// direction 5718 and one that is no direction 5726.

// Without trims: U [0, 360] and V [-252.5, 252.5] with a warning; form 1
// always U [0, 360].
class EvaIGESRightCircularCylindricalSurface : public EvaRightConicalSurfaceCommon
{
public:
    EvaIGESRightCircularCylindricalSurface(CEntityDatabase& database, const CEntityKey& key,
                                           const CEntityKey& workPlaneKey, std::int32_t depth,
                                           const CEntityKey& placementKey);

private:
    EvaluatorHolder<EvaIGESPoint> m_location;
};

// v is the height along the axis from the location, where the radius is
// RADIUS; the ranges as the cylinder's.
class EvaIGESRightCircularConicalSurface : public EvaRightConicalSurfaceCommon
{
public:
    EvaIGESRightCircularConicalSurface(CEntityDatabase& database, const CEntityKey& key,
                                       const CEntityKey& workPlaneKey, std::int32_t depth,
                                       const CEntityKey& placementKey);

private:
    EvaluatorHolder<EvaIGESPoint> m_location;
};

// u the longitude, v the latitude about Axis. In form 0 the pole is chosen
// perpendicular to the direction of the trims' centroid, so that the trimmed
// part lies about the equator. Without trims U [0, 360], V [-90, 90].
class EvaIGESSphericalSurface : public EvaUnParametricAxialSurface
{
public:
    EvaIGESSphericalSurface(CEntityDatabase& database, const CEntityKey& key,
                            const CEntityKey& workPlaneKey, std::int32_t depth,
                            const CEntityKey& placementKey);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;
    double UOfPoint(const Cxyz<double>& previous, std::int32_t& turns,
                    const Cxyz<double>& p) override;
    // The latitude, in [-90, 90].
    double VOfPoint(const Cxyz<double>& previous, std::int32_t& turns,
                    const Cxyz<double>& p) override;

    Cxyz<double> Centre;
    Cxyz<double> Axis;  // unit, the pole
    Cxyz<double> Reference;
    Cxyz<double> FrameX, FrameY;
    double Radius = 0;

private:
    EvaluatorHolder<EvaIGESPoint> m_location;
};

// u the angle around the tube from the outer equator towards Axis, v the
// angle around the axis. Without trims, and in form 1, [0, 360] both ways.
class EvaIGESToroidalSurface : public EvaUnParametricAxialSurface
{
public:
    EvaIGESToroidalSurface(CEntityDatabase& database, const CEntityKey& key,
                           const CEntityKey& workPlaneKey, std::int32_t depth,
                           const CEntityKey& placementKey);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;
    double UOfPoint(const Cxyz<double>& previous, std::int32_t& turns,
                    const Cxyz<double>& p) override;
    double VOfPoint(const Cxyz<double>& previous, std::int32_t& turns,
                    const Cxyz<double>& p) override;

    Cxyz<double> Centre;
    Cxyz<double> Axis;  // unit
    double MajorRadius = 0;
    double MinorRadius = 0;
    Cxyz<double> Reference;
    Cxyz<double> FrameX, FrameY;

private:
    EvaluatorHolder<EvaIGESPoint> m_location;
};
