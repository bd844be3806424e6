#pragma once
#include "Core/EntityKey.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"

class CEntityDatabase;
class LiveWorkUnit;

// The passes collection of the plan named by MachiningPassesIn: its first
// output. An unbound source raises 5718.
CEntityKey SourcePassesOf(EvaPlan& plan);

// Trims the finished passes of the MachiningPassesIn plan to the protected
// surfaces (kind 5151) or, keeping what the tool holder clears, to the
// holder (kind 5209). The trimmer is set up with the evaluator; the output
// shares the source's frag adjacency, and what is removed goes to
// TrimmedOutPasses. One run, one worker thread.
class EvaTrimPassesToSurfacePlan final : public EvaMachiningBasePlan
{
public:
    EvaTrimPassesToSurfacePlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
    // False, writing nothing, when the protected surfaces were made for
    // another tool axis.
    bool TrimInputPasses(LiveWorkUnit& unit);
};

// Trims the finished passes of the MachiningPassesIn plan again: to the
// boundaries of the TrimBoundaries plan, a Z range and segment positions, as
// the plan's trimming parameters select. The output shares the source's frag
// adjacency. Segment positions that break their rules answer false with
// nothing written.
class EvaToolpathEditingPlan final : public EvaMachiningBasePlan
{
public:
    EvaToolpathEditingPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;

    // Whether the pairs of segment counters and parameters name positions
    // along a run of the given number of segments, in order.
    static bool SegmentPositionsAreValid(const std::vector<int>& indices,
                                         const std::vector<double>& values, std::int64_t segments);

private:
    EvaluatorHolder<EvaToolBoxFrags> m_trimBoundaries;
};
