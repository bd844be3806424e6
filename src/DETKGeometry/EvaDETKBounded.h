#pragma once
#include <cstdint>

#include "DETKGeometry/DETKEvaluatorSupport.h"
#include "Evaluator/EvaChainPCurve.h"
#include "Evaluator/EvaTrimmedSurface.h"

// A composite curve in the parameter space of its basis surface: the
// segments are (u, v) curves, each turned so that consecutive ones meet end
// to start, and the model-space points come from the surface.
class EvaDETKCompositeCurveOnSurface : public EvaChainPCurve<CDETKSegmentChain>
{
public:
    // A passed surface of another entity than the basis surface: 5715. No
    // basis surface key logs that the geometry is missing and keeps the
    // passed surface.
    EvaDETKCompositeCurveOnSurface(CEntityDatabase& database, const CEntityKey& key,
                                   const CEntityKey& workPlaneKey, std::int32_t depth,
                                   const CEvaluatorHolder& surface);

    virtual bool IsOuterBoundary() const { return false; }

protected:
    // A curve whose file names no basis surface may still have none: its
    // points in space raise rather than read through an empty surface.
    EvaSurface& OnSurface() override;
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
