/*
 * Shows a base surface through a (u, v) window that may reach past the base's own range. Positions
 * and derivatives are asked of the base after each parameter is moved back by whole periods;
 * breakpoints travel the other way, from the base into the window. The period is the full length
 * of the base's range, so crossing its end is seamless just where opposite edges meet, which
 * IsClosedDirection tests by sampling.
 */
#include "Evaluator/EvaPeriodWindowSurface.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kClosureSamples = 7;
// Edges closer than this fraction of the sampled size coincide.
constexpr double kClosureFraction = 1e-6;

// x moved by whole periods of [start, end] into it; x itself when inside.
double Wrap(double x, double start, double end)
{
    const double period = end - start;
    // Both ends count as inside, so x at the end stays there instead of jumping to the start.
    if (!(period > 0) || (x >= start && x <= end))
        return x;
    // On [0, 10], 23 makes 2 turns and lands on 3; -4 makes -1 turn and lands on 6.
    const double turns = std::floor((x - start) / period);
    const double wrapped = x - turns * period;
    // Rounding in the shift can leave the result a hair outside the range.
    return std::clamp(wrapped, start, end);
}

// The base's breakpoints carried by whole periods into the window, with the
// window's ends.
std::int32_t WindowBreakpoints(const TArray<double>& base, double start, double end,
                               double windowStart, double windowEnd, TArray<double>& list)
{
    list.clear();
    // Each breakpoint starts from its last copy at or before the window's start. Base 0, 4, 10
    // with window [8, 18] collects 8, 10, 14, 10, 18, and ends as 8, 10, 14, 18.
    const double period = end - start;
    list.push_back(windowStart);
    if (period > 0)
        for (const double b : base)
            for (double shifted = b + std::floor((windowStart - b) / period) * period;
                 shifted <= windowEnd; shifted += period)
                if (shifted > windowStart)
                    list.push_back(shifted);
    list.push_back(windowEnd);
    std::sort(list.begin(), list.end());
    // The base's two ends fall on the same places in the window; unique drops equal neighbours
    // only, so the sort must come first.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return static_cast<std::int32_t>(list.size());
}
}  // namespace

EvaPeriodWindowSurface::EvaPeriodWindowSurface(const EvaluatorHolder<EvaSurface>& base,
                                               const SInterval& u, const SInterval& v)
    : EvaSurface(base->GetDatabase(), base->GetEntityKey(), kNoEntity, base->GetDepth(), kNoEntity),
      m_base(base)
{
    SetURange(u.low, u.high);
    SetVRange(v.low, v.high);
    BuildParameterWindows();
}

double EvaPeriodWindowSurface::WrapU(double u) const
{
    return Wrap(u, m_base->GetUStart(), m_base->GetUEnd());
}

double EvaPeriodWindowSurface::WrapV(double v) const
{
    return Wrap(v, m_base->GetVStart(), m_base->GetVEnd());
}

std::int32_t EvaPeriodWindowSurface::GetBreakpointsU(TArray<double>& list)
{
    TArray<double> base;
    m_base->GetBreakpointsU(base);
    return WindowBreakpoints(base, m_base->GetUStart(), m_base->GetUEnd(), GetUStart(), GetUEnd(),
                             list);
}

std::int32_t EvaPeriodWindowSurface::GetBreakpointsV(TArray<double>& list)
{
    TArray<double> base;
    m_base->GetBreakpointsV(base);
    return WindowBreakpoints(base, m_base->GetVStart(), m_base->GetVEnd(), GetVStart(), GetVEnd(),
                             list);
}

Cxyz<double> EvaPeriodWindowSurface::DerivativeU(double u, double v)
{
    // Wrapping is a pure shift, so the derivative needs no scaling.
    return m_base->DerivativeU(WrapU(u), WrapV(v));
}

Cxyz<double> EvaPeriodWindowSurface::DerivativeV(double u, double v)
{
    return m_base->DerivativeV(WrapU(u), WrapV(v));
}

Cxyz<double> EvaPeriodWindowSurface::Position(double u, double v)
{
    return m_base->Position(WrapU(u), WrapV(v));
}

bool EvaPeriodWindowSurface::ControlPointBeyond(double limit)
{
    return m_base->ControlPointBeyond(limit);
}

bool IsClosedDirection(EvaSurface& surface, bool inU)
{
    const double u0 = surface.GetUStart(), u1 = surface.GetUEnd();
    const double v0 = surface.GetVStart(), v1 = surface.GetVEnd();
    if (!(u0 < u1) || !(v0 < v1))
        return false;
    double size = 0;
    double gap = 0;
    const Cxyz<double> middle = surface.Position((u0 + u1) / 2, (v0 + v1) / 2);
    for (int k = 0; k < kClosureSamples; ++k) {
        // Midpoints of seven equal strips, 1/14 to 13/14, which keeps off the corners.
        const double f = (k + 0.5) / kClosureSamples;
        const Cxyz<double> a = inU ? surface.Position(u0, v0 + f * (v1 - v0))
                                   : surface.Position(u0 + f * (u1 - u0), v0);
        const Cxyz<double> b = inU ? surface.Position(u1, v0 + f * (v1 - v0))
                                   : surface.Position(u0 + f * (u1 - u0), v1);
        gap = std::max(gap, Length(a - b));
        size = std::max({size, Length(a - middle), Length(b - middle)});
    }
    // The worst gap decides, measured against the surface's size: at size 50 it may reach 0.00005.
    // Samples that all coincide have size 0 and do not count as closed.
    return size > 0 && gap <= kClosureFraction * size;
}
