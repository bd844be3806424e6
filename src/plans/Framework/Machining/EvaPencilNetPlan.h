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

    // Whether the net can be built by PencilNetCanBeBuilt.
    bool ChordChangeCanBeMet();

protected:
    CCutter m_pencilCutter;
};

// Whether the pencil net settings of a plan that builds one can be met:
// where no step meets PencilBiTangentMaxContactPointChordChange the net
// would halve its steps for ever, and cells far wider than the model lay a
// grid no run holds. A failure is logged.
bool PencilNetCanBeBuilt(EvaMachLocBasePlan& plan);
