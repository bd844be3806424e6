#pragma once
#include <cstdint>

#include "DETKGeometry/DETKEvaluatorSupport.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaTrimmedSurface.h"

// A composite curve in the parameter space of its basis surface: the
// segments are (u, v) curves, each turned so that consecutive ones meet end
// to start, and the model-space points come from the surface.
class EvaDETKCompositeCurveOnSurface : public EvaPCurve
{
public:
    // A passed surface of another entity than the basis surface: 5715. No
    // basis surface key logs that the geometry is missing and keeps the
    // passed surface.
    EvaDETKCompositeCurveOnSurface(CEntityDatabase& database, const CEntityKey& key,
                                   const CEntityKey& workPlaneKey, std::int32_t depth,
                                   const CEvaluatorHolder& surface);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;
    Cxyz<double> ParameterSpacePosition(double t) override;
    Cxyz<double> ParameterSpaceDerivative(double t, std::int32_t side) override;

    virtual bool IsOuterBoundary() const { return false; }

    const CDETKSegmentChain& Chain() const { return m_chain; }

private:
    EvaSurface& Surface() const;

    CDETKSegmentChain m_chain;
};

class EvaDETKBoundaryCurve : public EvaDETKCompositeCurveOnSurface
{
public:
    EvaDETKBoundaryCurve(CEntityDatabase& database, const CEntityKey& key,
                         const CEntityKey& workPlaneKey, std::int32_t depth,
                         const CEvaluatorHolder& surface);
};

class EvaDETKOuterBoundaryCurve : public EvaDETKBoundaryCurve
{
public:
    using EvaDETKBoundaryCurve::EvaDETKBoundaryCurve;

    bool IsOuterBoundary() const override { return true; }
};

// A basis surface with boundary curves in its parameter space. With
// implicit_outer 1 the surface's own edge is the outer boundary and every
// boundary is an inner one; otherwise the first is the outer one.
class EvaDETKCurveBoundedSurface : public EvaTrimmedSurface
{
public:
    EvaDETKCurveBoundedSurface(CEntityDatabase& database, const CEntityKey& key,
                               const CEntityKey& workPlaneKey, std::int32_t depth);
};

// The face form of the later files: its first bound is the outer boundary.
class EvaDETKGenericFace : public EvaTrimmedSurface
{
public:
    EvaDETKGenericFace(CEntityDatabase& database, const CEntityKey& key,
                       const CEntityKey& workPlaneKey, std::int32_t depth);
};
