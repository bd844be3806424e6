#pragma once
#include <cstdint>

#include "Evaluator/CurveChain.h"
#include "Evaluator/EvaChainPCurve.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaRationalBSplineCurve.h"
#include "Evaluator/EvaRationalBSplineSurface.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"

// The loop of a face: its curves as one chain. Curves in the surface's
// parameter space (x, y the surface parameters) are evaluated on the
// surface, clamped into its ranges; curves in space (the boundary's
// model-space flag) are evaluated as they are, with the arcs of their
// members, and need no surface.
class EvaMarlstoneBoundary : public EvaChainPCurve<CCurveChain>
{
public:
    // surface: the face's surface evaluator, or empty to build one from the
    // boundary's surface key.
    EvaMarlstoneBoundary(CEntityDatabase& database, const CEntityKey& key,
                         const CEntityKey& workPlaneKey, std::int32_t depth,
                         const CEntityKey& placementKey, const CEvaluatorHolder& surface);

    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

private:
    bool InParameterSpace() const { return GetRepresentation() == kParameterSpace; }
};

class EvaMarlstoneCompositeCurve : public EvaCurve
{
public:
    EvaMarlstoneCompositeCurve(CEntityDatabase& database, const CEntityKey& key,
                               const CEntityKey& workPlaneKey, std::int32_t depth,
                               const CEntityKey& placementKey);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

    CCurveChain& Chain() { return m_chain; }

private:
    CCurveChain m_chain;
};

// The kernel's B-spline data evaluated as stored: the knot list starts at
// index -degree and the range runs from knot 0 to knot n - degree.
class EvaMarlstoneBSplineCurve : public EvaRationalBSplineCurve
{
public:
    EvaMarlstoneBSplineCurve(CEntityDatabase& database, const CEntityKey& key,
                             const CEntityKey& workPlaneKey, std::int32_t depth,
                             const CEntityKey& placementKey);
};

class EvaMarlstoneBSplineSurface : public EvaRationalBSplineSurface
{
public:
    EvaMarlstoneBSplineSurface(CEntityDatabase& database, const CEntityKey& key,
                               const CEntityKey& workPlaneKey, std::int32_t depth,
                               const CEntityKey& placementKey);
};

// Plane, cylinder and cone on a frame copied at construction: u is the
// angle about Z from X towards Y (the plane's first coordinate along X), v
// the distance along Z (along Y for the plane).
class EvaMarlstoneAnalyticSurface : public EvaSurface
{
public:
    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;

protected:
    EvaMarlstoneAnalyticSurface(CEntityDatabase& database, const CEntityKey& key,
                                const CEntityKey& workPlaneKey, std::int32_t depth,
                                const CEntityKey& placementKey, const char* source,
                                std::int32_t line);
    // cos u X + sin u Y, and its derivative in u.
    Cxyz<double> Radial(double u) const;
    Cxyz<double> RadialDerivative(double u) const;
    // The axis from the middles of the sections at V start and V end.
    std::int32_t AxisAnswer(SAxisSegment& axis, double& firstDiameter, double& secondDiameter,
                            bool& straightIsU, bool& exact);

    Cxyz<double> m_origin, m_x, m_y, m_z;
};

class EvaMarlstonePlane : public EvaMarlstoneAnalyticSurface
{
public:
    EvaMarlstonePlane(CEntityDatabase& database, const CEntityKey& key,
                      const CEntityKey& workPlaneKey, std::int32_t depth,
                      const CEntityKey& placementKey);

    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;
};

class EvaMarlstoneCylinder : public EvaMarlstoneAnalyticSurface
{
public:
    EvaMarlstoneCylinder(CEntityDatabase& database, const CEntityKey& key,
                         const CEntityKey& workPlaneKey, std::int32_t depth,
                         const CEntityKey& placementKey);

    // Always 1: both diameters 2r, the axis along v.
    std::int32_t DetectCylinderOrCone(const double& distanceTolerance, const double& angleTolerance,
                                      const bool& allowCone, SAxisSegment& axis,
                                      double& firstDiameter, double& secondDiameter,
                                      bool& straightIsU, bool& exact) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

private:
    double m_radius = 0;
};

// Apex at the origin, radius v tan(alpha) at height v.
class EvaMarlstoneCone : public EvaMarlstoneAnalyticSurface
{
public:
    EvaMarlstoneCone(CEntityDatabase& database, const CEntityKey& key,
                     const CEntityKey& workPlaneKey, std::int32_t depth,
                     const CEntityKey& placementKey);

    // 2 with the diameters at V start and V end; 1 with equal diameters
    // when |tan(alpha)| is below the distance tolerance.
    std::int32_t DetectCylinderOrCone(const double& distanceTolerance, const double& angleTolerance,
                                      const bool& allowCone, SAxisSegment& axis,
                                      double& firstDiameter, double& secondDiameter,
                                      bool& straightIsU, bool& exact) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

private:
    double m_tan = 0;
};

// A face: its surface with the first boundary as the outer loop (unless
// the face has none) and the others as holes. A face without a surface
// warns once and leaves each boundary to build its own.
class EvaMarlstoneFace : public EvaTrimmedSurface
{
public:
    EvaMarlstoneFace(CEntityDatabase& database, const CEntityKey& key,
                     const CEntityKey& workPlaneKey, std::int32_t depth);
};
