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

protected:
    void TellRunFindings() override;

private:
    void Prepare(LiveWorkUnit& unit);
    void WritePieces(LiveWorkUnit& unit);
    // Where the tool's holder or body keeps the net from corners that the
    // flutes alone would follow: a net of the flutes alone, built only for a
    // tool with something wider than them, whose passes are held to where
    // the whole tool comes down to them.
    void FindCornersHeldOff(LiveWorkUnit& unit);
    // False where the whole tool provably rests wherever the flutes alone
    // do: no corner of theirs can be held off, and their net need not be
    // built.
    bool HolderMayMeetPart(EvaBoxSet& model, const CCutter& flutes, double tolerance) const;
    // The most the whole tool stands above a corner of the flutes' passes
    // (0: nowhere), that corner's tip in the tool's frame, the length and
    // box of the corners so held.
    struct SCornersHeldOff
    {
        double most = 0;
        Cxyz<double> at{0, 0, 0};
        double length = 0;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    SCornersHeldOff m_cornersHeldOff;
    double m_overthickness = 0;
    std::optional<SampleSpacingTest> m_spacing;
    FullPencilNet m_net;
};
