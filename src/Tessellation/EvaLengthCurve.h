#pragma once
#include <cstdint>

#include "Evaluator/EvaCurve.h"

class CTessSimpleCurve;

// A curve re-parameterised by arc length, measured along a tessellation of
// it, so that rulings between two rails join points at equal fractions of
// length. The range is [0, total length].
class EvaLengthCurve : public EvaCurve
{
public:
    // The tessellation needs at least one point; an empty one raises 5717.
    EvaLengthCurve(CEntityDatabase& database, const CEntityKey& baseKey,
                   const CEvaluatorHolder& baseCurve, const CEntityKey& tessellationKey);
    ~EvaLengthCurve() override;

    // The base curve's breakpoints as lengths.
    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double s) override;
    // Not scaled to unit speed.
    Cxyz<double> Derivative(double s, std::int32_t side) override;
    bool GetArcData(double s, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

    // The base curve's parameter at length s; beyond the ends the end
    // intervals extrapolate.
    double ParameterOfLength(double s);

private:
    EvaluatorHolder<EvaCurve> m_base;
    CEntityHolderR<CTessSimpleCurve> m_tessellation;
    TArray<double> m_lengths;     // cumulative, one a grid position
    TArray<double> m_parameters;  // the base curve's, one a grid position
    std::int32_t m_lo = 0;        // the last bracketing interval
    std::int32_t m_hi = 0;
};

// Built directly, without the factory's map.
std::unique_ptr<EvaBase> CreateLengthCurveEvaluator(CEntityDatabase& database,
                                                    const CEntityKey& baseKey,
                                                    const CEvaluatorHolder& baseCurve,
                                                    const CEntityKey& tessellationKey);
