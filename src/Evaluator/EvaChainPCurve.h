#pragma once
#include <cstdint>
#include <optional>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"

// A loop or composite curve in the parameter space of its surface (x, y the
// surface parameters), held as one chain of member curves: the chain answers
// the (u, v) curve and its breakpoints, the surface at that (u, v), clamped
// into its ranges, the points in space. It has no arcs: an arc in (u, v) is
// none on the surface. Forms that may lack a surface say so in OnSurface.
// TChain: CCurveChain or a kernel's own chain with the same calls. The
// bodies stay in the header so that the chain's calls are direct: boundary
// positions are evaluated by the thousand.
template <class TChain> class EvaChainPCurve : public EvaPCurve
{
public:
    using EvaPCurve::EvaPCurve;

    std::int64_t GetBreakpoints(TArray<double>& list) override
    {
        return m_chain.GetBreakpoints(list);
    }
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override
    {
        return NoArcData(centre, clockwise, count);
    }
    Cxyz<double> ParameterSpacePosition(double t) override { return m_chain.Position(t); }
    Cxyz<double> ParameterSpaceDerivative(double t, std::int32_t side) override
    {
        return m_chain.Derivative(t, side);
    }

    TChain& Chain() { return m_chain; }
    const TChain& Chain() const { return m_chain; }

protected:
    // The surface the curve lies in; asked before the curve is evaluated.
    virtual EvaSurface& OnSurface() { return *GetSurface(); }

    TChain m_chain;
};

template <class TChain> Cxyz<double> EvaChainPCurve<TChain>::Position(double t)
{
    EvaSurface& surface = OnSurface();
    return TransformPoint(ClampedSurfacePoint(surface, m_chain.Position(t)));
}

template <class TChain> Cxyz<double> EvaChainPCurve<TChain>::Derivative(double t, std::int32_t side)
{
    EvaSurface& surface = OnSurface();
    const Cxyz<double> uv = m_chain.Position(t);
    const Cxyz<double> duv = m_chain.Derivative(t, side);
    const std::optional<Cxyz<double>> d = ClampedSurfaceDerivative(surface, uv, duv);
    return d ? TransformVector(*d) : Cxyz<double>{0, 0, 0};
}
