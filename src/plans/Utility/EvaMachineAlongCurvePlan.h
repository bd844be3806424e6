#pragma once
#include <cstdint>

#include "Core/ValueList.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"

class COffsetProfileBuilder;
class LiveWorkUnit;

// The evaluator of the machine along curve plan: takes the curves in their
// stored order and writes one along curve toolpath (5099) a chain of each
// curve's offset profile. Loops that the offset may have made are logged
// and told to the user without holding the run. One run, one worker thread.
class EvaMachineAlongCurvePlan : public EvaMachiningBasePlan
{
public:
    using EvaMachiningBasePlan::EvaMachiningBasePlan;

    bool Evaluate(LiveWorkUnit* workUnit) override;
    // Always true; a curve of fewer than two points, or with a point that is
    // not a finite number, is passed over.
    bool MachineCurves(const EntityList& curves, double depth, double offset, bool reverse,
                       LiveWorkUnit& unit);
    void WriteChains(COffsetProfileBuilder& profile, LiveWorkUnit& unit);

private:
    bool m_trimToBoundaries = false;
};
