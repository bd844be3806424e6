#pragma once
#include <cstdint>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "VDAGeometry/VDASpanLookup.h"

class VDACircularArc;
class VDACurve;
class VDACurveOnSurface;

// The VDA-FS circle, over its angle range in degrees; derivatives are per
// degree, as the parameter is.
class EvaVDACircularArc : public EvaCurve
{
public:
    EvaVDACircularArc(CEntityDatabase& database, const CEntityKey& key,
                      const CEntityKey& workPlaneKey, std::int32_t depth,
                      const CEntityKey& placementKey);

    // The start, the multiples of 90 more than a degree inside, the end.
    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    // Only an arc in a plane parallel to XY has arc data.
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

private:
    const VDACircularArc& m_arc;
};

// The breakpoints of an arc from start to end degrees.
void AppendQuadrantDegrees(double start, double end, TArray<double>& list);

// The VDA-FS polynomial curve: segment i over [PAR(i), PAR(i+1)] on the local
// parameter 0 to 1; derivatives are per unit of the curve's parameter.
class EvaVDACurve : public EvaCurve
{
public:
    // Lists that do not hold what the counts say: "Bad input data.".
    EvaVDACurve(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                std::int32_t depth, const CEntityKey& placementKey);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

private:
    Cxyz<double> Local(const SVDASpan& span) const;
    Cxyz<double> LocalDerivative(const SVDASpan& span) const;

    const VDACurve& m_curve;
    SVDASpanCache m_cache;
};

// A VDA-FS curve on a surface: in the parameter space of its surface (mode
// 1), or through its model-space curve over [s1, s2] (mode 2, asked for with
// a preference above 1 when it names one).
class EvaVDACurveOnSurface : public EvaPCurve
{
public:
    EvaVDACurveOnSurface(CEntityDatabase& database, const CEntityKey& key,
                         const CEntityKey& workPlaneKey, std::int32_t depth,
                         const CEntityKey& placementKey, const CEvaluatorHolder& surface,
                         std::int32_t preference);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;
    Cxyz<double> ParameterSpacePosition(double t) override;
    Cxyz<double> ParameterSpaceDerivative(double t, std::int32_t side) override;

    // Mode 2: [s1, s2] reaches beyond the parameter-space curve's range.
    bool RangeExceeded() const { return m_rangeExceeded; }

private:
    double CurveParameter(double t) const;

    const VDACurveOnSurface& m_cons;
    SVDASpanCache m_cache;
    EvaluatorHolder<EvaCurve> m_curve;  // mode 2
    bool m_reversed = false;
    bool m_rangeExceeded = false;
};
