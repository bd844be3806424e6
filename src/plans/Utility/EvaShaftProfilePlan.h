#pragma once
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"

class LiveWorkUnit;

// The evaluator of the shaft profile plan (5134): takes over the passes of
// the source plan's first output, trims them as the plan's trim switches
// say into the plan's own passes collection, gives that collection an
// adjacency of its own with the source's order, and runs the shaft and
// holder check over the passes when it is on. One run, one worker thread.
class EvaShaftProfilePlan : public EvaMachiningBasePlan
{
public:
    using EvaMachiningBasePlan::EvaMachiningBasePlan;

    bool Evaluate(LiveWorkUnit* workUnit) override;

private:
    // The source's order of toolpaths, copied into the plan's own adjacency
    // so that neither plan changes the other's.
    void CopySourceAdjacency(CEntityKey sourceAdjacency);
};
