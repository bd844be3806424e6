#pragma once
#include <cstdint>

#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/ParameterResults.h"

// A surface that is closed in u or v, seen over another window of one period
// in that direction: a parameter outside the base's range is moved by whole
// periods into it. A trimming loop that crosses the seam is one loop over
// such a window, where over the base's range it would be cut in two.
class EvaPeriodWindowSurface : public EvaSurface
{
public:
    // The windows are each the base's range or one period of it, shifted.
    EvaPeriodWindowSurface(const EvaluatorHolder<EvaSurface>& base, const SInterval& u,
                           const SInterval& v);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;
    bool ControlPointBeyond(double limit) override;

private:
    double WrapU(double u) const;
    double WrapV(double v) const;

    EvaluatorHolder<EvaSurface> m_base;
};

// Whether the surface comes back to itself across its range in u (across v
// when inU is false): the two edges coincide at sampled points, within a
// millionth of the surface's sampled size.
bool IsClosedDirection(EvaSurface& surface, bool inU);
