/*
 * Presents several curves as one curve over a single parameter that starts at 0 and grows by each
 * member's parameter length. Build fixes order, directions and the cumulative joints; Locate then
 * maps a chain parameter to a member and its own parameter for the evaluating methods. Locate
 * remembers the last interval it found, so even an evaluation changes the object.
 */
#include "Evaluator/CurveChain.h"

#include <algorithm>
#include <utility>

void CCurveChain::Build(TArray<EvaluatorHolder<EvaCurve>> members, bool orient)
{
    m_members = std::move(members);
    // Replaced by a fresh one because InitForward appends and an earlier gap flag would persist.
    m_orientation = CCompositeCurveOrientation();
    m_orientation.InitForward(m_members.size());
    // May permute the members, so it has to come before the ranges and joints are computed.
    if (orient)
        m_orientation.DetermineOrientation(true, true, m_members);
    m_cumulative.assign(1, 0.0);
    m_from.clear();
    m_to.clear();
    for (std::size_t k = 0; k < m_members.size(); ++k) {
        const double s = m_members[k]->GetStart();
        const double e = m_members[k]->GetEnd();
        // A reversed member gets a negated range that still ascends: 1 to 4 becomes -4 to -1, so
        // the chain enters it at parameter 4.
        m_from.push_back(IsReversed(k) ? -e : s);
        m_to.push_back(IsReversed(k) ? -s : e);
        m_cumulative.push_back(m_cumulative.back() + (m_to.back() - m_from.back()));
    }
    // Equal bounds make the first Locate fail the interval test and search afresh.
    m_lo = m_hi = 0;
}

bool CCurveChain::IsReversed(std::size_t index) const
{
    return m_orientation.Flags()[index] == CCompositeCurveOrientation::kReversed;
}

CCurveChain::SMemberParameter CCurveChain::Locate(double t, std::int32_t side)
{
    const std::size_t n = m_members.size();
    if (t < m_cumulative[m_lo] || t >= m_cumulative[m_hi]) {
        m_lo = 0;
        m_hi = n;
        while (m_hi >= m_lo + 2) {
            const std::size_t mid = (m_lo + m_hi) / 2;
            if (t >= m_cumulative[mid])
                m_lo = mid;
            else
                m_hi = mid;
        }
    }
    std::size_t k = std::min(m_lo, n - 1);
    // A joint belongs to the later member unless side is -1. With joints 0, 2 and 5, t 2 gives
    // member 1 at its start, or member 0 at its end for side -1.
    if (t == m_cumulative[k] && side == -1 && k > 0)
        --k;
    double tau = t - m_cumulative[k] + m_from[k];
    if (tau > m_to[k])
        tau = m_to[k];
    // Pins the end of the chain to the member's exact end, free of rounding from the subtraction
    // above.
    if (t == m_cumulative[n] && side != -1)
        tau = m_to[k];
    const bool reversed = IsReversed(k);
    return {k, reversed ? -tau : tau, reversed};
}

std::int64_t ChainBreakpoints(const TArray<EvaluatorHolder<EvaCurve>>& members,
                              const CCompositeCurveOrientation& orientation,
                              const TArray<double>& joints, TArray<double>& list)
{
    list.clear();
    TArray<double> own;
    for (std::size_t k = 0; k < members.size(); ++k) {
        own.clear();
        members[k]->GetBreakpoints(own);
        if (own.empty())
            continue;
        if (orientation.Flags()[k] == CCompositeCurveOrientation::kReversed) {
            // Reversing and negating keeps the values ascending: 1, 2, 4 becomes -4, -2, -1, which
            // lands at 0, 2 and 3 past the joint.
            std::reverse(own.begin(), own.end());
            for (double& value : own)
                value = -value;
        }
        // A member's first value falls on the joint where the one before ended.
        if (!list.empty())
            list.pop_back();
        for (const double value : own)
            list.push_back(value - own.front() + joints[k]);
    }
    return static_cast<std::int64_t>(list.size());
}

std::int64_t CCurveChain::GetBreakpoints(TArray<double>& list)
{
    return ChainBreakpoints(m_members, m_orientation, m_cumulative, list);
}

Cxyz<double> CCurveChain::Position(double t)
{
    const SMemberParameter at = Locate(t, 0);
    return m_members[at.index]->Position(at.parameter);
}

Cxyz<double> CCurveChain::Derivative(double t, std::int32_t side)
{
    const SMemberParameter at = Locate(t, side);
    if (!at.reversed)
        return m_members[at.index]->Derivative(at.parameter, side);
    // A reversed member is travelled against its own parameter: its side
    // and its derivative turn with it.
    return m_members[at.index]->Derivative(at.parameter, side == -1 ? 0 : -1) * -1.0;
}

bool CCurveChain::MemberArcData(double t, Cxyz<double>& centre, bool& clockwise,
                                std::int32_t& count)
{
    const SMemberParameter at = Locate(t, 0);
    const bool isArc = m_members[at.index]->GetArcData(at.parameter, centre, clockwise, count);
    // Travelling the arc the other way turns its sense.
    if (at.reversed)
        clockwise = !clockwise;
    return isArc;
}
