#pragma once
#include <cstdint>

#include "Evaluator/EvaCurve.h"

// A curve in the parameter space of its surface (x, y the surface
// parameters) whose points in space are the surface's at that (u, v),
// clamped into its ranges. It has no arcs: an arc in (u, v) is none on the
// surface. Forms that may lack a surface say so in OnSurface.
class EvaOnSurfacePCurve : public EvaPCurve
{
public:
    using EvaPCurve::EvaPCurve;

    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

protected:
    // The surface the curve lies in; asked before the curve is evaluated.
    virtual EvaSurface& OnSurface() { return *GetSurface(); }
};

// A loop or composite curve on a surface, held as one chain of member curves
// in (u, v): the chain answers the parameter-space curve and its breakpoints.
// TChain: CCurveChain or a kernel's own chain with the same calls.
template <class TChain> class EvaChainPCurve : public EvaOnSurfacePCurve
{
public:
    using EvaOnSurfacePCurve::EvaOnSurfacePCurve;

    std::int64_t GetBreakpoints(TArray<double>& list) override
    {
        return m_chain.GetBreakpoints(list);
    }
    Cxyz<double> ParameterSpacePosition(double t) override { return m_chain.Position(t); }
    Cxyz<double> ParameterSpaceDerivative(double t, std::int32_t side) override
    {
        return m_chain.Derivative(t, side);
    }

    TChain& Chain() { return m_chain; }
    const TChain& Chain() const { return m_chain; }

protected:
    TChain m_chain;
};
