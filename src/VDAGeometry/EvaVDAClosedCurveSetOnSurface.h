#pragma once
#include <cstdint>
#include <vector>

#include "Evaluator/EvaCurve.h"
#include "VDAGeometry/VDASpanLookup.h"

class VDAClosedCurveSetOnSurface;

// A closed boundary of a VDA-FS face: its curves on the surface laid end to
// end, member i over [C(i), C(i+1)] between its bounds S(i) and E(i), each
// member turned to start where the one before it ends. All members work
// through their model-space curves, or all in parameter space.
class EvaVDAClosedCurveSetOnSurface : public EvaPCurve
{
public:
    // A set without members: "Bad input data.".
    EvaVDAClosedCurveSetOnSurface(CEntityDatabase& database, const CEntityKey& key,
                                  const CEntityKey& workPlaneKey, std::int32_t depth,
                                  const CEntityKey& placementKey, const CEvaluatorHolder& surface,
                                  std::int32_t preference);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;
    Cxyz<double> ParameterSpacePosition(double t) override;
    Cxyz<double> ParameterSpaceDerivative(double t, std::int32_t side) override;

    // Makes the member of t the current one; its parameter for t.
    double MapToMember(double t);

    const std::vector<double>& Starts() const { return m_starts; }
    const std::vector<double>& Ends() const { return m_ends; }
    const std::vector<double>& Cumulative() const { return m_cumulative; }

private:
    EvaPCurve& Member() const { return *m_members[static_cast<std::size_t>(m_current)].Get(); }
    bool MemberRunsBackwards() const;
    void CheckBounds(const VDAClosedCurveSetOnSurface& set);

    std::vector<EvaluatorHolder<EvaPCurve>> m_members;
    std::vector<double> m_starts, m_ends, m_cumulative;
    SVDASpanCache m_cache;
    std::int32_t m_current = 0;
};
