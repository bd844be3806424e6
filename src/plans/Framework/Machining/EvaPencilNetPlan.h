#pragma once
#include <cstdint>

#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/Tools/Cutter.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"

// What the plans that build a pencil net over their model share: the net
// drops the cutter grown by the overthickness over the boundary box set and
// the plan's surfaces, locates crossings with the plan's own cutter, and
// checks written points against the plan's limits.
class EvaPencilNetPlan : public EvaMachiningBasePlan, public IPencilNetOwner
{
public:
    using EvaMachiningBasePlan::EvaMachiningBasePlan;

    ToolBoxSet& PencilToolBoxSet() override;
    EvaBoxSet& PencilSurfaces() override { return Surfaces(); }
    const CCutter& PencilDropCutter() const override { return m_pencilCutter; }
    const CCutter& PencilCutter() const override { return GetCutter(); }
    std::int32_t AdjustContactPoint(CSCutL& location) override;
    bool NodeInRange(const CSCutLB& node) override;

    // The step limits along a chain, for the pencil cutter.
    SampleSpacingTest StepTest() const;

    // Whether a step can meet PencilBiTangentMaxContactPointChordChange;
    // where none can, the net would halve its steps for ever, and the
    // failure is logged.
    bool ChordChangeCanBeMet();

protected:
    CCutter m_pencilCutter;
};
