#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/Tools/StepControl.h"
#include "plans/Framework/Machining/EvaMachLocBasePlan.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"

// Makes new surfaces that blend the concave corners of the selected
// surfaces: the pencil net of the plan's cutter finds the corners and builds
// fillet patches along them into the output "Tessellations". A machining
// plan in form that writes no passes; its record is one version word (1)
// in front of the machining record. Locked like any entity.
class CFilletSurfacesPlan : public CMachiningBasePlan
{
public:
    CFilletSurfacesPlan();

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // any version but 1 raises 5712
    bool CreateOutputs(EvaPlan&) override;
};

// One run on the plan's worker thread. The chains are written as toolpaths
// of a passes collection that carries the tool, which only serves as the
// fillets' chop set and is erased with its toolpaths when the run ends.
class EvaFilletSurfacesPlan : public EvaMachLocBasePlan, public IPencilNetOwner
{
public:
    EvaFilletSurfacesPlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaFilletSurfacesPlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override;
    // The step limits, the cutter copy, the pencil weave and the box sets.
    void Prepare(LiveWorkUnit& unit);
    // The net, the chains as temporary toolpaths, and the fillets.
    void BuildFilletSurfaces(LiveWorkUnit& unit);

    ToolBoxSet& PencilToolBoxSet() override { return BoundaryToolBoxSet(); }
    EvaBoxSet& PencilSurfaces() override { return Surfaces(); }
    const CCutter& PencilDropCutter() const override { return m_cutterCopy; }
    const CCutter& PencilCutter() const override { return m_cutterCopy; }
    bool PencilOverthicknessIsZero() const override { return true; }
    std::int32_t AdjustContactPoint(CSCutL& location) override;
    bool NodeInRange(const CSCutLB& node) override;

    // The body list the temporary passes collection recorded, for checks.
    const std::vector<double>& TemporaryBodyList() const { return m_bodyList; }

private:
    SampleSpacingTest StepTest() const;
    CEntityKey MakeTemporaryCollection();
    void EraseTemporaries();

    FullPencilNet m_net;
    std::optional<SampleSpacingTest> m_pencilTest;
    SStepControl m_stepLimits{};
    CCutter m_cutterCopy;
    std::vector<double> m_bodyList;
    EntityList m_temporaries{true};
};
