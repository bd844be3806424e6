#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "plans/Framework/Machining/EvaMachLocBasePlan.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"

inline constexpr std::int32_t kParamMachWeaveMaxFibres = 7744;

// The outline, seen along the tool axis, of where a flat cylinder of the
// aperture radius standing at "PosZLo" touches the surfaces above it,
// joined with the constraint boundaries grown by that radius. A machining
// plan in form that declares none of the machining groups; its record is
// the area plans' (one version word, then the machining record). Locked
// like any entity.
class CSilhouetteBoundaryPlan : public CMachiningBasePlan
{
public:
    CSilhouetteBoundaryPlan();

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    bool CreateOutputs(EvaPlan&) override;
};

// Computes the outline on a weave over the constraint boundaries: the
// covered intervals are what lies outside the grown constraint region or
// where the cylinder touches a facet, and their loops are written as
// boundaries. One run on the plan's worker thread.
class EvaSilhouetteBoundaryPlan : public EvaMachLocBasePlan
{
public:
    EvaSilhouetteBoundaryPlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaSilhouetteBoundaryPlan() override;

    // A resolution or fibre cap that cannot lay out a weave raises 5717.
    bool Evaluate(LiveWorkUnit* workUnit) override;

    // The fibre spacing for the constraint box set's region: the
    // resolution, widened when either direction would need more fibres than
    // the cap allows.
    double FibreSpacing();
    const CWeave& MainWeave() const { return m_main; }

private:
    CWeave m_main;
    CWeave m_saved;
    CPipeThinSettings m_weaveThin;
};
