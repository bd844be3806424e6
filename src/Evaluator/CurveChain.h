#pragma once
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Evaluator/CompositeCurveOrientation.h"
#include "Evaluator/EvaCurve.h"

// The breakpoints of members laid end to end from their joints: each
// member's own, reversed and negated when its orientation says it runs
// backwards, shifted to start at its joint, each joint once.
std::int64_t ChainBreakpoints(const TArray<EvaluatorHolder<EvaCurve>>& members,
                              const CCompositeCurveOrientation& orientation,
                              const TArray<double>& joints, TArray<double>& list);

// Member curves laid end to end on one parameter: member k covers
// [c(k), c(k+1)] of the chain, a reversed member seen as running over
// [-e, -s]. The chains of the kernel readers (boundary loops and composite
// curves) share it; a lookup keeps its last interval, so runs of parameters
// within one member cost two comparisons.
class CCurveChain
{
public:
    struct SMemberParameter
    {
        std::size_t index;
        double parameter;  // in the member's own range
        bool reversed;
    };

    // Orders and orients the members (both options of the orientation) and
    // lays out the cumulative parameters from 0. At least one member. A
    // kernel that already hands out its members in travel order and sense
    // passes orient false: they are laid out as they come.
    void Build(TArray<EvaluatorHolder<EvaCurve>> members, bool orient = true);

    double Start() const { return m_cumulative.front(); }
    double End() const { return m_cumulative.back(); }
    std::size_t Count() const { return m_members.size(); }
    EvaCurve& Member(std::size_t index) const { return *m_members[index].Get(); }
    const TArray<EvaluatorHolder<EvaCurve>>& Members() const { return m_members; }
    const TArray<double>& Cumulative() const { return m_cumulative; }
    bool IsReversed(std::size_t index) const;
    bool HasGap() const { return m_orientation.HasGap(); }

    // The member of chain parameter t; side -1 at a joint takes the member
    // that ends there. Ends clamp into the member; below the start nothing clamps.
    SMemberParameter Locate(double t, std::int32_t side);

    // The members' breakpoints shifted onto the chain, each joint once.
    std::int64_t GetBreakpoints(TArray<double>& list);
    // Untransformed member answers, the derivative along the chain's travel.
    Cxyz<double> Position(double t);
    Cxyz<double> Derivative(double t, std::int32_t side);
    // The member's arc answer, its sense turned for a reversed member; the
    // caller answers no arc for a chain with a gap.
    bool MemberArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count);

private:
    TArray<EvaluatorHolder<EvaCurve>> m_members;
    CCompositeCurveOrientation m_orientation;
    TArray<double> m_from, m_to;  // each member's range as the chain sees it
    TArray<double> m_cumulative;
    std::size_t m_lo = 0;
    std::size_t m_hi = 0;
};
