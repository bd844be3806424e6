#pragma once
#include <cstdint>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"

// The evaluator of the curves on surfaces (entities 141, 142 and 508): one
// of the two representations, the requested or preferred one when it can be
// built, else the other. In the parameter-space representation positions are
// the surface at the curve's (u, v), clamped to the surface's range, and
// derivatives are taken out of the windows about the surface's breakpoints,
// which the first such curve builds on a surface that has none.
class EvaIGESCurveonaParametricSurface : public EvaPCurve
{
public:
    // request 0 takes the entity's preference, 1 the parameter-space curve,
    // 2 the model-space one. A surface holder, when given, must be of the
    // entity's surface (else 5715); without one the surface is built here.
    // When neither representation can be built: "Bad input data.".
    EvaIGESCurveonaParametricSurface(CEntityDatabase& database, const CEntityKey& key,
                                     const CEntityKey& workPlaneKey, std::int32_t depth,
                                     const CEntityKey& placementKey,
                                     const CEvaluatorHolder& surface, std::int32_t request);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;
    // The parameter-space curve's own values, not clamped. In the model-space
    // representation there is none: "Bad input data.".
    Cxyz<double> ParameterSpacePosition(double t) override;
    Cxyz<double> ParameterSpaceDerivative(double t, std::int32_t side) override;

private:
    bool TryRepresentation(std::int32_t representation, CEntityKey curveKey, CString& failure);
    EvaCurve& Curve() const { return *m_curve.Get(); }
    void RequireParameterSpace() const;

    EvaluatorHolder<EvaCurve> m_curve;  // B or C, whichever is in use
};

// Whether the surface is one that files give without a parameterisation of
// their own: planes and the analytic surfaces 190 to 198.
bool IsUnparametrisedSurface(const EvaSurface& surface);
