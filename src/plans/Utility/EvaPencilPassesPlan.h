#pragma once
#include <cstdint>
#include <optional>

#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/Tools/Cutter.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"

class LiveWorkUnit;

// The evaluator of the pencil passes plan (5135): builds the pencil net
// over the model for the plan's cutter grown by the pencil overthickness,
// cuts every chain of the net into pieces and writes each piece as one mill
// toolpath (5076), trimmed as the plan says, then applies the shaft profile
// when it is on. One run, one worker thread; the net lives on its private
// heap and goes with the evaluator.
class EvaPencilPassesPlan : public EvaMachiningBasePlan, public IPencilNetOwner
{
public:
    using EvaMachiningBasePlan::EvaMachiningBasePlan;
    ~EvaPencilPassesPlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override;

    ToolBoxSet& PencilToolBoxSet() override;
    EvaBoxSet& PencilSurfaces() override { return Surfaces(); }
    const CCutter& PencilDropCutter() const override { return m_pencilCutter; }
    const CCutter& PencilCutter() const override { return GetCutter(); }
    bool PencilOverthicknessIsZero() const override { return m_overthickness == 0; }
    std::int32_t AdjustContactPoint(CSCutL& location) override;
    bool NodeInRange(const CSCutLB& node) override;

    const CCutter& PencilCutterGrown() const { return m_pencilCutter; }
    FullPencilNet& PencilNet() { return m_net; }

private:
    void Prepare(LiveWorkUnit& unit);
    void WritePieces(LiveWorkUnit& unit);
    // The step limits along a chain, for the pencil cutter.
    SampleSpacingTest StepTest() const;

    double m_overthickness = 0;
    CCutter m_pencilCutter;
    std::optional<SampleSpacingTest> m_spacing;
    FullPencilNet m_net;
};
