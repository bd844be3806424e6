#pragma once
#include <cstdint>
#include <optional>

#include "plans/Framework/Machining/EvaPencilNetPlan.h"

class LiveWorkUnit;

// The evaluator of the pencil passes plan (5135): builds the pencil net
// over the model for the plan's cutter grown by the pencil overthickness,
// cuts every chain of the net into pieces and writes each piece as one mill
// toolpath (5076), trimmed as the plan says, then applies the shaft profile
// when it is on. One run, one worker thread; the net lives on its private
// heap and goes with the evaluator.
class EvaPencilPassesPlan : public EvaPencilNetPlan
{
public:
    using EvaPencilNetPlan::EvaPencilNetPlan;
    ~EvaPencilPassesPlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override;
    // Empty passes that no trim explains: the net found no corner.
    void ExplainEmptyOutputs() override;

    bool PencilOverthicknessIsZero() const override { return m_overthickness == 0; }

    const CCutter& PencilCutterGrown() const { return m_pencilCutter; }
    FullPencilNet& PencilNet() { return m_net; }

private:
    void Prepare(LiveWorkUnit& unit);
    void WritePieces(LiveWorkUnit& unit);
    double m_overthickness = 0;
    std::optional<SampleSpacingTest> m_spacing;
    FullPencilNet m_net;
};
